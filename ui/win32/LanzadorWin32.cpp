#include "LanzadorWin32.h"

#include <windows.h>

#include <shellapi.h>

#include "TextoWin32.h"

namespace tildora::win32 {

void LanzadorWin32::Lanzar(std::string_view lineaOrden, int estadoVentana) {
  // The shell opens the address with the browser the user chose. Run as a command line,
  // "EXPLORER" would be looked for first in the program's folder and the current one, which
  // Examinar moves to the page's folder: an EXPLORER.exe there would run.
  if (const auto direccion = capa::DireccionDeExplorer(lineaOrden)) {
    ::ShellExecuteW(nullptr, nullptr, Utf16(*direccion).c_str(), nullptr, nullptr, estadoVentana);
  }
}

}  // namespace tildora::win32
