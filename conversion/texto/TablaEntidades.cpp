/*
 * Finds the reference of a Windows-1252 byte by walking the table's rows.
 */
#include "TablaEntidades.h"

namespace tildora {

std::optional<std::string_view> BuscarEntidad(unsigned char c) {
  for (const Entidad& e : TablaEntidades) {
    if (e.caracter == c) return e.referencia;
  }
  return std::nullopt;
}

}  // namespace tildora
