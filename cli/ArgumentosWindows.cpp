// The command line as Windows gives it: UTF-16, with wildcards left for the program to expand.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>

#include "Consola.h"
#include "TextoWindows.h"

namespace tildora {
namespace {

constexpr std::string_view kLarga = R"(\\?\)";

// "/?" and the like, as Windows tools take their options: never a pattern of names in the root.
bool PareceOpcion(std::string_view argumento) {
  return argumento.size() > 1 &&
         (argumento[0] == '-' ||
          (argumento[0] == '/' && argumento.find_first_of("/\\", 1) == std::string_view::npos));
}

}  // namespace

void PrepararArgumentos(int& argc, char**& argv) {
  int n = 0;
  LPWSTR* amplios = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (!amplios) return;
  static std::vector<std::string> textos;
  static std::vector<char*> punteros;
  textos.reserve(static_cast<std::size_t>(n));
  punteros.reserve(static_cast<std::size_t>(n) + 1);
  bool opciones = true;
  for (int i = 0; i < n; ++i) {
    std::string texto = Utf8(amplios[i]);
    opciones = opciones && texto != "--";
    // The help as every Windows tool gives it.
    if (i > 0 && opciones && (texto == "/?" || texto == "-?")) texto = "--help";
    textos.push_back(std::move(texto));
  }
  ::LocalFree(amplios);
  for (std::string& texto : textos) punteros.push_back(texto.data());
  punteros.push_back(nullptr);
  argc = n;
  argv = punteros.data();
}

void AnadirFichero(std::vector<Fichero>& ficheros, std::string_view argumento) {
  // Windows names hold no "*" or "?", so an argument with them is a pattern; only its last part
  // may be one. The "?" of the long form's prefix is none.
  const std::size_t prefijo = argumento.rfind(kLarga, 0) == 0 ? kLarga.size() : 0;
  const auto corte = argumento.find_last_of("\\/:");
  const std::string_view carpeta =
      argumento.substr(0, corte == std::string_view::npos || corte < prefijo ? prefijo : corte + 1);
  const std::string_view patron = argumento.substr(carpeta.size());
  std::wstring larga = RutaLarga(carpeta.empty() ? "." : carpeta);
  if (patron.find_first_of("*?") == std::string_view::npos ||
      carpeta.find_first_of("*?", prefijo) != std::string_view::npos || PareceOpcion(argumento) ||
      larga.empty()) {
    ficheros.push_back({std::string(argumento), std::string(argumento), nullptr});
    return;
  }
  if (larga.back() != L'\\') larga += L'\\';
  std::vector<std::wstring> nombres;
  WIN32_FIND_DATAW datos;
  const HANDLE busqueda = ::FindFirstFileExW((larga + Utf16(patron)).c_str(), FindExInfoBasic,
                                             &datos, FindExSearchNameMatch, nullptr, 0);
  if (busqueda != INVALID_HANDLE_VALUE) {
    do {
      // Files only: a folder is no page, nor are hidden and system files.
      if (!(datos.dwFileAttributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
        nombres.emplace_back(datos.cFileName);
      }
    } while (::FindNextFileW(busqueda, &datos));
    ::FindClose(busqueda);
  }
  if (nombres.empty()) {
    ficheros.push_back({std::string(argumento), std::string(argumento), nullptr});
    return;
  }
  std::sort(nombres.begin(), nombres.end(), NombreAntes);
  // Each opened in the long form, which the system takes as it stands: "both.html." is then that
  // file, not "both.html", as the system's rewriting of a name would make it.
  for (const std::wstring& nombre : nombres) {
    ficheros.push_back({std::string(carpeta) + Utf8(nombre), Utf8(larga + nombre), nullptr});
  }
}

}  // namespace tildora
