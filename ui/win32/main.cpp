// Tildora for Windows: shows the main window, with Origen holding the file it was given, and runs
// until it closes or Salir is pressed; or shows its help or version.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "Arranque.h"
#include "Form1.h"
#include "LanzadorWin32.h"
#include "PlataformaWin32.h"
#include "Programa.h"
#include "TextoWindows.h"
#include "Version.h"

namespace {

// The arguments after the program's name, from the wide command line.
std::vector<std::string> Argumentos() {
  std::vector<std::string> argumentos;
  int n = 0;
  if (LPWSTR* amplios = ::CommandLineToArgvW(::GetCommandLineW(), &n)) {
    for (int i = 1; i < n; ++i) argumentos.push_back(tildora::Utf8(amplios[i]));
    ::LocalFree(amplios);
  }
  return argumentos;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instancia, HINSTANCE, LPSTR, int) {
  using tildora::ventanas::Arranque;
  const Arranque arranque = tildora::ventanas::LeerArgumentos(Argumentos());
  if (arranque.accion != Arranque::Accion::Ventana) {
    // A window program has no console to print to: a box, with Spanish buttons.
    const bool uso = arranque.accion == Arranque::Accion::Uso;
    ::MessageBoxExW(nullptr, tildora::Utf16(arranque.mensaje).c_str(), L"Tildora",
                    uso ? MB_ICONERROR | MB_OK : MB_ICONINFORMATION | MB_OK,
                    MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN));
    return uso ? 2 : 0;
  }
  // Its handle is closed as the program ends: an installer waits while the object exists.
  ::CreateMutexW(nullptr, FALSE, tildora::Utf16(TILDORA_EN_MARCHA).c_str());
  tildora::win32::PlataformaWin32 plataforma(instancia);
  tildora::win32::LanzadorWin32 lanzador;
  tildora::capa::Programa programa(plataforma, "Tildora");
  tildora::ventanas::Form1 form1(programa, lanzador);
  form1.Mostrar();
  if (!arranque.fichero.empty()) form1.PonerOrigen(arranque.fichero);
  return plataforma.Ejecutar();
}
