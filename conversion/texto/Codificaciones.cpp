/*
 * Answers three questions about encodings: which family of byte reading one belongs to, which one
 * a label names, and which code point a single-byte encoding gives a byte. Everything is looked up
 * in constant tables, so no call depends on an earlier one. The converter picks its loop from the
 * family, then asks for the characters of bytes from 0x80 one by one to build its own output
 * table.
 */
#include "Codificaciones.h"

#include <algorithm>
#include <array>
#include <string>

#include "Referencias.h"
#include "TablaCodificaciones.h"

namespace tildora {
namespace {

constexpr std::array<std::string_view, 39> kNombres = {
    "windows-1252",   "UTF-8",          "UTF-16LE",     "UTF-16BE",     "IBM866",
    "ISO-8859-2",     "ISO-8859-3",     "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-6",
    "ISO-8859-7",     "ISO-8859-8",     "ISO-8859-8-I", "ISO-8859-10",  "ISO-8859-13",
    "ISO-8859-14",    "ISO-8859-15",    "ISO-8859-16",  "KOI8-R",       "KOI8-U",
    "macintosh",      "windows-874",    "windows-1250", "windows-1251", "windows-1253",
    "windows-1254",   "windows-1255",   "windows-1256", "windows-1257", "windows-1258",
    "x-mac-cyrillic", "x-user-defined", "GBK",          "gb18030",      "Big5",
    "EUC-JP",         "ISO-2022-JP",    "Shift_JIS",    "EUC-KR",
};
// Only the count is checked: names are found by enumerator value, so two rows in the wrong order
// would still compile. EucKr has to stay the last enumerator.
static_assert(kNombres.size() == static_cast<std::size_t>(Codificacion::EucKr) + 1,
              "a name for every encoding");

bool Espacio(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// ISO-8859-8-I is read as ISO-8859-8.
Codificacion TablaDe(Codificacion codificacion) {
  // Only the table lookup merges the two; the enumerator itself, and so its name, stays distinct.
  return codificacion == Codificacion::Iso8859_8i ? Codificacion::Iso8859_8 : codificacion;
}

}  // namespace

Familia FamiliaDe(Codificacion codificacion) {
  switch (codificacion) {
    case Codificacion::Utf8:
      return Familia::Utf8;
    case Codificacion::Utf16le:
    case Codificacion::Utf16be:
      return Familia::Utf16;
    case Codificacion::Gbk:
    case Codificacion::Gb18030:
    case Codificacion::Big5:
    case Codificacion::EucJp:
    case Codificacion::ShiftJis:
    case Codificacion::EucKr:
      return Familia::Multibyte;
    case Codificacion::Iso2022Jp:
      return Familia::Iso2022Jp;
    // A new enumerator lands here without a warning, so a multi-byte one needs its own case above.
    default:
      return Familia::UnByte;
  }
}

std::string_view NombreCodificacion(Codificacion codificacion) {
  return kNombres[static_cast<std::size_t>(codificacion)];
}

Significado BuscarEtiqueta(std::string_view etiqueta) {
  while (!etiqueta.empty() && Espacio(etiqueta.front())) etiqueta.remove_prefix(1);
  while (!etiqueta.empty() && Espacio(etiqueta.back())) etiqueta.remove_suffix(1);
  std::string minusculas(etiqueta);
  for (char& c : minusculas) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // The binary search relies on kEtiquetas being sorted by label, with its labels in lower case.
  const auto fila = std::lower_bound(kEtiquetas.begin(), kEtiquetas.end(), minusculas,
                                     [](const EtiquetaCodificacion& e, const std::string& buscada) {
                                       return e.etiqueta < buscada;
                                     });
  // lower_bound gives the first label not less than the one sought, which may be a different one
  // or the end.
  if (fila != kEtiquetas.end() && fila->etiqueta == minusculas) {
    return {Significado::Tipo::Conocida, fila->codificacion};
  }
  if (std::binary_search(kEtiquetasReemplazo.begin(), kEtiquetasReemplazo.end(), minusculas)) {
    return {Significado::Tipo::Reemplazo};
  }
  return {};
}

std::optional<char32_t> CaracterUnByte(Codificacion codificacion, unsigned char byte) {
  if (byte < 0x80) return byte;
  if (codificacion == Codificacion::Windows1252) return CaracterWindows1252(byte);
  // 0x80 gives U+F780 and 0xFF gives U+F7FF.
  if (codificacion == Codificacion::XUserDefined) return 0xF780 + (byte - 0x80u);
  const Codificacion tabla = TablaDe(codificacion);
  for (const TablaUnByte& t : kTablasUnByte) {
    if (t.codificacion == tabla) {
      // The table starts at byte 0x80, so 0xA4 reads entry 0x24; an entry of 0 marks a byte
      // without a character.
      const char16_t codigo = t.altos[byte - 0x80];
      if (codigo == 0) return std::nullopt;
      return codigo;
    }
  }
  return std::nullopt;
}

}  // namespace tildora
