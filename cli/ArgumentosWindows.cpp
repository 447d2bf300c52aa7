// The command line as Windows gives it: UTF-16, with wildcards left for the program to expand.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>

#include "Consola.h"
#include "TextoWindows.h"

namespace tildora {

void PrepararArgumentos(int& argc, char**& argv) {
  int n = 0;
  LPWSTR* amplios = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (!amplios) return;
  static std::vector<std::string> textos;
  static std::vector<char*> punteros;
  textos.reserve(static_cast<std::size_t>(n));
  punteros.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) textos.push_back(Utf8(amplios[i]));
  ::LocalFree(amplios);
  for (std::string& texto : textos) punteros.push_back(texto.data());
  punteros.push_back(nullptr);
  argc = n;
  argv = punteros.data();
}

void AnadirFichero(std::vector<Fichero>& ficheros, std::string_view argumento) {
  // Windows names hold no "*" or "?", so an argument with them is a pattern; only its last part
  // may be one.
  const auto corte = argumento.find_last_of("\\/:");
  const std::string_view carpeta =
      argumento.substr(0, corte == std::string_view::npos ? 0 : corte + 1);
  const std::wstring patron = RutaLarga(argumento);
  if (argumento.find_first_of("*?") == std::string_view::npos ||
      carpeta.find_first_of("*?") != std::string_view::npos || patron.empty()) {
    ficheros.push_back({std::string(argumento), std::string(argumento), nullptr});
    return;
  }
  std::vector<std::wstring> nombres;
  WIN32_FIND_DATAW datos;
  const HANDLE busqueda = ::FindFirstFileExW(patron.c_str(), FindExInfoBasic, &datos,
                                             FindExSearchNameMatch, nullptr, 0);
  if (busqueda != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring_view nombre = datos.cFileName;
      if (nombre != L"." && nombre != L".." &&
          !(datos.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
        nombres.emplace_back(nombre);
      }
    } while (::FindNextFileW(busqueda, &datos));
    ::FindClose(busqueda);
  }
  if (nombres.empty()) {
    ficheros.push_back({std::string(argumento), std::string(argumento), nullptr});
    return;
  }
  std::sort(nombres.begin(), nombres.end(), NombreAntes);
  for (const std::wstring& nombre : nombres) {
    std::string ruta = std::string(carpeta) + Utf8(nombre);
    ficheros.push_back({ruta, ruta, nullptr});
  }
}

}  // namespace tildora
