// The encoding a page says it is in, found as a browser finds it before it reads the page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Codificaciones.h"

namespace tildora {

// How far into the page a declaration is looked for.
inline constexpr std::size_t kCabeceraDeclaracion = 1024;

struct Declaracion {
  enum class Origen {
    Ninguna,  // the page says nothing: its encoding is detected from its bytes
    Bom,      // a byte order mark starts it
    Meta,     // <meta charset> or <meta http-equiv="Content-Type" content="…; charset=…">
    Xml,      // the XML declaration's encoding
  } origen = Origen::Ninguna;
  Significado etiqueta;  // Conocida or Reemplazo unless Ninguna
  std::string nombre;    // the label as the page writes it, for a Reemplazo
};

// From the page's first bytes (kCabeceraDeclaracion are enough): the byte order mark of UTF-8,
// UTF-16LE or UTF-16BE; else a meta by the HTML standard's prescan (comments and other tags'
// attributes skipped; a declared UTF-16 means UTF-8, x-user-defined windows-1252); else the XML
// declaration, read the same way. A label the Encoding Standard does not know counts as none.
Declaracion BuscarDeclaracion(std::string_view cabecera);

}  // namespace tildora
