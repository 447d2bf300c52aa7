#include "Apariencia.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace tildora::qt {

int Pixeles(capa::Twips twips, double ppp) {
  return static_cast<int>(std::lround(twips * ppp / capa::kTwipsPorPulgada));
}

double PuntosPorPulgada() {
  return QGuiApplication::primaryScreen()->logicalDotsPerInch();
}

QColor ColorQt(capa::Color color, const QPalette& paleta) {
  // The system colours the program uses (menu background) look like a window's background.
  if (color & capa::kColorSistema) return paleta.color(QPalette::Window);
  return {static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
          static_cast<int>((color >> 16) & 0xFF)};
}

void PonerFrente(QWidget& widget, capa::Color color) {
  QPalette paleta = widget.palette();
  const QColor qcolor = ColorQt(color, paleta);
  for (QPalette::ColorRole papel : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    paleta.setColor(papel, qcolor);
  }
  widget.setPalette(paleta);
}

QFont FuenteQt(const capa::Fuente& fuente) {
  // The default is Windows' dialog font, MS Sans Serif 8 pt. Liberation Sans, in its place,
  // runs wider than that face: narrowed to its widths, texts fit the tables as they did.
  if (fuente.nombre.empty()) {
    QFont dialogo(QStringLiteral("MS Sans Serif"));
    dialogo.setPointSize(8);
    dialogo.setStretch(88);
    return dialogo;
  }
  QFont qfuente(Texto(fuente.nombre));
  qfuente.setPointSizeF(fuente.puntos);
  qfuente.setWeight(QFont::Normal);
  qfuente.setUnderline(fuente.subrayada);
  return qfuente;
}

void SustituirFuentes() {
  QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

QIcon IconoPrograma() {
  QIcon icono;
  for (const char* tamano : {"32", "48", "256"}) {
    icono.addFile(QStringLiteral(":/tildora-%1.png").arg(QLatin1String(tamano)));
  }
  return icono;
}

QPixmap Imagen(capa::Recurso recurso) {
  switch (recurso) {
    case capa::Recurso::Titulo:
      return {QStringLiteral(":/titulo.png")};
    case capa::Recurso::Ninguno:
      break;
  }
  return {};
}

QCursor CursorMano() {
  // The fingertip is the hot spot.
  return QCursor(QPixmap(QStringLiteral(":/mano.png")), 6, 0);
}

}  // namespace tildora::qt
