// Helpers of the Windows engine tests: paths are UTF-8 as the program keeps them, and reach the
// system through the wide functions.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "Rutas.h"
#include "TextoWindows.h"

namespace tildora::prueba {

inline DWORD Atributos(const std::string& ruta) {
  return ::GetFileAttributesW(RutaLarga(ruta).c_str());
}

inline bool Existe(const std::string& ruta) {
  return Atributos(ruta) != INVALID_FILE_ATTRIBUTES;
}

inline std::string Temporal() {
  return std::string(RutaTemporal);
}

// What tells one file from another, and when it was last written; zero when there is none.
struct Identidad {
  ULONGLONG indice = 0, escrito = 0;
  bool operator==(const Identidad& o) const { return indice == o.indice && escrito == o.escrito; }
};

inline Identidad IdentidadDe(const std::string& ruta) {
  const HANDLE h = ::CreateFileW(RutaLarga(ruta).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool bien = h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &info);
  if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  if (!bien) return {};
  return {
      (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
      (ULONGLONG{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime};
}

inline ULONGLONG IdFichero(const std::string& ruta) {
  return IdentidadDe(ruta).indice;
}

// A Unix symbolic link, NOMBRE -> DESTINO in the folder CARPETA, made by the Unix "ln" that Wine
// starts when asked to: Wine itself cannot make one (its CreateSymbolicLinkW does nothing), and
// it cannot wait for a Unix program, so the link is awaited instead. True once it leads to the
// destination. On Windows itself this would be CreateSymbolicLinkW.
inline bool EnlaceUnix(const std::string& carpeta, const std::string& nombre,
                       const std::string& destino) {
  std::wstring orden = L"Z:\\bin\\ln -sfn \"" + Utf16(destino) + L"\" \"" + Utf16(nombre) + L"\"";
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION proceso{};
  if (!::CreateProcessW(nullptr, orden.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        Utf16(carpeta).c_str(), &inicio, &proceso)) {
    return false;
  }
  ::CloseHandle(proceso.hThread);
  ::CloseHandle(proceso.hProcess);
  const ULONGLONG esperado = IdFichero(std::string(carpeta).append("\\").append(destino));
  const std::string enlace = std::string(carpeta).append("\\").append(nombre);
  for (int i = 0; i < 500; ++i) {
    if (esperado != 0 && IdFichero(enlace) == esperado) return true;
    ::Sleep(10);
  }
  return false;
}

}  // namespace tildora::prueba
