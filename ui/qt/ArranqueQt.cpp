/*
 * Builds the QApplication under a temporary message handler, since Qt reports a failed start as a
 * fatal message. Other messages wait in a local list, which avisos points to only during
 * construction, and are replayed once the previous handler is back.
 */
#include "ArranqueQt.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tildora::qt {

namespace {

constexpr char kSinPantalla[] =
    "tildora: no se puede abrir la ventana: no hay ninguna pantalla a la que conectarse "
    "(DISPLAY o WAYLAND_DISPLAY).\n"
    "Para convertir ficheros sin ventana, usa tildora-cli.\n";

// What Qt said while it started, told as it would have been once it has.
struct Aviso {
  QtMsgType tipo;
  // A copy, because the context's pointer is only good during the handler's call.
  QByteArray categoria;
  QString texto;
};
std::vector<Aviso>* avisos = nullptr;

void AlIniciar(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
  if (tipo == QtFatalMsg) {
    std::fputs(kSinPantalla, stderr);
    // Leaves before Qt can abort; the messages held so far are dropped.
    std::_Exit(1);
  }
  avisos->push_back({tipo, contexto.category, texto});
}

}  // namespace

std::unique_ptr<QApplication> IniciarQt(char* programa) {
  // Static, because QApplication keeps references to both for its whole life.
  static int argc = 1;
  static char* argv[] = {programa, nullptr};
  std::vector<Aviso> dichos;
  avisos = &dichos;
  const QtMessageHandler anterior = qInstallMessageHandler(&AlIniciar);
  auto aplicacion = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(anterior);
  avisos = nullptr;
  for (const Aviso& aviso : dichos) {
    const QMessageLogContext contexto(nullptr, 0, nullptr, aviso.categoria.constData());
    qt_message_output(aviso.tipo, contexto, aviso.texto);
  }
  return aplicacion;
}

}  // namespace tildora::qt
