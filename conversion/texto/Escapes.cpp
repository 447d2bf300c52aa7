#include "Escapes.h"

#include <cstring>
#include <string_view>

#include "Referencias.h"

namespace tildora {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Four hexadecimal digits.
char* Cuatro(char32_t unidad, char* destino) {
  for (int i = 3; i >= 0; --i) *destino++ = kHex[(unidad >> (4 * i)) & 0xF];
  return destino;
}

char* Copiar(std::string_view texto, char* destino) {
  std::memcpy(destino, texto.data(), texto.size());
  return destino + texto.size();
}

}  // namespace

std::size_t EscribirEscapeJs(char32_t codigo, char* destino) {
  char* o = destino;
  const auto unidad = [&o](char32_t u) { o = Cuatro(u, Copiar("\\u", o)); };
  if (codigo > 0xFFFF) {
    const char32_t resto = codigo - 0x10000;
    unidad(0xD800 | (resto >> 10));
    unidad(0xDC00 | (resto & 0x3FF));
  } else {
    unidad(codigo);
  }
  return static_cast<std::size_t>(o - destino);
}

std::size_t EscribirEscapeCss(char32_t codigo, char* destino) {
  char cifras[8];
  std::size_t n = 0;
  do {
    cifras[n++] = kHex[codigo & 0xF];
    codigo >>= 4;
  } while (codigo != 0);
  char* o = destino;
  *o++ = '\\';
  while (n > 0) *o++ = cifras[--n];
  *o++ = ' ';
  return static_cast<std::size_t>(o - destino);
}

std::size_t EscribirEnCdata(char32_t codigo, bool xml, char* destino) {
  char* o = Copiar("]]>", destino);
  char referencia[kHuecoReferencia];
  const std::size_t n =
      xml ? EscribirReferenciaNumerica(codigo, referencia) : EscribirReferencia(codigo, referencia);
  o = Copiar({referencia, n}, o);
  o = Copiar("<![CDATA[", o);
  return static_cast<std::size_t>(o - destino);
}

}  // namespace tildora
