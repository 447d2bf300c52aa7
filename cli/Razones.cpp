#include "Razones.h"

#include <string_view>

namespace tildora {
namespace {

struct Texto {
  std::errc condicion;
  std::string_view razon;
};

// Through the generic conditions, so that an errno and a Windows error that mean the same read
// the same.
constexpr Texto kRazones[] = {
    {std::errc::permission_denied, "permiso denegado"},
    {std::errc::operation_not_permitted, "operación no permitida"},
    {std::errc::no_such_file_or_directory, "no existe"},
    {std::errc::not_a_directory, "no es una carpeta"},
    {std::errc::is_a_directory, "es una carpeta"},
    {std::errc::too_many_symbolic_link_levels, "demasiados enlaces simbólicos seguidos"},
    {std::errc::filename_too_long, "nombre demasiado largo"},
    {std::errc::too_many_files_open, "demasiados ficheros abiertos"},
    {std::errc::too_many_files_open_in_system, "demasiados ficheros abiertos en el sistema"},
    {std::errc::not_enough_memory, "no hay memoria suficiente"},
    {std::errc::io_error, "error de entrada o salida"},
    {std::errc::device_or_resource_busy, "está en uso"},
    {std::errc::read_only_file_system, "sistema de ficheros de solo lectura"},
    {std::errc::no_space_on_device, "no queda espacio"},
};

#ifdef _WIN32
// Windows errors that the generic conditions take for another: ERROR_INVALID_NAME reads as "no
// such file" there.
struct TextoWindows {
  int codigo;
  std::string_view razon;
};
constexpr TextoWindows kRazonesWindows[] = {{123, "nombre no válido"}};
#endif

}  // namespace

std::string Razon(std::error_code error) {
#ifdef _WIN32
  for (const TextoWindows& texto : kRazonesWindows) {
    if (error == std::error_code(texto.codigo, std::system_category())) {
      return std::string(texto.razon);
    }
  }
#endif
  for (const Texto& texto : kRazones) {
    if (error == texto.condicion) return std::string(texto.razon);
  }
  return "error " + std::to_string(error.value()) + " del sistema";
}

}  // namespace tildora
