// Where the tokenizer finds each character beyond ASCII, shared by the engine's tests and the
// model's.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Tokenizador.h"

namespace tildora::prueba {

struct CasoTokenizador {
  const char* nombre;
  std::string html;  // UTF-8
  // One letter for each character beyond ASCII, in order: T text, A attribute, R title or
  // textarea, D CDATA, J script, E style, S style attribute, C other raw text, M comment,
  // O DOCTYPE, P processing instruction, G tag; lowercase for a script's or a style's character
  // right after an escaping backslash.
  std::string contextos;
};

inline void PrintTo(const CasoTokenizador& caso, std::ostream* os) {
  *os << caso.nombre;
}

const std::vector<CasoTokenizador>& CasosTokenizador();

// A context's letter in those strings.
char LetraDe(Contexto contexto);

// The code points of UTF-8 text.
std::u32string Puntos(std::string_view utf8);

}  // namespace tildora::prueba
