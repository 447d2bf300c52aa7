#include "LanzadorWin32.h"

#include <windows.h>

#include <string>

#include "TextoWin32.h"

namespace tildora::win32 {

void LanzadorWin32::Lanzar(std::string_view lineaOrden, int estadoVentana) {
  std::wstring linea = Utf16(lineaOrden);
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESHOWWINDOW;
  inicio.wShowWindow = static_cast<WORD>(estadoVentana);
  PROCESS_INFORMATION proceso{};
  if (::CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio,
                       &proceso)) {
    ::CloseHandle(proceso.hThread);
    ::CloseHandle(proceso.hProcess);
  }
}

}  // namespace tildora::win32
