// Helpers of the Windows engine tests: paths are UTF-8 as the program keeps them, and reach the
// system through the wide functions.
#pragma once

#include <windows.h>

#include <functional>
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

// What tells one file (or folder) from another, and when it was last written; zero when there is
// none.
struct Identidad {
  ULONGLONG indice = 0, escrito = 0;
  bool operator==(const Identidad& o) const { return indice == o.indice && escrito == o.escrito; }
};

inline Identidad IdentidadDe(const std::string& ruta) {
  const HANDLE h = ::CreateFileW(RutaLarga(ruta).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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

// Runs a Unix program (ORDEN, a command line whose program is named by its Wine path) in the
// folder CARPETA, for what Wine itself cannot make: Wine cannot wait for a Unix program, so the
// result is awaited instead. True once HECHO says it is there.
inline bool OrdenUnix(const std::string& carpeta, std::wstring orden,
                      const std::function<bool()>& hecho) {
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION proceso{};
  if (!::CreateProcessW(nullptr, orden.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        Utf16(carpeta).c_str(), &inicio, &proceso)) {
    return false;
  }
  // Wine gives no process for a Unix program, and whatever it leaves in the thread's place is no
  // handle of ours: closing it could close another.
  if (proceso.hProcess) {
    ::CloseHandle(proceso.hThread);
    ::CloseHandle(proceso.hProcess);
  }
  for (int i = 0; i < 500; ++i) {
    if (hecho()) return true;
    ::Sleep(10);
  }
  return false;
}

// A Unix symbolic link, NOMBRE -> DESTINO in the folder CARPETA, made by the Unix "ln": Wine
// itself cannot make one (its CreateSymbolicLinkW does nothing). True once it leads to the
// destination. On Windows itself this would be CreateSymbolicLinkW.
inline bool EnlaceUnix(const std::string& carpeta, const std::string& nombre,
                       const std::string& destino) {
  const ULONGLONG esperado = IdFichero(std::string(carpeta).append("\\").append(destino));
  const std::string enlace = std::string(carpeta).append("\\").append(nombre);
  return OrdenUnix(carpeta,
                   L"Z:\\bin\\ln -sfn \"" + Utf16(destino) + L"\" \"" + Utf16(nombre) + L"\"",
                   [&] { return esperado != 0 && IdFichero(enlace) == esperado; });
}

}  // namespace tildora::prueba
