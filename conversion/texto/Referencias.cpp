/*
 * Writes a character as an HTML reference: by name when the HTML 4 table has one, by decimal
 * number otherwise. EscribirReferencia looks the code point up in an index built from TablaHtml4
 * on first use, then shared and only read. The last two functions stand alone: one tells which
 * code points a reference can carry, the other decodes a Windows-1252 byte.
 */
#include "Referencias.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "TablaHtml4.h"

namespace tildora {
namespace {

// Past the last named character.
constexpr char32_t kTope = TablaHtml4.back().codigo + 1;

struct Nombres {
  char texto[TablaHtml4.size()][kHuecoReferencia] = {};
  std::uint8_t longitud[TablaHtml4.size()] = {};
  std::uint8_t fila[kTope] = {};  // by code point: 0 none, else the table's row + 1
};
static_assert(TablaHtml4.size() < 256, "a row fits a byte");

const Nombres& ObtenerNombres() {
  static const Nombres nombres = [] {
    Nombres n;
    for (std::size_t i = 0; i < TablaHtml4.size(); ++i) {
      const EntidadHtml4& e = TablaHtml4[i];
      std::memcpy(n.texto[i], e.referencia.data(), e.referencia.size());
      n.longitud[i] = static_cast<std::uint8_t>(e.referencia.size());
      n.fila[e.codigo] = static_cast<std::uint8_t>(i + 1);
    }
    return n;
  }();
  return nombres;
}

// 0x80-0x9F; the unassigned bytes keep their own number.
constexpr std::array<char16_t, 32> kAltos1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::size_t EscribirReferencia(char32_t codigo, char* destino) {
  const Nombres& n = ObtenerNombres();
  if (codigo < kTope) {
    if (const unsigned fila = n.fila[codigo]) {
      // Copying the whole slot has a fixed size, so the destination needs kHuecoReferencia bytes
      // however short the name is.
      std::memcpy(destino, n.texto[fila - 1], kHuecoReferencia);
      return n.longitud[fila - 1];
    }
  }
  return EscribirReferenciaNumerica(codigo, destino);
}

std::size_t EscribirReferenciaNumerica(char32_t codigo, char* destino) {
  // Eight digits are room enough for a code point: the highest, U+10FFFF, is 1114111.
  char cifras[8];
  std::size_t k = 0;
  do {
    cifras[k++] = static_cast<char>('0' + codigo % 10);
    codigo /= 10;
  } while (codigo != 0);
  destino[0] = '&';
  destino[1] = '#';
  for (std::size_t i = 0; i < k; ++i) destino[2 + i] = cifras[k - 1 - i];
  destino[2 + k] = ';';
  return k + 3;
}

bool CabeEnReferencia(char32_t codigo) {
  const bool control = codigo >= 0x80 && codigo < 0xA0;
  // The mask drops the plane and the last bit, so U+FFFE, U+FFFF, U+1FFFE and the like all match.
  const bool sinCaracter = (codigo >= 0xFDD0 && codigo <= 0xFDEF) || (codigo & 0xFFFE) == 0xFFFE;
  const bool sustituto = codigo >= 0xD800 && codigo <= 0xDFFF;
  return !control && !sinCaracter && !sustituto;
}

char32_t CaracterWindows1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kAltos1252[byte - 0x80] : byte;
}

}  // namespace tildora
