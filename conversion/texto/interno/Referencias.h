// The character reference of any character, as the whole page is converted.
#pragma once

#include <cstddef>

namespace tildora {

// The longest reference: "&thetasym;", "&#1114111;".
inline constexpr std::size_t kReferenciaMaxima = 10;
// The room EscribirReferencia needs, so that it may store whole words.
inline constexpr std::size_t kHuecoReferencia = 16;

// Writes the reference at `destino` and returns its length: the HTML 4 name where HTML 4 has
// one, the decimal number otherwise ("&#268;"). Bytes up to kHuecoReferencia from `destino` may
// be overwritten.
std::size_t EscribirReferencia(char32_t codigo, char* destino);

// The character a browser reads in a Windows-1252 byte: 0x80-0x9F as the code page has them,
// its five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) as the C1 controls of the same
// number, every other byte as in Latin-1.
char32_t CaracterWindows1252(unsigned char byte);

}  // namespace tildora
