/*
 * Gives the tests their file helpers and a private temporary folder, and hides what differs
 * between Windows and POSIX. Ruta and Texto convert between path strings and fs::path.
 * DirectorioTemporal also redirects XDG_STATE_HOME, a variable of the whole process, so two of
 * them must be destroyed in the reverse order of their construction.
 */
#include "Apoyo.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace tildora::prueba {

namespace {

// On Windows paths are UTF-8, as the program keeps them; on POSIX bytes as they stand.
fs::path Ruta(const std::string& ruta) {
#ifdef _WIN32
  // A path built straight from the string would be read in the system's narrow code page, not as
  // UTF-8.
  return fs::u8path(ruta);
#else
  return ruta;
#endif
}

std::string Texto(const fs::path& ruta) {
#ifdef _WIN32
  return ruta.u8string();
#else
  return ruta.string();
#endif
}

}  // namespace

DirectorioTemporal::DirectorioTemporal() {
#ifdef _WIN32
  // Test processes run side by side: the name must be new to this one.
  std::random_device azar;
  do {
    ruta_ = Texto(fs::temp_directory_path() / ("tildora-prueba-" + std::to_string(azar())));
  } while (!fs::create_directory(ruta_));
#else
  std::string plantilla = (fs::temp_directory_path() / "tildora-prueba-XXXXXX").string();
  // mkdtemp replaces the six X in the buffer itself, so plantilla holds the real name only after
  // this call.
  if (!mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
  ruta_ = plantilla;
#endif
  // The value is copied because getenv's pointer may not outlive the change below; habiaEstado_
  // tells an empty variable from an unset one.
  if (const char* anterior = std::getenv("XDG_STATE_HOME")) {
    habiaEstado_ = true;
    estadoAnterior_ = anterior;
  }
#ifdef _WIN32
  _putenv_s("XDG_STATE_HOME", (ruta_ + "/estado").c_str());
#else
  setenv("XDG_STATE_HOME", (ruta_ + "/estado").c_str(), 1);
#endif
}

DirectorioTemporal::~DirectorioTemporal() {
  std::error_code error;
  // Read-only entries left by a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(ruta_, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // An entry gains its owner's rights before the iterator steps into it, so a locked subfolder
    // can be entered.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(ruta_, error);
#ifdef _WIN32
  _putenv_s("XDG_STATE_HOME", habiaEstado_ ? estadoAnterior_.c_str() : "");
#else
  if (habiaEstado_) {
    setenv("XDG_STATE_HOME", estadoAnterior_.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
#endif
}

std::string Leer(const std::string& ruta) {
  std::ifstream entrada(Ruta(ruta), std::ios::binary);
  if (!entrada) throw std::runtime_error("no se puede leer " + ruta);
  std::ostringstream texto;
  texto << entrada.rdbuf();
  return texto.str();
}

void Escribir(const std::string& ruta, std::string_view contenido) {
  std::ofstream salida(Ruta(ruta), std::ios::binary | std::ios::trunc);
  salida.write(contenido.data(), static_cast<std::streamsize>(contenido.size()));
  if (!salida) throw std::runtime_error("no se puede escribir " + ruta);
}

bool Existe(const std::string& ruta) {
  std::error_code error;
  return fs::exists(fs::symlink_status(Ruta(ruta), error));
}

std::string Listar(const std::string& ruta) {
  std::vector<std::string> nombres;
  std::error_code error;
  // With the error argument, a folder that cannot be opened yields the end iterator and so an
  // empty list, as an empty folder does.
  for (const auto& entrada : fs::directory_iterator(Ruta(ruta), error)) {
    nombres.push_back(Texto(entrada.path().filename()));
  }
  std::sort(nombres.begin(), nombres.end());
  std::string lista;
  for (const auto& nombre : nombres) lista += (lista.empty() ? "" : " ") + nombre;
  return lista;
}

// A lead of 0xC2 or 0xC3 holds the top two bits of the code: é is C3 A9, so 3 << 6 | 0x29 gives
// 0xE9. Other bytes are copied as they are, so a literal may mix in raw ones such as 0x80.
std::string Latin1(std::string_view utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      bytes +=
          static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      bytes += static_cast<char>(c);
    }
  }
  return bytes;
}

#if defined(__linux__)
cpu_set_t Procesadores() {
  cpu_set_t m;
  CPU_ZERO(&m);
  if (sched_getaffinity(0, sizeof m, &m) != 0) throw std::runtime_error("sched_getaffinity");
  return m;
}
#endif

}  // namespace tildora::prueba
