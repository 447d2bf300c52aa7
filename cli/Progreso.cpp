#include "Progreso.h"

#include <iostream>
#include <string>

#include "Nombres.h"
#include "Utf8.h"

namespace tildora {
namespace {

// Narrower than any terminal, so that the line never wraps and "\r" always reaches its start.
// A character takes one column.
constexpr std::size_t kColumnas = 79;

}  // namespace

void Progreso::Mostrar(std::size_t hechos, std::string_view nombre) {
  if (!activo_) return;
  // The line is only ever shown on a terminal.
  const std::string escapado = Escapar(nombre);
  nombre = escapado;
  const std::string cuenta = std::to_string(hechos) + " de " + std::to_string(total_) + ": ";
  std::string linea = cuenta + std::string(nombre);
  // A long name keeps its end, which tells the files of one folder apart.
  while (CaracteresUtf8(linea) > kColumnas && !nombre.empty()) {
    nombre.remove_prefix(1);
    while (!nombre.empty() && ContinuacionUtf8(static_cast<unsigned char>(nombre.front()))) {
      nombre.remove_prefix(1);
    }
    linea = cuenta + "..." + std::string(nombre);
  }
  const std::size_t columnas = CaracteresUtf8(linea);
  if (columnas < columnas_) linea += std::string(columnas_ - columnas, ' ');
  std::cerr << '\r' << linea << std::flush;
  columnas_ = columnas;
}

void Progreso::Borrar() {
  if (columnas_ == 0) return;
  std::cerr << '\r' << std::string(columnas_, ' ') << '\r' << std::flush;
  columnas_ = 0;
}

}  // namespace tildora
