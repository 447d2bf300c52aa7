// Tildora for Linux: shows the main window and runs until it closes or Salir is pressed.
#include <QApplication>

#include "Form1.h"
#include "LanzadorQt.h"
#include "PlataformaQt.h"
#include "Programa.h"
#include "Version.h"

int main(int argc, char* argv[]) {
  QApplication aplicacion(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tildora"));
  QApplication::setApplicationVersion(QStringLiteral(TILDORA_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("example.tildora.Tildora"));

  tildora::qt::PlataformaQt plataforma;
  tildora::qt::LanzadorQt lanzador;
  tildora::capa::Programa programa(plataforma, "Tildora");
  tildora::ventanas::Form1 form1(programa, lanzador);
  form1.Mostrar();
  return QApplication::exec();
}
