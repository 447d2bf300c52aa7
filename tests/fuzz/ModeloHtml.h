// A deliberately plain model of where a page's characters lie, for checking the tokenizer
// against: the whole text at once, each construct found by searching forward for its end.
#pragma once

#include <string_view>
#include <vector>

#include "Tokenizador.h"

namespace tildora::modelo {

struct Lugar {
  Contexto contexto = Contexto::Texto;
  bool trasBarra = false;  // right after an odd run of backslashes
};

// One for each character (code point) of the page; only those beyond ASCII mean anything.
std::vector<Lugar> Lugares(std::u32string_view texto);

// "<?xml" and white space at the very start.
bool DeclaracionXml(std::u32string_view texto);

}  // namespace tildora::modelo
