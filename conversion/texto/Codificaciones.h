// The encodings a page may be in: what each is called, the labels that name it, and how its
// bytes make characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tildora {

// Every encoding of the Encoding Standard but the replacement one.
enum class Codificacion : std::uint8_t {
  Windows1252,
  Utf8,
  Utf16le,
  Utf16be,
  Ibm866,
  Iso8859_2,
  Iso8859_3,
  Iso8859_4,
  Iso8859_5,
  Iso8859_6,
  Iso8859_7,
  Iso8859_8,
  Iso8859_8i,
  Iso8859_10,
  Iso8859_13,
  Iso8859_14,
  Iso8859_15,
  Iso8859_16,
  Koi8r,
  Koi8u,
  Macintosh,
  Windows874,
  Windows1250,
  Windows1251,
  Windows1253,
  Windows1254,
  Windows1255,
  Windows1256,
  Windows1257,
  Windows1258,
  XMacCyrillic,
  XUserDefined,
  Gbk,
  Gb18030,
  Big5,
  EucJp,
  Iso2022Jp,
  ShiftJis,
  EucKr,
};

// How an encoding's bytes make characters.
enum class Familia {
  UnByte,     // one byte, one character; below 0x80 ASCII
  Utf8,       // UTF-8
  Multibyte,  // one to four bytes; below 0x80 always ASCII, never a byte after the first
  Iso2022Jp,  // seven bits, switched by escape sequences
  Utf16,      // units of two bytes
};

Familia FamiliaDe(Codificacion codificacion);

// The Encoding Standard's name ("windows-1252", "Shift_JIS").
std::string_view NombreCodificacion(Codificacion codificacion);

// What a label names: an encoding read here, the replacement encoding (one that cannot be
// read: ISO-2022-KR, HZ-GB-2312 …), or nothing.
struct Significado {
  enum class Tipo { Conocida, Reemplazo, Desconocida } tipo = Tipo::Desconocida;
  Codificacion codificacion = Codificacion::Windows1252;  // when Conocida
};

// As the Encoding Standard gets an encoding: ASCII whitespace around it ignored, any case.
Significado BuscarEtiqueta(std::string_view etiqueta);

// The code point of a byte from 0x80 of a single-byte encoding; nothing where it has none.
std::optional<char32_t> CaracterUnByte(Codificacion codificacion, unsigned char byte);

}  // namespace tildora
