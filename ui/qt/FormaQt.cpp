#include "FormaQt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include "Apariencia.h"

namespace tildora::qt {

namespace {

Qt::WindowFlags Marcos(bool barraTareas) {
  // Fixed border with a close box only. A tool window has no taskbar entry.
  return (barraTareas ? Qt::Window : Qt::Tool) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

// The character code of a key press, or 0 for keys that give none.
int Codigo(const QKeyEvent& evento) {
  switch (evento.key()) {
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Backspace:
      return 8;
    default:
      break;
  }
  const QString texto = evento.text();
  return texto.size() == 1 && texto[0].unicode() < 256 ? texto[0].unicode() : 0;
}

QString FicheroLocal(const QMimeData& datos) {
  const QList<QUrl> direcciones = datos.urls();
  if (direcciones.isEmpty() || !direcciones.first().isLocalFile()) return {};
  return QDir::toNativeSeparators(direcciones.first().toLocalFile());
}

}  // namespace

FormaQt::FormaQt(const capa::DefinicionFormulario& definicion, capa::Eventos& eventos)
    : QWidget(nullptr, Marcos(definicion.barraTareas)), eventos_(&eventos) {
  setObjectName(Texto(definicion.nombre));
  setWindowTitle(Texto(definicion.titulo));
  setWindowIcon(IconoPrograma());
  setFont(FuenteQt({}));
  const double ppp = PuntosPorPulgada();
  setFixedSize(Pixeles(definicion.ancho, ppp), Pixeles(definicion.alto, ppp));
  setAcceptDrops(definicion.aceptaFicheros);
}

void FormaQt::VigilarTeclas() {
  installEventFilter(this);
  for (QWidget* hijo : findChildren<QWidget*>()) hijo->installEventFilter(this);
}

void FormaQt::closeEvent(QCloseEvent* evento) {
  // The form decides, and unloading it hides this widget.
  evento->ignore();
  if (eventos_) eventos_->PedirCierre();
}

void FormaQt::dragEnterEvent(QDragEnterEvent* evento) {
  if (!FicheroLocal(*evento->mimeData()).isEmpty()) evento->acceptProposedAction();
}

void FormaQt::dropEvent(QDropEvent* evento) {
  const QString fichero = FicheroLocal(*evento->mimeData());
  if (fichero.isEmpty() || !eventos_) return;
  evento->acceptProposedAction();
  eventos_->SoltarFichero(fichero.toUtf8().toStdString());
}

bool FormaQt::eventFilter(QObject* objeto, QEvent* evento) {
  // A key that a child leaves unused travels up to its parents: count it once, where it landed.
  if (evento->type() == QEvent::KeyPress && eventos_) {
    QWidget* foco = QApplication::focusWidget();
    if (objeto == foco || (objeto == this && (foco == nullptr || foco->window() != this))) {
      if (int codigo = Codigo(*static_cast<QKeyEvent*>(evento))) eventos_->PulsarTecla(codigo);
    }
  }
  return QWidget::eventFilter(objeto, evento);
}

}  // namespace tildora::qt
