// A deliberately plain model of the conversion, for checking the streaming engine against:
// the whole text at once, split into lines, one character after another.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Alcance.h"
#include "Codificacion.h"

namespace tildora::modelo {

// UTF-8 when the text starts with the byte order mark, or decodes as UTF-8 throughout and holds
// at least one character beyond ASCII; Windows-1252 otherwise.
Codificacion Detectar(std::string_view texto);

// Lines end at CR or CR LF; a lone LF is part of its line; no empty line after a final
// terminator.
std::vector<std::string_view> Lineas(std::string_view texto);

struct Resultado {
  // The whole converted file; after a failure, the text up to the failing character.
  std::string texto;
  int nivel = 0;
  // False when the tag depth would leave -32768..32767.
  bool correcto = true;
};

// With Alcance::Todo every character beyond ASCII outside a tag becomes its HTML 4 name or its
// decimal number, the byte order mark at the start excepted.
Resultado Convertir(std::string_view texto, Codificacion codificacion,
                    Alcance alcance = Alcance::Letras);

}  // namespace tildora::modelo
