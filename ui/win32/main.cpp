// Tildora for Windows: shows the main window and runs until it closes or Salir is pressed.
#include <windows.h>

#include "Form1.h"
#include "LanzadorWin32.h"
#include "PlataformaWin32.h"
#include "Programa.h"

int WINAPI WinMain(HINSTANCE instancia, HINSTANCE, LPSTR, int) {
  tildora::win32::PlataformaWin32 plataforma(instancia);
  tildora::win32::LanzadorWin32 lanzador;
  tildora::capa::Programa programa(plataforma, "Tildora");
  tildora::ventanas::Form1 form1(programa, lanzador);
  form1.Mostrar();
  return plataforma.Ejecutar();
}
