/*
 * Converts a whole text in memory, by rules simple enough to check by eye. Encontrar settles the
 * encoding, from a declaration or from the bytes, and Convertir then takes one of three paths: a
 * byte loop for Windows-1252 and UTF-8, a loop over the elements of Leer for the other encodings,
 * or ConvertirPagina for the whole page. The first two count "<" and ">" to know when they are
 * outside tags; the third asks Lugares where each character lies and picks the replacement that
 * works there. All three build a Resultado, which on failure holds what was written so far.
 */
#include "Modelo.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "Declaracion.h"
#include "Lectores.h"
#include "ModeloHtml.h"
#include "Referencias.h"
#include "TablaHtml4.h"

namespace tildora::modelo {
namespace {

constexpr int kNivelMaximo = 32767;
constexpr int kNivelMinimo = -32768;

// The named reference of a Latin-1 letter, derived from the code chart rather than from a
// table: each capital vowel's acute follows its grave, and a small letter is its capital + 0x20.
std::string Derivar(unsigned char c) {
  // For 0xE9 the capital is 0xC9, one past the grave 0xC8 of E, which gives "&eacute;". Codes that
  // match no rule, such as 0xDF or 0xF7, end with the empty string.
  if (c < 0xC0) return {};
  const bool minuscula = c >= 0xE0;
  const unsigned char capital = minuscula ? c - 0x20 : c;
  const auto nombrar = [minuscula](char base, const char* acento) {
    const char letra = minuscula ? static_cast<char>(base - 'A' + 'a') : base;
    return std::string("&") + letra + acento + ";";
  };
  const struct {
    unsigned char grave;
    char base;
  } vocales[] = {{0xC0, 'A'}, {0xC8, 'E'}, {0xCC, 'I'}, {0xD2, 'O'}, {0xD9, 'U'}};
  for (const auto& v : vocales) {
    if (capital == v.grave) return nombrar(v.base, "grave");
    if (capital == v.grave + 1) return nombrar(v.base, "acute");
  }
  if (capital == 0xC7) return nombrar('C', "cedil");
  if (capital == 0xD1) return nombrar('N', "tilde");
  return {};
}

// Empty for a character that has no reference.
const std::string& Referencia(unsigned char c) {
  // Built once, at the first call, so the reference returned stays valid for later use.
  static const auto referencias = [] {
    std::array<std::string, 256> todas;
    for (int i = 0; i < 256; ++i) todas[i] = Derivar(static_cast<unsigned char>(i));
    return todas;
  }();
  return referencias[c];
}

// The whole page's reference of a character, by a plain search of the HTML 4 names.
std::string ReferenciaHtml4(char32_t punto) {
  // The first match wins. A code point that the table lacks gets a decimal reference, as 0x101
  // would give "&#257;".
  for (const EntidadHtml4& e : TablaHtml4) {
    if (e.codigo == punto) return std::string(e.referencia);
  }
  return "&#" + std::to_string(punto) + ";";
}

// Decodes one UTF-8 character at i; returns its length, or 0 when the bytes are not one.
std::size_t CaracterUtf8(std::string_view t, std::size_t i, std::uint32_t* codigo = nullptr) {
  // ASCII also returns 0, so callers must deal with bytes below 0x80 first. The code point is
  // written only on success.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
  const unsigned char c = byte(i);
  std::size_t largo;
  std::uint32_t punto;
  std::uint32_t menor;
  if ((c & 0xE0) == 0xC0) {
    largo = 2, punto = c & 0x1F, menor = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    largo = 3, punto = c & 0x0F, menor = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    largo = 4, punto = c & 0x07, menor = 0x10000;
  } else {
    return 0;
  }
  // A character cut short by the end of the text counts as invalid.
  if (i + largo > t.size()) return 0;
  for (std::size_t k = 1; k < largo; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    punto = punto << 6 | (byte(i + k) & 0x3F);
  }
  const bool sustituto = punto >= 0xD800 && punto <= 0xDFFF;
  // The smallest value for each length rules out overlong forms: 0xC0 0x80 decodes to 0, below
  // 0x80. Leads 0xF5..0xF7 pass the mask above but end here, beyond 0x10FFFF.
  if (punto < menor || punto > 0x10FFFF || sustituto) return 0;
  if (codigo) *codigo = punto;
  return largo;
}

}  // namespace

Codificacion Detectar(std::string_view texto) {
  // The mark decides alone, even if the bytes after it are not valid UTF-8.
  if (texto.substr(0, 3) == "\xEF\xBB\xBF") return Codificacion::Utf8;
  bool masAllaDeAscii = false;
  for (std::size_t i = 0; i < texto.size();) {
    if (static_cast<unsigned char>(texto[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t largo = CaracterUtf8(texto, i);
    // One bad sequence anywhere is enough, however many good ones came before it.
    if (largo == 0) return Codificacion::Windows1252;
    masAllaDeAscii = true;
    i += largo;
  }
  return masAllaDeAscii ? Codificacion::Utf8 : Codificacion::Windows1252;
}

// The lines are views into the text, which must outlive them. "a\r\nb\r" gives "a" and "b", and a
// lone "\r" gives one empty line.
std::vector<std::string_view> Lineas(std::string_view texto) {
  std::vector<std::string_view> lineas;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    const std::size_t cr = texto.find('\r', inicio);
    if (cr == std::string_view::npos) {
      lineas.push_back(texto.substr(inicio));
      break;
    }
    lineas.push_back(texto.substr(inicio, cr - inicio));
    inicio = cr + 1;
    if (inicio < texto.size() && texto[inicio] == '\n') ++inicio;
  }
  return lineas;
}

namespace {

// Any encoding but Windows-1252 and UTF-8, a character of it at a time.
Resultado ConvertirCaracteres(std::string_view texto, Codificacion codificacion, bool nuloFalla,
                              bool finesDeLinea) {
  Resultado r;
  const auto fallo = [&r] {
    r.correcto = false;
    return r;
  };
  const bool utf16 = FamiliaDe(codificacion) == Familia::Utf16;
  // ASCII text in the encoding.
  const auto escribir = [&](std::string_view ascii) {
    for (const char c : ascii) {
      if (!utf16) {
        r.texto += c;
      } else {
        r.texto +=
            codificacion == Codificacion::Utf16le ? std::string{c, '\0'} : std::string{'\0', c};
      }
    }
  };
  // A last byte of UTF-16 that makes no unit goes after the last line end, in step with the
  // units.
  const std::string_view impar = utf16 ? texto.substr(texto.size() & ~std::size_t{1}) : "";
  // Five bytes leave four to read and one in impar. That view was taken before the text is
  // shortened and still points at the last byte.
  texto.remove_suffix(impar.size());
  const std::vector<Elemento> elementos = Leer(texto, codificacion);
  bool abierta = false;
  bool trasCR = false;
  bool sinAscii = false;  // ISO-2022-JP in katakana or kanji, where "\r\n" is no line end
  for (std::size_t k = 0; k < elementos.size(); ++k) {
    const Elemento& e = elementos[k];
    const bool caracter = e.tipo == Elemento::Tipo::Caracter && e.codigo;
    constexpr char32_t kNoAscii = 0xFFFFFFFF;
    // The sentinel lies above every code point, so errors and characters beyond ASCII match none
    // of the comparisons below.
    const char32_t ascii = caracter && *e.codigo < 0x80 ? *e.codigo : kNoAscii;
    if (e.tipo == Elemento::Tipo::Escape) {
      r.texto += e.bytes;
      // An escape leaves trasCR as it was, so a line feed that follows a carriage return and an
      // escape is still dropped as part of the same line end.
      sinAscii = e.bytes[1] == '$' || e.bytes[2] == 'I';
      continue;
    }
    if (e.bytes.empty()) continue;  // an escape right after another: no text of a line
    if (trasCR && ascii == '\n' && !finesDeLinea) {
      trasCR = false;
      continue;
    }
    trasCR = false;
    // UTF-16 is exempt because its ordinary ASCII characters contain zero bytes.
    if (nuloFalla && !utf16 && e.bytes.find('\0') != std::string::npos) {
      r.noEsTexto = true;
      return fallo();
    }
    // "<" counts before its own element is handled and ">" after, so both signs belong to the tag.
    // A "<" too many fails before it is written, a ">" too many after.
    if (ascii == '<' && ++r.nivel > kNivelMaximo) return fallo();
    if (ascii == '\r' && !finesDeLinea) {
      escribir("\r\n");
      trasCR = true;
      abierta = false;
      continue;
    }
    abierta = true;
    const bool bom = utf16 && k == 0 && caracter && *e.codigo == 0xFEFF;
    std::string referencia;
    // A negative level, left by stray ">" signs, also counts as outside tags. The limit of 0x100
    // is needed because Referencia takes a single byte.
    if (r.nivel <= 0 && caracter && ascii == kNoAscii && !bom && *e.codigo < 0x100) {
      referencia = Referencia(static_cast<unsigned char>(*e.codigo));
    }
    if (!referencia.empty()) {
      escribir(referencia);
    } else {
      r.texto += e.bytes;
    }
    if (ascii == '>' && --r.nivel < kNivelMinimo) return fallo();
  }
  // A last line without a terminator gets one too. In katakana or kanji the text must first return
  // to ASCII, or the "\r\n" would be read in the wrong state.
  if (abierta && !finesDeLinea) {
    if (sinAscii) r.texto += "\x1B(B";
    escribir("\r\n");
  }
  r.texto += impar;
  return r;
}

}  // namespace

namespace {

// Windows-1252 and UTF-8 as the other encodings are read.
std::vector<Elemento> LeerBytes(std::string_view texto, Codificacion codificacion) {
  std::vector<Elemento> elementos;
  for (std::size_t i = 0; i < texto.size();) {
    const auto c = static_cast<unsigned char>(texto[i]);
    std::uint32_t punto = c;
    std::size_t largo = 1;
    bool caracter = true;
    if (c >= 0x80 && codificacion == Codificacion::Windows1252) {
      punto = CaracterWindows1252(c);
    } else if (c >= 0x80) {
      largo = CaracterUtf8(texto, i, &punto);
      caracter = largo > 0;
      // A failed decode returns 0; taking one byte instead keeps the loop moving and lets the next
      // byte be tried as a new start. In 0xC3 0x28 the first byte is an error and the second is
      // "(".
      largo = std::max<std::size_t>(largo, 1);
    }
    elementos.push_back({caracter ? Elemento::Tipo::Caracter : Elemento::Tipo::Error,
                         std::string(texto.substr(i, largo)),
                         caracter ? std::optional<char32_t>(punto) : std::nullopt});
    i += largo;
  }
  return elementos;
}

// What stands for a character beyond ASCII where it lies on the whole page; empty where it
// stays as it is.
std::string EnSuLugar(char32_t c, const Lugar& lugar, bool xml) {
  // Leaves out the C1 controls, the noncharacters and the surrogates, for which a reference would
  // not give the same character back: HTML reads "&#128;" as the euro sign.
  const bool cabe = !(c >= 0x80 && c <= 0x9F) && !(c >= 0xFDD0 && c <= 0xFDEF) &&
                    (c & 0xFFFE) != 0xFFFE && !(c >= 0xD800 && c <= 0xDFFF);
  // XML predefines only five names, so there the reference is always numeric.
  const std::string referencia = xml ? "&#" + std::to_string(c) + ";" : ReferenciaHtml4(c);
  char escape[32];
  switch (lugar.contexto) {
    case Contexto::Texto:
    case Contexto::Atributo:
    case Contexto::Rcdata:
      return cabe ? referencia : "";
    case Contexto::Cdata:
      // References are not read inside a CDATA section, so it is closed before the reference and
      // opened again after it.
      return cabe ? "]]>" + referencia + "<![CDATA[" : "";
    case Contexto::Guion:
      if (c > 0xFFFF) {
        std::snprintf(escape, sizeof escape, "\\u%04X\\u%04X", 0xD800 + ((c - 0x10000) >> 10),
                      0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      }
      return escape + lugar.trasBarra;
    case Contexto::Estilo:
    case Contexto::AtributoEstilo:
      // The space ends the CSS escape and is consumed with it. Without it, U+00E9 before an "a"
      // would be read as the single escape \E9a.
      std::snprintf(escape, sizeof escape, "\\%X ", static_cast<unsigned>(c));
      return escape + lugar.trasBarra;
    default:
      return "";
  }
}

}  // namespace

Resultado ConvertirPagina(std::string_view texto, Codificacion codificacion, bool xml,
                          bool nuloFalla) {
  Resultado r;
  const bool utf16 = FamiliaDe(codificacion) == Familia::Utf16;
  const bool iso = FamiliaDe(codificacion) == Familia::Iso2022Jp;
  if (iso) r.visto.emplace();
  const std::string_view impar = utf16 ? texto.substr(texto.size() & ~std::size_t{1}) : "";
  texto.remove_suffix(impar.size());
  const std::vector<Elemento> elementos =
      codificacion == Codificacion::Windows1252 || codificacion == Codificacion::Utf8
          ? LeerBytes(texto, codificacion)
          : Leer(texto, codificacion);
  // What the tokenizer reads: every character, those beyond ASCII all alike, but a byte order
  // mark at the start; the escapes of ISO-2022-JP are none.
  const bool bom = !elementos.empty() && elementos[0].codigo == U'\uFEFF' &&
                   (utf16 || codificacion == Codificacion::Utf8);
  std::u32string caracteres;
  // Maps each element to its place in caracteres. The byte order mark, escapes and empty errors
  // keep npos, so they are never looked up in lugares.
  std::vector<std::size_t> indice(elementos.size(), std::u32string::npos);
  for (std::size_t k = bom; k < elementos.size(); ++k) {
    const Elemento& e = elementos[k];
    if (e.tipo == Elemento::Tipo::Escape || e.bytes.empty()) continue;
    indice[k] = caracteres.size();
    const bool ascii = e.tipo == Elemento::Tipo::Caracter && e.codigo && *e.codigo < 0x80;
    // One position per element, whatever its length in bytes, keeps lugares in step with indice.
    caracteres += ascii ? *e.codigo : U'\uFFFD';
  }
  const std::vector<Lugar> lugares = Lugares(caracteres);
  // A declaration in the text itself also makes the page XML. This must be settled before the
  // loop, since it chooses between named and numeric references.
  xml = xml || DeclaracionXml(caracteres);
  const auto escribir = [&](std::string_view ascii) {
    if (r.visto) r.visto->append(ascii.begin(), ascii.end());
    for (const char c : ascii) {
      if (!utf16) {
        r.texto += c;
      } else {
        r.texto +=
            codificacion == Codificacion::Utf16le ? std::string{c, '\0'} : std::string{'\0', c};
      }
    }
  };
  for (std::size_t k = 0; k < elementos.size(); ++k) {
    const Elemento& e = elementos[k];
    if (e.tipo == Elemento::Tipo::Escape) continue;  // ISO-2022-JP: the converter writes its own
    if (e.bytes.empty()) {
      // An empty error adds no bytes to the text but is still seen as a replacement character.
      if (r.visto) *r.visto += U'\uFFFD';
      continue;
    }
    if (nuloFalla && !utf16 && e.bytes.find('\0') != std::string::npos) {
      r.noEsTexto = true;
      r.correcto = false;
      return r;
    }
    const bool caracter = e.tipo == Elemento::Tipo::Caracter && e.codigo;
    std::string en;
    if (indice[k] != std::u32string::npos && caracteres[indice[k]] >= 0x80) {
      const Lugar& lugar = lugares[indice[k]];
      if (caracter) en = EnSuLugar(*e.codigo, lugar, xml);
      const bool oculto = lugar.contexto == Contexto::Comentario ||
                          lugar.contexto == Contexto::Doctype ||
                          lugar.contexto == Contexto::Instruccion;
      // Bytes that make no character count here too, since nothing replaces them. What lies in a
      // comment, doctype or processing instruction does not.
      r.quedan += en.empty() && !oculto;
    }
    if (!en.empty()) {
      escribir(en);
    } else {
      r.texto += e.bytes;
      if (r.visto) *r.visto += caracter ? *e.codigo : U'\uFFFD';
    }
  }
  r.texto += impar;
  return r;
}

Resultado Convertir(std::string_view texto, Codificacion codificacion, Alcance alcance,
                    bool nuloFalla, bool finesDeLinea) {
  // finesDeLinea has no effect on the whole page, which keeps its line ends anyway.
  if (alcance == Alcance::Todo) return ConvertirPagina(texto, codificacion, false, nuloFalla);
  if (codificacion != Codificacion::Windows1252 && codificacion != Codificacion::Utf8) {
    return ConvertirCaracteres(texto, codificacion, nuloFalla, finesDeLinea);
  }
  Resultado r;
  const auto fallo = [&r] {
    r.correcto = false;
    return r;
  };
  // Kept as they are, line ends are characters like any other.
  std::vector<std::string_view> lineas = Lineas(texto);
  // The whole text then forms one line, and the "\r\n" at the end of the loop is left out.
  if (finesDeLinea) lineas.assign(1, texto);
  for (std::string_view linea : lineas) {
    for (std::size_t i = 0; i < linea.size(); ++i) {
      const auto c = static_cast<unsigned char>(linea[i]);
      if (nuloFalla && c == 0) {
        r.noEsTexto = true;
        return fallo();
      }
      if (c == '<' && ++r.nivel > kNivelMaximo) return fallo();
      std::string referencia;
      if (r.nivel <= 0) {
        if (codificacion == Codificacion::Windows1252) {
          // From 0xC0 up a Windows-1252 byte equals its code point, so it can be looked up
          // directly.
          referencia = Referencia(c);
        } else if (c == 0xC3 && i + 1 < linea.size()) {
          // A two-byte UTF-8 letter: 0xC3 then 0x80..0xBF for Latin-1 0xC0..0xFF.
          const auto segundo = static_cast<unsigned char>(linea[i + 1]);
          // 0xC3 0xA9 gives 0xC0 + 0x29 = 0xE9, and so "&eacute;".
          if ((segundo & 0xC0) == 0x80) referencia = Referencia(0xC0 + (segundo & 0x3F));
          // The second byte is skipped only when a reference replaces the pair; otherwise both
          // bytes are copied, one on each turn.
          if (!referencia.empty()) ++i;
        }
      }
      if (!referencia.empty()) {
        r.texto += referencia;
      } else {
        r.texto += static_cast<char>(c);
      }
      if (c == '>' && --r.nivel < kNivelMinimo) return fallo();
    }
    // Each line gets the full terminator, including a last one that had none.
    if (!finesDeLinea) r.texto += "\r\n";
  }
  return r;
}

std::optional<Codificacion> Encontrar(std::string_view texto) {
  const Declaracion declaracion = BuscarDeclaracion(texto);
  if (declaracion.origen == Declaracion::Origen::Ninguna) return Detectar(texto);
  // A declared encoding that is not known gives no result, rather than falling back on detection.
  if (declaracion.etiqueta.tipo != Significado::Tipo::Conocida) return std::nullopt;
  return declaracion.etiqueta.codificacion;
}

}  // namespace tildora::modelo
