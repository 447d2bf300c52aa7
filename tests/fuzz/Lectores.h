// How the model reads a page's characters in any encoding but Windows-1252 and UTF-8: each
// decoder step by step as the Encoding Standard writes it, and glibc's iconv for the code points
// of the multi-byte encodings' characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Codificaciones.h"

namespace tildora::modelo {

struct Elemento {
  enum class Tipo {
    Caracter,
    Error,   // bytes the decoder rejects, or none for ISO-2022-JP's escape right after another
    Escape,  // ISO-2022-JP's switch of state
  } tipo;
  std::string bytes;
  std::optional<char32_t> codigo;  // a Caracter's, where known
};

// Every byte of the text in exactly one element, in order.
std::vector<Elemento> Leer(std::string_view texto, Codificacion codificacion);

// What a browser shows of the text: each character's code point, U+FFFD for an error or a
// character whose code point is not known.
std::u32string Visto(std::string_view texto, Codificacion codificacion);

}  // namespace tildora::modelo
