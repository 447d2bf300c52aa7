#include "PlataformaQt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>

#include <sys/stat.h>

#include "Apariencia.h"
#include "DialogoAbrirQt.h"
#include "MensajeQt.h"
#include "VentanaQt.h"

namespace tildora::qt {

namespace {

QWidget* Widget(capa::Ventana* ventana) {
  auto* ventanaQt = dynamic_cast<VentanaQt*>(ventana);
  return ventanaQt ? ventanaQt->widget() : nullptr;
}

}  // namespace

PlataformaQt::PlataformaQt() {
  // Frames with the caption on their line, and 3D controls: the look the tables were made for.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  QApplication::setWindowIcon(IconoPrograma());
  // The forms end the program themselves, when the last one is unloaded.
  QApplication::setQuitOnLastWindowClosed(false);
  SustituirFuentes();
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  if (traduccion_.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&traduccion_);
  }
}

PlataformaQt::~PlataformaQt() {
  // Unloaded forms leave their widgets to Qt; delete them while Qt is still here.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::removeTranslator(&traduccion_);
}

std::unique_ptr<capa::Ventana> PlataformaQt::CrearVentana(
    const capa::DefinicionFormulario& definicion, capa::Eventos& eventos) {
  return std::make_unique<VentanaQt>(definicion, eventos);
}

capa::Respuesta PlataformaQt::MostrarMensaje(capa::Ventana* propietario, std::string_view texto,
                                             capa::Estilo estilo, std::string_view titulo) {
  return qt::MostrarMensaje(Widget(propietario), texto, estilo, titulo);
}

capa::Eleccion PlataformaQt::AbrirFichero(capa::Ventana* propietario,
                                          const capa::DialogoAbrir& dialogo) {
  return qt::AbrirFichero(Widget(propietario), dialogo);
}

std::string PlataformaQt::DirectorioActual() {
  return Utf8(QDir::toNativeSeparators(QDir::currentPath()));
}

std::string PlataformaQt::RutaSistema(std::string_view texto) {
  return QFile::encodeName(Texto(texto)).toStdString();
}

bool PlataformaQt::Existe(const std::string& ruta) {
  struct stat datos;
  return ::lstat(ruta.c_str(), &datos) == 0;
}

void PlataformaQt::Terminar() {
  QCoreApplication::exit(0);
}

}  // namespace tildora::qt
