#include "Progreso.h"

#include <iostream>
#include <string>

#include "Nombres.h"

namespace tildora {
namespace {

// Narrower than any terminal, so that the line never wraps and "\r" always reaches its start.
constexpr std::size_t kColumnas = 79;

// Columns of UTF-8 text: its bytes that start a character.
std::size_t Columnas(std::string_view texto) {
  std::size_t n = 0;
  for (unsigned char c : texto) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

void Progreso::Mostrar(std::size_t hechos, std::string_view nombre) {
  if (!activo_) return;
  // The line is only ever shown on a terminal.
  const std::string escapado = Escapar(nombre);
  nombre = escapado;
  const std::string cuenta = std::to_string(hechos) + " de " + std::to_string(total_) + ": ";
  std::string linea = cuenta + std::string(nombre);
  // A long name keeps its end, which tells the files of one folder apart.
  while (Columnas(linea) > kColumnas && !nombre.empty()) {
    nombre.remove_prefix(1);
    while (!nombre.empty() && (static_cast<unsigned char>(nombre.front()) & 0xC0) == 0x80) {
      nombre.remove_prefix(1);
    }
    linea = cuenta + "..." + std::string(nombre);
  }
  const std::size_t columnas = Columnas(linea);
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
