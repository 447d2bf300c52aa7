// Tildora for Linux: shows the main window, with Origen holding the file it was given, and runs
// until it closes or Salir is pressed; or prints its help or version.
#include <QApplication>
#include <QFile>
#include <cstdio>
#include <string>
#include <vector>

#include "Arranque.h"
#include "ArranqueQt.h"
#include "Form1.h"
#include "LanzadorQt.h"
#include "PlataformaQt.h"
#include "Programa.h"
#include "TextoQt.h"
#include "Version.h"

int main(int argc, char* argv[]) {
  using tildora::ventanas::Arranque;
  const Arranque arranque = tildora::ventanas::LeerArgumentos({argv + 1, argv + argc});
  switch (arranque.accion) {
    case Arranque::Accion::Ventana:
      break;
    case Arranque::Accion::Ayuda:
    case Arranque::Accion::Version:
      std::fputs(arranque.mensaje.c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case Arranque::Accion::Uso:
      std::fputs(arranque.mensaje.c_str(), stderr);
      return 2;
  }

  const auto aplicacion = tildora::qt::IniciarQt(argv[0]);
  QApplication::setApplicationName(QStringLiteral("Tildora"));
  QApplication::setApplicationVersion(QStringLiteral(TILDORA_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("example.tildora.Tildora"));

  tildora::qt::PlataformaQt plataforma;
  tildora::qt::LanzadorQt lanzador;
  tildora::capa::Programa programa(plataforma, "Tildora");
  tildora::ventanas::Form1 form1(programa, lanzador);
  form1.Mostrar();
  // The name's bytes as the box shows a name.
  if (!arranque.fichero.empty()) {
    form1.PonerOrigen(tildora::qt::Utf8(QFile::decodeName(arranque.fichero.c_str())));
  }
  return QApplication::exec();
}
