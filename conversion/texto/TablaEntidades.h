// The characters the program replaces, each with its named character reference.
#pragma once

#include <array>
#include <string_view>

namespace tildora {

struct Entidad {
  unsigned char caracter;  // Windows-1252 (= ISO-8859-1) code
  std::string_view referencia;
};

// In the order shown to the user. A character matches its own row alone, case and accent
// included.
inline constexpr std::array<Entidad, 24> TablaEntidades{{
    {0xE1, "&aacute;"}, {0xE9, "&eacute;"}, {0xED, "&iacute;"}, {0xF3, "&oacute;"},
    {0xFA, "&uacute;"}, {0xC1, "&Aacute;"}, {0xC9, "&Eacute;"}, {0xCD, "&Iacute;"},
    {0xD3, "&Oacute;"}, {0xDA, "&Uacute;"}, {0xE0, "&agrave;"}, {0xE8, "&egrave;"},
    {0xEC, "&igrave;"}, {0xF2, "&ograve;"}, {0xF9, "&ugrave;"}, {0xC0, "&Agrave;"},
    {0xC8, "&Egrave;"}, {0xCC, "&Igrave;"}, {0xD2, "&Ograve;"}, {0xD9, "&Ugrave;"},
    {0xE7, "&ccedil;"}, {0xC7, "&Ccedil;"}, {0xF1, "&ntilde;"}, {0xD1, "&Ntilde;"},
}};

// The replacement of a character (a code point): its row's reference, or empty when the
// character is not in the table.
constexpr std::string_view BuscarEntidad(char32_t codigo) {
  for (const Entidad& e : TablaEntidades) {
    if (e.caracter == codigo) return e.referencia;
  }
  return {};
}

}  // namespace tildora
