#include "Recorrido.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tildora {
namespace {

// Names are UTF-8 throughout the tool: paths are made with u8path and read back with u8string,
// which on Windows is not the narrow encoding.
namespace fs = std::filesystem;

bool EsPagina(const fs::path& ruta) {
  std::string extension = ruta.extension().u8string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return extension == ".htm" || extension == ".html";
}

}  // namespace

bool EsCarpeta(const std::string& ruta) {
  std::error_code error;
  return !ruta.empty() && fs::is_directory(fs::u8path(ruta), error);
}

Recorrido Recorrer(const std::string& carpeta) {
  Recorrido recorrido;
  std::vector<fs::path> encontradas;
  // A list of folders still to read rather than recursion: a deep tree needs no deep stack.
  std::vector<fs::path> pendientes{fs::u8path(carpeta)};
  while (!pendientes.empty()) {
    const fs::path actual = std::move(pendientes.back());
    pendientes.pop_back();
    std::error_code error;
    for (fs::directory_iterator it(actual, error), fin; !error && it != fin; it.increment(error)) {
      std::error_code estado;
      const fs::file_status tipo = it->symlink_status(estado);
      if (estado) continue;  // gone since the folder was read
      if (fs::is_directory(tipo)) {
        pendientes.push_back(it->path());
      } else if (fs::is_regular_file(tipo) && EsPagina(it->path())) {
        encontradas.push_back(it->path());
      }
    }
    if (error) recorrido.ilegibles.push_back(actual.u8string());
  }
  std::sort(encontradas.begin(), encontradas.end());
  std::sort(recorrido.ilegibles.begin(), recorrido.ilegibles.end());
  for (const fs::path& ruta : encontradas) recorrido.ficheros.push_back(ruta.u8string());
  return recorrido;
}

}  // namespace tildora
