// Helpers shared by the tests: a private temporary folder, whole-file reads and writes, the
// calling thread's processors.
#pragma once

#include <string>
#include <string_view>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tildora::prueba {

// A fresh directory, removed with all it holds at the end. XDG_STATE_HOME points inside it, so
// the scratch file of every conversion in the test lives there too.
class DirectorioTemporal {
 public:
  DirectorioTemporal();
  DirectorioTemporal(const DirectorioTemporal&) = delete;
  DirectorioTemporal& operator=(const DirectorioTemporal&) = delete;
  ~DirectorioTemporal();

  const std::string& Ruta() const { return ruta_; }
  std::string operator/(std::string_view nombre) const { return ruta_ + "/" + std::string(nombre); }
  // The folder that stands for drive "C:", and the scratch file in it.
  std::string Unidad() const { return ruta_ + "/estado/tildora"; }
#ifdef _WIN32
  static std::string Temporal() {
    return R"(C:\WINDOWS\TEMP\temp.web)";
  }
#else
  std::string Temporal() const {
    return Unidad() + "/WINDOWS/TEMP/temp.web";
  }
#endif

 private:
  std::string ruta_;
  std::string estadoAnterior_;
  bool habiaEstado_ = false;
};

// Paths are UTF-8, as the program keeps them (bytes as they stand on POSIX).
std::string Leer(const std::string& ruta);
void Escribir(const std::string& ruta, std::string_view contenido);
bool Existe(const std::string& ruta);
// Names in a directory, sorted, without "." and "..".
std::string Listar(const std::string& ruta);

// Windows-1252 bytes from a UTF-8 literal whose characters are all in Latin-1.
std::string Latin1(std::string_view utf8);

#if defined(__linux__)
// The processors the calling thread may run on.
cpu_set_t Procesadores();
#endif

}  // namespace tildora::prueba
