// A deliberately plain model of the conversion, for checking the streaming engine against:
// the whole text at once, split into lines, one character after another.
#pragma once

#include <cstdint>
#include <optional>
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
  // False when the tag depth would leave -32768..32767, or at a NUL byte when it fails.
  bool correcto = true;
  bool noEsTexto = false;  // failed at a NUL byte
  // ISO-2022-JP's whole page: what a browser shows of the right output, whose bytes are not
  // told (the converter writes escapes of its own).
  std::optional<std::u32string> visto;
  // The whole page: characters beyond ASCII left as they are, outside comments.
  std::uint64_t quedan = 0;
};

// Lines end at CR or CR LF of the encoding's characters, and are written with CR LF in it;
// tags are counted by its characters "<" and ">". Outside tags the 24 letters become their
// references; Alcance::Todo is ConvertirPagina. Bytes that make no character stay. With `nuloFalla`
// a NUL byte (outside UTF-16) fails the conversion. With `finesDeLinea` the letters keep every line
// end as it is.
Resultado Convertir(std::string_view texto, Codificacion codificacion,
                    Alcance alcance = Alcance::Letras, bool nuloFalla = false,
                    bool finesDeLinea = false);

// The whole page, as a browser reads it (ModeloHtml): every character beyond ASCII becomes what
// works where it lies (a reference, a numeric one in XML, a JavaScript or CSS escape, a CDATA
// section closed around a reference) or stays as it is; every other byte, line ends included,
// stays. Alcance::Todo of Convertir is this, for a page that is no XML document by its name.
Resultado ConvertirPagina(std::string_view texto, Codificacion codificacion, bool xml,
                          bool nuloFalla = false);

// The encoding a file is read in: its byte order mark or declaration, else Detectar. Nothing
// for a declared encoding that cannot be read.
std::optional<Codificacion> Encontrar(std::string_view texto);

}  // namespace tildora::modelo
