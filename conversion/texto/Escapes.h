// How a character beyond ASCII is written in ASCII where a reference does not work: in a
// script, in a style, in a CDATA section.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Tokenizador.h"

namespace tildora {

// What the whole page makes of a character beyond ASCII where it lies.
enum class Forma : std::uint8_t {
  Referencia,  // text, attribute values, title and textarea
  Cdata,       // closed around a reference
  Js,          // a \u escape
  Css,         // a CSS escape
  Igual,       // as it is: comments, DOCTYPE, processing instructions
  Queda,       // as it is, and told: other raw text, tag and attribute names
};

Forma FormaDe(Contexto contexto);

// The longest escape: "\uD83D\uDE00" in a script; "]]>&thetasym;<![CDATA[" in a CDATA section.
inline constexpr std::size_t kEscapeMaximo = 22;

// JavaScript and JSON: "\u00E9", a surrogate pair above U+FFFF ("\uD83D\uDE00"). Valid in
// strings, template literals, regular expressions, identifiers and comments.
std::size_t EscribirEscapeJs(char32_t codigo, char* destino);

// CSS: "\E9 ", the space ending the escape so that a hexadecimal digit may follow it.
std::size_t EscribirEscapeCss(char32_t codigo, char* destino);

// The CDATA section closed before the reference and opened again after it.
std::size_t EscribirEnCdata(char32_t codigo, bool xml, char* destino);

// What stands for the character where it lies, written at `destino` (kEscapeMaximo bytes);
// 0 when the character stays as it is: by its place, or where no reference carries it. In XML
// every reference is numeric. After an odd run of backslashes, in a script or a style, the
// escape takes the last of them for its own.
std::size_t EscribirComo(char32_t codigo, Forma escritura, bool xml, bool trasBarra, char* destino);

}  // namespace tildora
