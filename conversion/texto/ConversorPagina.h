// Where the converter is in the whole page of a charset it reads a byte at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "Conversor.h"
#include "Marcador.h"

namespace tildora {

struct Conversor::EstadoPagina {
  explicit EstadoPagina(bool utf8) : marcador(utf8) {}

  Marcador marcador;  // unless the marks come from outside
  std::vector<Marca> marcas;
  bool xml = false;  // numeric references only
  // The start of a UTF-8 character that the last block cut, and how it is written.
  unsigned char cortado[4];
  std::uint8_t nCortado = 0;
  Forma escrituraCortado = Forma::Referencia;
  bool trasBarraCortado = false;
  bool bomPosible = true;  // UTF-8: no character of the page yet, and its first byte is 0xEF
  std::size_t barras = 0;  // backslashes that ended the last block
  // What each byte from 0x80 of a single-byte charset becomes as a reference, by name or by
  // number; longitud 0 where it stays as it is.
  struct Referencia {
    char texto[16];
    std::uint8_t longitud;
    char32_t codigo;  // 0: no character
  };
  Referencia altos[2][128];  // [xml]
};

}  // namespace tildora
