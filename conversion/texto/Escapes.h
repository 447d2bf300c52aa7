// How a character beyond ASCII is written in ASCII where a reference does not work: in a
// script, in a style, in a CDATA section.
#pragma once

#include <cstddef>

namespace tildora {

// The longest escape: "\uD83D\uDE00" in a script; "]]>&thetasym;<![CDATA[" in a CDATA section.
inline constexpr std::size_t kEscapeMaximo = 22;

// JavaScript and JSON: "\u00E9", a surrogate pair above U+FFFF ("\uD83D\uDE00"). Valid in
// strings, template literals, regular expressions, identifiers and comments.
std::size_t EscribirEscapeJs(char32_t codigo, char* destino);

// CSS: "\E9 ", the space ending the escape so that a hexadecimal digit may follow it.
std::size_t EscribirEscapeCss(char32_t codigo, char* destino);

// The CDATA section closed before the reference and opened again after it.
std::size_t EscribirEnCdata(char32_t codigo, bool xml, char* destino);

}  // namespace tildora
