/*
 * Writes one character beyond ASCII in the notation its place in the page can carry. FormaDe maps
 * a context of the markup to a Forma, and EscribirComo picks the writer for it. The writers return
 * the length and check no bounds, so the caller's buffer must have room for the longest result.
 */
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

Forma FormaDe(Contexto contexto) {
  switch (contexto) {
    case Contexto::Texto:
    case Contexto::Atributo:
    case Contexto::Rcdata:
      return Forma::Referencia;
    case Contexto::Cdata:
      return Forma::Cdata;
    case Contexto::Guion:
      return Forma::Js;
    case Contexto::Estilo:
    case Contexto::AtributoEstilo:
      return Forma::Css;
    case Contexto::Comentario:
    case Contexto::Doctype:
    case Contexto::Instruccion:
      return Forma::Igual;
    case Contexto::Crudo:
    case Contexto::Etiqueta:
      break;
  }
  // Queda writes nothing, like Igual, but the converter counts such characters in quedan_.
  return Forma::Queda;
}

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
  // Digits come out lowest first and are written in reverse; U+00E9 gives "\E9 ". The final space
  // ends the escape, or a following "a" would be read as another digit.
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
  // References are not read inside CDATA, so the section is closed, the reference written and a
  // new section opened.
  char* o = Copiar("]]>", destino);
  char referencia[kHuecoReferencia];
  const std::size_t n =
      xml ? EscribirReferenciaNumerica(codigo, referencia) : EscribirReferencia(codigo, referencia);
  o = Copiar({referencia, n}, o);
  o = Copiar("<![CDATA[", o);
  return static_cast<std::size_t>(o - destino);
}

std::size_t EscribirComo(char32_t codigo, Forma escritura, bool xml, bool trasBarra,
                         char* destino) {
  char texto[kEscapeMaximo];
  std::size_t n = 0;
  switch (escritura) {
    case Forma::Referencia:
      if (!CabeEnReferencia(codigo)) return 0;
      return xml ? EscribirReferenciaNumerica(codigo, destino)
                 : EscribirReferencia(codigo, destino);
    case Forma::Cdata:
      return CabeEnReferencia(codigo) ? EscribirEnCdata(codigo, xml, destino) : 0;
    case Forma::Js:
      n = EscribirEscapeJs(codigo, texto);
      break;
    case Forma::Css:
      n = EscribirEscapeCss(codigo, texto);
      break;
    case Forma::Igual:
    case Forma::Queda:
      return 0;
  }
  // After an odd run of backslashes the page's own last one starts the escape, so trasBarra, as 0
  // or 1, drops ours.
  std::memcpy(destino, texto + trasBarra, n - trasBarra);
  return n - trasBarra;
}

}  // namespace tildora
