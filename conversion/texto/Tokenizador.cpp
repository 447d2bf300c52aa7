/*
 * Reads HTML a character at a time, much as the HTML standard's tokenizer does, to tell in which
 * context each character beyond ASCII lies. Leer feeds ASCII units to Paso, which moves estado_,
 * and stops at the first unit from 0x80 up; the caller then asks LeerOtro for its context and goes
 * on after it. SaltarTexto is a shortcut through plain text and simple tags. At each tag's end
 * EmitirEtiqueta decides what follows: text, raw text, or a scope of SVG or MathML. All state
 * lives in the object, so a block may end in the middle of a tag.
 */
#include "Tokenizador.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tildora {

// Where the reading stands between two characters. Half-read marks, such as one dash of a
// comment's end, have states of their own because a block may end there and Paso never looks ahead
// or back.
enum class Tokenizador::Estado : std::uint8_t {
  Datos,
  // A tag.
  EtiquetaAbierta,
  CierreAbierto,
  NombreEtiqueta,
  AntesDeAtributo,
  NombreAtributo,
  TrasNombreAtributo,
  AntesDeValor,
  ValorDoble,
  ValorSimple,
  ValorSinComillas,
  TrasValor,
  // After a "/" in a tag: only a ">" right behind it makes the tag self-closing.
  Autocierre,
  // After "<!".
  Declaracion,
  ComentarioInicio,
  ComentarioInicioGuion,
  Comentario,
  ComentarioFinGuion,
  ComentarioFin,
  ComentarioFinExclamacion,
  // Up to the next ">", whatever comes before it; falso_ says whether its characters are told as a
  // comment's or as an instruction's.
  ComentarioFalso,
  Doctype,
  Cdata,
  CdataCorchete,
  CdataFin,
  // Raw text: RCDATA, RAWTEXT and script data, up to the element's end tag.
  Crudo,
  CrudoMenor,
  CrudoCierreAbierto,
  CrudoNombreCierre,
  // No character leaves this state, only Reiniciar.
  Plaintext,
  // Script data after "<!--", where "<script" opens a part that "</script>" only closes.
  EscapeInicio,
  EscapeInicioGuion,
  Escapado,
  EscapadoGuion,
  EscapadoGuionGuion,
  EscapadoMenor,
  EscapadoCierreAbierto,
  EscapadoNombreCierre,
  // A name after "<" in an escaped part: the part turns double only if the name is "script".
  DobleEscapeInicio,
  DobleEscapado,
  DobleEscapadoGuion,
  DobleEscapadoGuionGuion,
  DobleEscapadoMenor,
  DobleEscapeFin,
};

// What a tag's name means to the tokenizer. Names with the same effect share one value, and a name
// without any effect is Otro.
enum class Tokenizador::Elemento : std::uint8_t {
  Otro,
  Script,
  Style,
  Xmp,
  Iframe,
  Noembed,
  Noframes,
  Title,
  Textarea,
  Plaintext,
  Svg,
  Math,
  ForeignObject,
  Desc,
  TextoMathMl,  // mi, mo, mn, ms, mtext
  AnnotationXml,
  Font,
  P,
  Br,
  Ruptura,  // the other start tags that end foreign content
};

// What to do with the value being read: under Estilo its characters take the style context, under
// Tipo, Lenguaje and Codificacion it is kept until the tag ends, and under Otro it can be skipped
// at once.
enum class Tokenizador::Clase : std::uint8_t { Otro, Estilo, Tipo, Lenguaje, Codificacion, Fuente };

namespace {

using Elemento = Tokenizador::Elemento;
using Clase = Tokenizador::Clase;

struct NombreElemento {
  std::string_view nombre;
  Elemento elemento;
};

// Lowercase, as the tokenizer keeps tag names.
constexpr NombreElemento kElementos[] = {
    {"script", Elemento::Script},
    {"style", Elemento::Style},
    {"xmp", Elemento::Xmp},
    {"iframe", Elemento::Iframe},
    {"noembed", Elemento::Noembed},
    {"noframes", Elemento::Noframes},
    {"title", Elemento::Title},
    {"textarea", Elemento::Textarea},
    {"plaintext", Elemento::Plaintext},
    {"svg", Elemento::Svg},
    {"math", Elemento::Math},
    {"foreignobject", Elemento::ForeignObject},
    {"desc", Elemento::Desc},
    {"mi", Elemento::TextoMathMl},
    {"mo", Elemento::TextoMathMl},
    {"mn", Elemento::TextoMathMl},
    {"ms", Elemento::TextoMathMl},
    {"mtext", Elemento::TextoMathMl},
    {"annotation-xml", Elemento::AnnotationXml},
    {"font", Elemento::Font},
    {"p", Elemento::P},
    {"br", Elemento::Br},
    // The HTML standard's start tags that break out of foreign content.
    {"b", Elemento::Ruptura},
    {"big", Elemento::Ruptura},
    {"blockquote", Elemento::Ruptura},
    {"body", Elemento::Ruptura},
    {"center", Elemento::Ruptura},
    {"code", Elemento::Ruptura},
    {"dd", Elemento::Ruptura},
    {"div", Elemento::Ruptura},
    {"dl", Elemento::Ruptura},
    {"dt", Elemento::Ruptura},
    {"em", Elemento::Ruptura},
    {"embed", Elemento::Ruptura},
    {"h1", Elemento::Ruptura},
    {"h2", Elemento::Ruptura},
    {"h3", Elemento::Ruptura},
    {"h4", Elemento::Ruptura},
    {"h5", Elemento::Ruptura},
    {"h6", Elemento::Ruptura},
    {"head", Elemento::Ruptura},
    {"hr", Elemento::Ruptura},
    {"i", Elemento::Ruptura},
    {"img", Elemento::Ruptura},
    {"li", Elemento::Ruptura},
    {"listing", Elemento::Ruptura},
    {"menu", Elemento::Ruptura},
    {"meta", Elemento::Ruptura},
    {"nobr", Elemento::Ruptura},
    {"ol", Elemento::Ruptura},
    {"pre", Elemento::Ruptura},
    {"ruby", Elemento::Ruptura},
    {"s", Elemento::Ruptura},
    {"small", Elemento::Ruptura},
    {"span", Elemento::Ruptura},
    {"strong", Elemento::Ruptura},
    {"strike", Elemento::Ruptura},
    {"sub", Elemento::Ruptura},
    {"sup", Elemento::Ruptura},
    {"table", Elemento::Ruptura},
    {"tt", Elemento::Ruptura},
    {"u", Elemento::Ruptura},
    {"ul", Elemento::Ruptura},
    {"var", Elemento::Ruptura},
};

// The name whose end tag ends a raw text element.
std::string_view NombreDe(Elemento elemento) {
  // Several names share TextoMathMl and Ruptura, and for those the first row would win. The
  // callers ask only for fin_, which AbrirCrudo sets to elements that have one row each.
  for (const NombreElemento& e : kElementos) {
    if (e.elemento == elemento) return e.nombre;
  }
  return {};
}

// Every tag is looked up, so by a hash of its name into a small open table.
class TablaElementos {
 public:
  // Each slot holds a row of kElementos plus one, so that 0 can mean empty. A name whose slot is
  // taken goes to the next free one, wrapping round at the end.
  TablaElementos() {
    for (std::size_t i = 0; i < std::size(kElementos); ++i) {
      std::size_t h = Hash(kElementos[i].nombre) % kHuecos;
      while (filas_[h] != 0) h = (h + 1) % kHuecos;
      filas_[h] = static_cast<std::uint8_t>(i + 1);
    }
  }
  Elemento Buscar(std::string_view nombre) const {
    // The probe follows the same path as the insertion, so an empty slot proves that the name is
    // not in the table.
    for (std::size_t h = Hash(nombre) % kHuecos; filas_[h] != 0; h = (h + 1) % kHuecos) {
      const NombreElemento& e = kElementos[filas_[h] - 1];
      if (e.nombre == nombre) return e.elemento;
    }
    return Elemento::Otro;
  }

 private:
  // There must be more slots than names: a full table would have no empty slot to stop a search. A
  // row plus one must also fit the byte that holds it.
  static constexpr std::size_t kHuecos = 256;
  static std::size_t Hash(std::string_view nombre) {
    // The length is the seed. For "p" this gives 1 * 31 + 112 = 143, the slot where its search
    // starts.
    std::size_t h = nombre.size();
    for (const char c : nombre) h = h * 31 + static_cast<unsigned char>(c);
    return h;
  }
  std::uint8_t filas_[kHuecos] = {};
};

Elemento BuscarElemento(std::string_view nombre) {
  static const TablaElementos tabla;
  return tabla.Buscar(nombre);
}

constexpr unsigned char kBarra = '\\';

// Tab, LF, FF, space, and CR, which HTML reads as LF.
bool Espacio(unsigned char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == ' ' || c == '\r';
}

bool Letra(unsigned char c) {
  // Setting bit 0x20 folds the two cases together, and the unsigned cast turns whatever lies below
  // "a" into a large number: "@" becomes 0x60, then 255, which is not below 26.
  return static_cast<unsigned char>((c | 0x20) - 'a') < 26;
}

unsigned char Minuscula(unsigned char c) {
  // The range is checked first because the bit alone would change other characters too: "[" would
  // become "{".
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c;
}

// The HTML standard's JavaScript MIME type essences.
bool EsJavaScript(std::string_view tipo) {
  constexpr std::string_view kTipos[] = {
      "application/ecmascript",
      "application/javascript",
      "application/x-ecmascript",
      "application/x-javascript",
      "text/ecmascript",
      "text/javascript",
      "text/javascript1.0",
      "text/javascript1.1",
      "text/javascript1.2",
      "text/javascript1.3",
      "text/javascript1.4",
      "text/javascript1.5",
      "text/jscript",
      "text/livescript",
      "text/x-ecmascript",
      "text/x-javascript",
  };
  for (const std::string_view t : kTipos) {
    if (t == tipo) return true;
  }
  return false;
}

// A JSON MIME type's essence: a page's scripts read such a data block with JSON.parse.
bool EsJson(std::string_view tipo) {
  // A type needs a "/" with something before it. The suffix must also follow something:
  // "application/ld+json" is JSON, "application/+json" is not.
  const std::size_t barra = tipo.find('/');
  if (barra == std::string_view::npos || barra == 0) return false;
  const std::string_view subtipo = tipo.substr(barra + 1);
  constexpr std::string_view kMas = "+json";
  return tipo == "application/json" || tipo == "text/json" ||
         (subtipo.size() > kMas.size() && subtipo.substr(subtipo.size() - kMas.size()) == kMas);
}

// The first unit from p that is a or b, or from 0x80 up; fin if none.
template <typename Unidad>
const Unidad* Hasta(const Unidad* p, const Unidad* fin, unsigned char a, unsigned char b,
                    [[maybe_unused]] NivelSimd simd) {
#if defined(__SSE2__)
  // Only units of one byte go through the vector loop; 16 and 32 bit units take the plain loop
  // below, as do the last bytes, fewer than 16.
  if constexpr (sizeof(Unidad) == 1) {
    if (simd != NivelSimd::Escalar) {
      const __m128i va = _mm_set1_epi8(static_cast<char>(a));
      const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
      for (; fin - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // The mask taken next keeps just the top bit of each byte. A match sets it, and so does a
        // byte from 0x80 up by itself, which is why x is joined in without a comparison.
        const __m128i marcas =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)), x);
        const int m = _mm_movemask_epi8(marcas);
        if (m != 0) return p + __builtin_ctz(static_cast<unsigned>(m));
      }
    }
  }
#endif
  for (; p < fin; ++p) {
    const auto c = static_cast<std::uint32_t>(*p);
    if (c >= 0x80 || c == a || c == b) return p;
  }
  return fin;
}

#if defined(__SSE2__)
// What each of 64 bytes is, one bit a byte, the first byte's lowest.
struct Clases {
  std::uint64_t separa;    // white space, "/" and ">": the end of a name
  std::uint64_t especial;  // those and quotes, "=", "<" and bytes from 0x80 up: none is in a name
  std::uint64_t mayor, dobles, simples, igual, menor, alto;
};

Clases Clasificar(const unsigned char* p) {
  Clases c{};
  for (unsigned k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const auto marcas = [&x](char b) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(b)); };
    // Each group of 16 bytes lands at its own place in the 64 bits, so that bit i speaks of byte
    // p[i].
    const auto bits = [k](__m128i m) {
      return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(m))} << (16 * k);
    };
    // Tab, LF, FF and CR are 9, 10, 12 and 13.
    const __m128i control = _mm_sub_epi8(x, _mm_set1_epi8(9));
    // After subtracting 9, the bytes 9 to 13 are the ones that are at most 4 as unsigned numbers;
    // smaller bytes wrap round to large ones. Byte 11, the vertical tab, is then taken out, as
    // HTML does not count it as white space.
    const __m128i espacio = _mm_or_si128(
        marcas(' '),
        _mm_andnot_si128(marcas(11),
                         _mm_cmpeq_epi8(_mm_min_epu8(control, _mm_set1_epi8(4)), control)));
    const __m128i mayor = marcas('>'), dobles = marcas('"'), simples = marcas('\''),
                  igual = marcas('='), menor = marcas('<');
    const __m128i separa = _mm_or_si128(_mm_or_si128(espacio, marcas('/')), mayor);
    c.separa |= bits(separa);
    c.especial |= bits(_mm_or_si128(_mm_or_si128(separa, _mm_or_si128(dobles, simples)),
                                    _mm_or_si128(_mm_or_si128(igual, menor), x)));
    c.mayor |= bits(mayor);
    c.dobles |= bits(dobles);
    c.simples |= bits(simples);
    c.igual |= bits(igual);
    c.menor |= bits(menor);
    c.alto |= bits(x);
  }
  return c;
}

// Bits of the 16 bytes from p that may end a name (white space, "/", ">", quotes, "=", "<" and
// bytes from 0x80 up) and some that may not: all below "0".
unsigned Especiales(const unsigned char* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Tab, LF, FF and CR are 9, 10, 12 and 13; space, quotes and "/" are all below "0", and "<",
  // "=" and ">" follow the digits.
  const __m128i menores = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8('0' - 1)), x);
  // The same unsigned trick as for white space: "<", "=" and ">" are consecutive, so less "<" they
  // are 0, 1 and 2, and every other byte gives more.
  const __m128i signos =
      _mm_cmpeq_epi8(_mm_min_epu8(_mm_sub_epi8(x, _mm_set1_epi8('<')), _mm_set1_epi8(2)),
                     _mm_sub_epi8(x, _mm_set1_epi8('<')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(menores, signos), x)));
}

// Bits from `desde` up to, not including, `hasta`.
std::uint64_t Tramo(unsigned desde, unsigned hasta) {
  // A shift by 64 is undefined, hence the case for a range that reaches the end; `desde` must be
  // below 64 for the same reason. Tramo(2, 5) is 31 without its two low bits, 0x1C: bits 2, 3 and
  // 4.
  const std::uint64_t bajos = hasta >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << hasta) - 1;
  return bajos & ~((std::uint64_t{1} << desde) - 1);
}

// The position of the lowest bit set. The builtin is undefined for 0, so callers check first that
// some bit is set.
unsigned Primero(std::uint64_t bits) {
  return static_cast<unsigned>(__builtin_ctzll(bits));
}

// A start tag whose name may open raw text or foreign content, in any case: script, style,
// xmp, iframe, noembed, noframes, title, textarea, plaintext, svg, math. With few branches, as
// every tag is looked up and their names come in no order a processor could guess.
bool NombreEspecial(const unsigned char* nombre, unsigned largo) {
  // The length of "plaintext", the longest name. Only its first eight letters are compared, so
  // another name of nine letters that starts like it is also taken as special; that merely sends
  // the tag to the slower reading.
  constexpr unsigned kLargo = 9;
  struct Nombres {
    // By length, the first eight letters of up to two names; all ones where there is none.
    std::uint64_t palabra[kLargo + 1][2];
    std::uint64_t mascara[kLargo + 1];
    Nombres() {
      for (unsigned l = 0; l <= kLargo; ++l) {
        palabra[l][0] = palabra[l][1] = ~std::uint64_t{0};
        // A length below eight keeps only the name's own bytes, the low ones in memory order: for
        // "svg" the mask is 0xFFFFFF. Whatever follows the name in the page is cut off.
        mascara[l] = l >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * l)) - 1;
      }
      for (const char* n : {"xmp", "svg", "math", "style", "title", "script", "iframe", "noembed",
                            "noframes", "textarea", "plaintext"}) {
        const std::size_t l = std::strlen(n);
        std::uint64_t w = 0;
        std::memcpy(&w, n, std::min<std::size_t>(l, 8));
        // The comparison gives 0 while the first place is still all ones and 1 afterwards, so the
        // second name of a length goes to the second place. A third name of the same length would
        // overwrite the second.
        palabra[l][palabra[l][0] != ~std::uint64_t{0}] = w;
      }
    }
  };
  static const Nombres nombres;
  if (largo > kLargo) return false;
  std::uint64_t palabra = 0;
  // Reads eight bytes even for a shorter name, so they must be readable; EtiquetaLlana's window of
  // 64 bytes sees to that.
  std::memcpy(&palabra, nombre, 8);
  // ASCII letters to lowercase; no other byte becomes a lowercase letter.
  palabra = (palabra | 0x2020202020202020) & nombres.mascara[largo];
  return (palabra == nombres.palabra[largo][0]) | (palabra == nombres.palabra[largo][1]);
}

// The length of the tag at t, with 64 bytes from t to look at, when it leaves the tokenizer in
// text and its characters beyond ASCII all lie in quoted attribute values, other than style; 0
// for any other tag.
unsigned EtiquetaLlana(const unsigned char* t) {
  // An end tag's name starts one byte later. What follows must be a letter, else this is text, a
  // comment or a declaration, and the tokenizer has to read it.
  const bool cierre = t[1] == '/';
  const unsigned desde = 1 + cierre;
  if (!Letra(t[desde])) return 0;
  // Most tags are a name alone: "<strong>", "</a>".
  const unsigned rapido = Especiales(t) & ~((1u << desde) - 1);
  // If the first marked byte is ">", nothing before it could end the name, so the tag is whole.
  // Any other byte, even a "-" that belongs to the name, only leads to the full check. For "</a>"
  // the bit is 3 and the length 4.
  if (rapido != 0 && t[__builtin_ctz(rapido)] == '>') {
    const auto largo = static_cast<unsigned>(__builtin_ctz(rapido));
    return !cierre && NombreEspecial(t + desde, largo - desde) ? 0 : largo + 1;
  }
  const Clases c = Clasificar(t);
  const std::uint64_t separa = c.separa & ~Tramo(0, desde);
  // The name does not end within the 64 bytes, so nothing can be told of the tag.
  if (separa == 0) return 0;
  const unsigned finNombre = Primero(separa);
  // A quote, "=", "<" or byte from 0x80 up within the name leaves the tag to the tokenizer.
  if ((c.especial & Tramo(desde, finNombre)) != 0) return 0;
  if (!cierre && NombreEspecial(t + desde, finNombre - desde)) return 0;

  // Attributes: each value quoted right after its "=", which follows a name; the tag ends at the
  // first ">" outside them.
  std::uint64_t comillas = (c.dobles | c.simples) & ~Tramo(0, finNombre);
  std::uint64_t mayores = c.mayor & ~Tramo(0, finNombre);
  std::uint64_t dentro = 0, iguales = 0;
  unsigned final = 0;
  while (true) {
    // The first ">" ends the tag only if no quote opens before it; one inside a value has been
    // removed from `mayores` by the time it is compared.
    if (mayores != 0 && (comillas == 0 || Primero(mayores) < Primero(comillas))) {
      final = Primero(mayores);
      break;
    }
    if (comillas == 0) return 0;
    const unsigned abre = Primero(comillas);
    // The quote must follow "=" directly, and the byte before that must belong to a name. This
    // turns away a quote within an unquoted value, and a space on either side of the "=", cases
    // where the quote might not open a value. Since the name ends before the quote, abre - 2 is
    // not negative.
    if (t[abre - 1] != '=' || ((c.especial >> (abre - 2)) & 1) != 0) return 0;
    const std::uint64_t mismas = (t[abre] == '"' ? c.dobles : c.simples) & ~Tramo(0, abre + 1);
    // The closing quote lies beyond the window. A quote of the other kind does not close the
    // value, so only the same kind is searched.
    if (mismas == 0) return 0;
    const unsigned cierra = Primero(mismas);
    dentro |= Tramo(abre, cierra + 1);
    iguales |= std::uint64_t{1} << (abre - 1);
    // Everything up to the closing quote is done with, including quotes of the other kind and any
    // ">" inside the value, so the next turn starts after it.
    comillas &= ~Tramo(0, cierra + 1);
    mayores &= ~Tramo(0, cierra + 1);
  }
  const std::uint64_t fuera = Tramo(finNombre, final) & ~dentro;
  // Outside the values there may be no "<", no byte from 0x80 up and no "=" but those found before
  // a quote. An unquoted value leaves its "=" unmatched: in <a href=x> the bit is in c.igual and
  // not in `iguales`.
  if (((c.alto | c.menor) & fuera) != 0 || (c.igual & fuera) != iguales) return 0;
  // A style attribute's value takes CSS escapes.
  for (std::uint64_t i = iguales; i != 0; i &= i - 1) {
    const unsigned igual = Primero(i);
    // Five letters must fit between the byte that ends the tag's name and the "=", or the bytes
    // read would take in part of the tag's name.
    if (igual >= finNombre + 6) {
      std::uint64_t nombre = 0;
      std::memcpy(&nombre, t + igual - 5, 5);
      // The five letters as a little-endian number, so "s" is the lowest byte. A longer name that
      // ends in "style", such as "data-style", matches as well and just makes the tokenizer read
      // the tag.
      if ((nombre | 0x2020202020) == 0x656C797473) return 0;  // "style"
    }
  }
  return final + 1;
}
#endif

}  // namespace

// Keeps a name in lowercase up to kLargo characters. A longer one is marked as overflowed rather
// than cut, since its beginning alone might equal a known name.
void Tokenizador::Nombre::Anadir(unsigned char c) {
  if (largo == kLargo) {
    desbordado = true;
    return;
  }
  texto[largo++] = static_cast<char>(Minuscula(c));
}

// Trims the white space around a type and drops what follows ";". White space is only counted
// until another character comes, so " text/javascript " is kept as "text/javascript", while a
// space in the middle stays and prevents a match. A type of nothing but white space is not
// `vacio`, yet its essence is empty.
void Tokenizador::Tipo::Anadir(unsigned char c) {
  vacio = false;
  if (parametros) return;
  if (c == ';') {
    parametros = true;
  } else if (Espacio(c)) {
    if (esencia.largo > 0 && espacios < 0xFF) ++espacios;
  } else {
    for (; espacios > 0; --espacios) esencia.Anadir(' ');
    esencia.Anadir(c);
  }
}

// An overflowed name equals none. Names hold lowercase letters, so the other must be given in
// lowercase.
bool Tokenizador::Nombre::Es(const char* otro) const {
  return !desbordado && std::string_view(texto, largo) == otro;
}

// Assigning a new object gives every field its starting value, whatever fields there are; only the
// SIMD level is carried over.
void Tokenizador::Reiniciar() {
  *this = Tokenizador(simd_);
}

const unsigned char* Tokenizador::LeerAscii(const unsigned char* p, const unsigned char* fin) {
  return Leer(p, fin);
}

const char16_t* Tokenizador::LeerAscii(const char16_t* p, const char16_t* fin) {
  return Leer(p, fin);
}

const char32_t* Tokenizador::LeerAscii(const char32_t* p, const char32_t* fin) {
  return Leer(p, fin);
}

// Reads ASCII units until one from 0x80 up, which it leaves unread, or until the end. The caller
// tells the two apart by comparing the result with `fin`, and must pass the character to LeerOtro
// before it calls again.
template <typename Unidad>
const Unidad* Tokenizador::Leer(const Unidad* p, const Unidad* fin) {
  const Unidad* const inicio = p;
  while (p < fin) {
    // The states where most of a page is spent run to the next unit that may end them; the
    // first characters are looked at one by one for an XML declaration.
    if (xml_ >= kXmlSi) {
      switch (estado_) {
        case Estado::Datos:
        case Estado::Crudo:
          p = Hasta(p, fin, '<', '<', simd_);
          break;
        case Estado::ValorDoble:
          // Hasta passes over units that Paso would have accepted without changing state. A value
          // that is being kept cannot be skipped so, as Paso has to see each of its characters.
          if (clase_ == Clase::Otro) p = Hasta(p, fin, '"', '"', simd_);
          break;
        case Estado::ValorSimple:
          if (clase_ == Clase::Otro) p = Hasta(p, fin, '\'', '\'', simd_);
          break;
        case Estado::Comentario:
          p = Hasta(p, fin, '-', '-', simd_);
          break;
        case Estado::Escapado:
        case Estado::DobleEscapado:
          // A ">" matters here only after two dashes, and the first dash already stops the run and
          // moves to another state.
          p = Hasta(p, fin, '-', '<', simd_);
          break;
        case Estado::ComentarioFalso:
        case Estado::Doctype:
          p = Hasta(p, fin, '>', '>', simd_);
          break;
        case Estado::Cdata:
          p = Hasta(p, fin, ']', ']', simd_);
          break;
        case Estado::Plaintext:
          // Both marks are 0x80, which the search stops at anyway: no ASCII character means
          // anything here.
          p = Hasta(p, fin, 0x80, 0x80, simd_);
          break;
        default:
          break;
      }
    }
    if (p == fin) break;
    const auto c = static_cast<std::uint32_t>(*p);
    if (c >= 0x80) break;
    // Done before Paso and once per character, since Paso may look at the same character several
    // times.
    if (xml_ < kXmlSi) NotarXml(static_cast<unsigned char>(c));
    // Paso gives false when it has changed state without taking the character, which the new state
    // must then read. For "<b" the "b" is first seen as the start of a tag, then added to its
    // name.
    while (!Paso(static_cast<unsigned char>(c))) {
    }
    ++p;
  }
  // Backslashes before the stop, with those that ended the last block when all are.
  const Unidad* b = p;
  while (b > inicio && static_cast<std::uint32_t>(b[-1]) == kBarra) --b;
  // When the whole stretch is backslashes, the run goes on from the last call: one at the end of a
  // block and two at the start of the next make three. An empty stretch leaves the count as it
  // was.
  barras_ = static_cast<std::size_t>(p - b) + (b == inicio ? barras_ : 0);
  return p;
}

// Goes over text and simple tags without stepping through the states, and may stop early or not
// move at all; LeerAscii reads on from the result. Characters beyond ASCII that it passes lie in
// text or in quoted attribute values other than style, so the caller must treat them all as such.
const unsigned char* Tokenizador::SaltarTexto(const unsigned char* p, const unsigned char* fin) {
#if defined(__SSE2__)
  constexpr std::ptrdiff_t kVentana = 64;  // looked at from a tag's "<"
  // The shortcut holds only in text, outside any SVG or MathML scope, where a tag could change the
  // scopes, and once it is settled whether the page has an XML declaration, for which each of the
  // first characters counts.
  if (estado_ != Estado::Datos || nAmbitos_ != 0 || xml_ < kXmlSi || simd_ == NivelSimd::Escalar) {
    return p;
  }
  const unsigned char* const inicio = p;
  const __m128i menor = _mm_set1_epi8('<');
  // A window of 64 bytes at a time, with 64 more after it for a tag that starts within it.
  while (fin - p >= 2 * kVentana) {
    std::uint64_t menores = 0;
    for (unsigned k = 0; k < 4; ++k) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      menores |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, menor)))}
                 << (16 * k);
    }
    unsigned siguiente = kVentana;  // where the next window starts
    while (menores != 0) {
      const unsigned i = Primero(menores);
      const unsigned char c = p[i + 1];
      // One of these after "<" may begin a tag, a comment or a declaration. The byte can be read
      // even for the window's last "<", as 64 more bytes follow.
      if (!Letra(c) && c != '/' && c != '!' && c != '?') {
        menores &= menores - 1;  // a "<" of the text
        continue;
      }
      const unsigned largo = EtiquetaLlana(p + i);
      if (largo == 0) {
        // Stops right at the "<", still in the text state, so that the tokenizer reads this tag
        // from its start.
        p += i;
        goto fin;
      }
      // The tag reaches the end of the window or passes it, so the next window starts just after
      // the tag. With the "<" at 60 and a length of 10, that is at 70.
      if (i + largo >= kVentana) {
        siguiente = i + largo;
        break;
      }
      // Removes each "<" up to the tag's end, so that one inside a quoted value is not taken for
      // another tag.
      menores &= ~Tramo(0, i + largo);
    }
    p += siguiente;
  }
fin:
  // Not within a character: a window may end in one.
  while (p > inicio && p[-1] >= 0x80) --p;
  const unsigned char* r = p;
  while (r > inicio && r[-1] == kBarra) --r;
  // Counted as in Leer, so a run of backslashes may span both functions: LeerAscii, called next,
  // goes on from this number.
  barras_ = static_cast<std::size_t>(p - r) + (r == inicio ? barras_ : 0);
  return p;
#else
  (void)fin;
  return p;
#endif
}

// While undecided, xml_ is the number of characters of "<?xml" matched so far. After all five, the
// next one decides: white space makes it a declaration, while "<?xml-stylesheet" is none. The
// first mismatch settles it for the page.
void Tokenizador::NotarXml(unsigned char c) {
  constexpr std::string_view kDeclaracion = "<?xml";
  if (xml_ < kDeclaracion.size()) {
    xml_ = c == static_cast<unsigned char>(kDeclaracion[xml_]) ? static_cast<std::uint8_t>(xml_ + 1)
                                                               : kXmlNo;
  } else {
    xml_ = Espacio(c) ? kXmlSi : kXmlNo;
  }
}

// Takes the place of Paso for a character beyond ASCII. An odd run of backslashes means that the
// last one escapes this character: three are an escaped backslash and a free one. The parity is
// kept in trasBarra_ before the count is cleared, since the character ends the run.
Contexto Tokenizador::LeerOtro() {
  if (xml_ < kXmlSi) xml_ = kXmlNo;
  trasBarra_ = barras_ % 2 == 1;
  barras_ = 0;
  return Otro();
}

// One step of the state machine for an ASCII character. True means the character is taken; false
// means that only the state has changed and the same character must be given again. Each branch
// that gives false has moved to a state nearer to taking it, so the caller's loop ends.
bool Tokenizador::Paso(unsigned char c) {
  switch (estado_) {
    case Estado::Datos:
      if (c == '<') estado_ = Estado::EtiquetaAbierta;
      return true;

    case Estado::EtiquetaAbierta:
      if (c == '!') {
        estado_ = Estado::Declaracion;
        declaracion_ = 0;
        coincide_ = 0;
      } else if (c == '/') {
        estado_ = Estado::CierreAbierto;
      } else if (Letra(c)) {
        // Clears what the last tag left before the name's first letter is given again and added.
        EmpezarEtiqueta(false);
        estado_ = Estado::NombreEtiqueta;
        return false;
      } else if (c == '?') {
        estado_ = Estado::ComentarioFalso;
        falso_ = Contexto::Instruccion;
      } else {
        estado_ = Estado::Datos;  // a "<" of the text
        return false;
      }
      return true;

    case Estado::CierreAbierto:
      if (Letra(c)) {
        EmpezarEtiqueta(true);
        estado_ = Estado::NombreEtiqueta;
        return false;
      }
      // "</>" is nothing at all: it yields no tag and no text.
      if (c == '>') {
        estado_ = Estado::Datos;
        return true;
      }
      // "</" before anything else, as in "</3", opens a bogus comment up to the next ">".
      estado_ = Estado::ComentarioFalso;
      falso_ = Contexto::Comentario;
      return false;

    case Estado::NombreEtiqueta:
      if (Espacio(c)) {
        TerminarNombre();
        estado_ = Estado::AntesDeAtributo;
      } else if (c == '/') {
        TerminarNombre();
        estado_ = Estado::Autocierre;
      } else if (c == '>') {
        // The name is looked up first, as EmitirEtiqueta decides by elemento_.
        TerminarNombre();
        EmitirEtiqueta();
      } else {
        nombre_.Anadir(c);
      }
      return true;

    case Estado::AntesDeAtributo:
      if (Espacio(c)) return true;
      if (c == '/' || c == '>') {
        estado_ = Estado::TrasNombreAtributo;
        return false;
      }
      EmpezarAtributo();
      estado_ = Estado::NombreAtributo;
      // An "=" where a name should start is the name's first character: in <a =b> the attribute is
      // called "=b". It is added here because the next state would take it for the end of the
      // name.
      if (c == '=') {
        atributo_.Anadir(c);
        return true;
      }
      return false;

    case Estado::NombreAtributo:
      if (Espacio(c) || c == '/' || c == '>') {
        // Sets clase_ before the value is read, so that each of its characters is treated by the
        // right rule.
        TerminarNombreAtributo();
        estado_ = Estado::TrasNombreAtributo;
        return false;
      }
      if (c == '=') {
        TerminarNombreAtributo();
        estado_ = Estado::AntesDeValor;
      } else {
        atributo_.Anadir(c);
      }
      return true;

    case Estado::TrasNombreAtributo:
      if (Espacio(c)) return true;
      if (c == '/') {
        estado_ = Estado::Autocierre;
      } else if (c == '=') {
        estado_ = Estado::AntesDeValor;
      } else if (c == '>') {
        EmitirEtiqueta();
      } else {
        EmpezarAtributo();
        estado_ = Estado::NombreAtributo;
        return false;
      }
      return true;

    case Estado::AntesDeValor:
      if (Espacio(c)) return true;
      if (c == '"') {
        estado_ = Estado::ValorDoble;
      } else if (c == '\'') {
        estado_ = Estado::ValorSimple;
      } else if (c == '>') {
        EmitirEtiqueta();
      } else {
        // The first character belongs to the value, so it is given again and may be kept.
        estado_ = Estado::ValorSinComillas;
        return false;
      }
      return true;

    case Estado::ValorDoble:
    case Estado::ValorSimple:
    case Estado::ValorSinComillas: {
      // An unquoted value is not ended by "/": in <svg width=1/> the value is "1/" and the tag is
      // not self-closing, so EmitirEtiqueta opens a scope for it.
      const bool cierra = estado_ == Estado::ValorDoble    ? c == '"'
                          : estado_ == Estado::ValorSimple ? c == '\''
                                                           : Espacio(c) || c == '>';
      if (!cierra) {
        if (clase_ == Clase::Tipo) {
          tipo_.Anadir(c);
        } else if (clase_ == Clase::Lenguaje) {
          lenguaje_.Anadir(c);
        } else if (clase_ == Clase::Codificacion) {
          codificacion_.Anadir(c);
        }
      } else if (estado_ != Estado::ValorSinComillas) {
        estado_ = Estado::TrasValor;
      } else if (c == '>') {
        EmitirEtiqueta();
      } else {
        estado_ = Estado::AntesDeAtributo;
      }
      return true;
    }

    case Estado::TrasValor:
      if (Espacio(c)) {
        estado_ = Estado::AntesDeAtributo;
      } else if (c == '/') {
        estado_ = Estado::Autocierre;
      } else if (c == '>') {
        EmitirEtiqueta();
      } else {
        // A new attribute may follow a closing quote without white space, as in <a b="1"c="2">.
        estado_ = Estado::AntesDeAtributo;
        return false;
      }
      return true;

    case Estado::Autocierre:
      if (c == '>') {
        autocierre_ = true;
        EmitirEtiqueta();
        return true;
      }
      // A "/" not followed by ">" counts as white space, and the character after it is read as the
      // start of an attribute.
      estado_ = Estado::AntesDeAtributo;
      return false;

    case Estado::Declaracion: {
      // "--", "DOCTYPE" in any case, or "[CDATA[" in foreign content; else a bogus comment,
      // which the characters matched so far belong to.
      if (declaracion_ == 0) {
        // The first character picks the one word that may follow, and the choice holds until the
        // word is complete or fails. "x" stands for no word, so it fails at once.
        declaracion_ = c == '-'                 ? '-'
                       : Minuscula(c) == 'd'    ? 'D'
                       : c == '[' && ConCdata() ? '['
                                                : 'x';
      }
      const std::string_view buscado = declaracion_ == '-'   ? "--"
                                       : declaracion_ == 'D' ? "doctype"
                                       : declaracion_ == '[' ? "[CDATA["
                                                             : "";
      const unsigned char esperado =
          coincide_ < buscado.size() ? static_cast<unsigned char>(buscado[coincide_]) : 0;
      const bool sigue =
          esperado != 0 && (declaracion_ == 'D' ? Minuscula(c) == esperado : c == esperado);
      // The character is given again to the bogus comment because it may be the ">" that ends it,
      // as in "<!>" or "<!->".
      if (!sigue) {
        estado_ = Estado::ComentarioFalso;
        falso_ = Contexto::Comentario;
        return false;
      }
      if (++coincide_ == buscado.size()) {
        estado_ = declaracion_ == '-'   ? Estado::ComentarioInicio
                  : declaracion_ == 'D' ? Estado::Doctype
                                        : Estado::Cdata;
      }
      return true;
    }

    case Estado::ComentarioInicio:
      if (c == '-') {
        estado_ = Estado::ComentarioInicioGuion;
      } else if (c == '>') {
        estado_ = Estado::Datos;  // "<!-->"
      } else {
        estado_ = Estado::Comentario;
        return false;
      }
      return true;

    case Estado::ComentarioInicioGuion:
      if (c == '-') {
        estado_ = Estado::ComentarioFin;
      } else if (c == '>') {
        estado_ = Estado::Datos;  // "<!--->"
      } else {
        estado_ = Estado::Comentario;
        return false;
      }
      return true;

    case Estado::Comentario:
      if (c == '-') estado_ = Estado::ComentarioFinGuion;
      return true;

    case Estado::ComentarioFinGuion:
      if (c == '-') {
        estado_ = Estado::ComentarioFin;
        return true;
      }
      estado_ = Estado::Comentario;
      return false;

    case Estado::ComentarioFin:
      if (c == '>') {
        estado_ = Estado::Datos;
      } else if (c == '!') {
        // Another "-" falls through both tests and keeps the state, so a comment may end in "--->"
        // or with more dashes.
        estado_ = Estado::ComentarioFinExclamacion;
      } else if (c != '-') {
        estado_ = Estado::Comentario;
        return false;
      }
      return true;

    case Estado::ComentarioFinExclamacion:
      if (c == '-') {
        estado_ = Estado::ComentarioFinGuion;
      } else if (c == '>') {
        estado_ = Estado::Datos;  // "--!>"
      } else {
        estado_ = Estado::Comentario;
        return false;
      }
      return true;

    case Estado::ComentarioFalso:
    case Estado::Doctype:
      if (c == '>') estado_ = Estado::Datos;
      return true;

    case Estado::Cdata:
      if (c == ']') estado_ = Estado::CdataCorchete;
      return true;

    case Estado::CdataCorchete:
      if (c == ']') {
        estado_ = Estado::CdataFin;
        return true;
      }
      estado_ = Estado::Cdata;
      return false;

    case Estado::CdataFin:
      if (c == '>') {
        estado_ = Estado::Datos;
      } else if (c != ']') {
        // A further "]" stays here, since the last two of "]]]>" still close the section.
        estado_ = Estado::Cdata;
        return false;
      }
      return true;

    case Estado::Crudo:
      if (c == '<') estado_ = Estado::CrudoMenor;
      return true;

    case Estado::CrudoMenor:
      if (c == '/') {
        estado_ = Estado::CrudoCierreAbierto;
      } else if (c == '!' && fin_ == Elemento::Script) {
        estado_ = Estado::EscapeInicio;
      } else {
        estado_ = Estado::Crudo;
        return false;
      }
      return true;

    case Estado::CrudoCierreAbierto:
    case Estado::EscapadoCierreAbierto:
      if (Letra(c)) {
        // The letter is not taken yet: the comparison with the element's name must start from it.
        coincide_ = 0;
        coincidiendo_ = true;
        estado_ = estado_ == Estado::CrudoCierreAbierto ? Estado::CrudoNombreCierre
                                                        : Estado::EscapadoNombreCierre;
      } else {
        estado_ = estado_ == Estado::CrudoCierreAbierto ? Estado::Crudo : Estado::Escapado;
      }
      return false;

    case Estado::CrudoNombreCierre:
    case Estado::EscapadoNombreCierre: {
      // Only the element's own end tag ends it.
      const std::string_view propio = NombreDe(fin_);
      if (Letra(c)) {
        // Once a letter fails, the match stays failed, though letters are still counted.
        // "</scripts>" fails at the seventh letter, as "script" has six, and the script goes on.
        coincidiendo_ = coincidiendo_ && coincide_ < propio.size() &&
                        Minuscula(c) == static_cast<unsigned char>(propio[coincide_]);
        ++coincide_;
        return true;
      }
      if ((Espacio(c) || c == '/' || c == '>') && coincidiendo_ && coincide_ == propio.size()) {
        EmpezarEtiqueta(true);
        // The letters were compared and never added to nombre_, so the element is set directly
        // instead of being looked up.
        elemento_ = fin_;
        if (c == '>') {
          EmitirEtiqueta();
        } else {
          estado_ = c == '/' ? Estado::Autocierre : Estado::AntesDeAtributo;
        }
        return true;
      }
      estado_ = estado_ == Estado::CrudoNombreCierre ? Estado::Crudo : Estado::Escapado;
      return false;
    }

    case Estado::Plaintext:
      return true;

    case Estado::EscapeInicio:
    case Estado::EscapeInicioGuion:
      if (c == '-') {
        // The two dashes of "<!--" also count as the first two of a closing "-->", so "<!-->" in a
        // script opens the part and closes it at once.
        estado_ = estado_ == Estado::EscapeInicio ? Estado::EscapeInicioGuion
                                                  : Estado::EscapadoGuionGuion;
        return true;
      }
      estado_ = Estado::Crudo;
      return false;

    case Estado::Escapado:
    case Estado::EscapadoGuion:
    case Estado::EscapadoGuionGuion:
    case Estado::DobleEscapado:
    case Estado::DobleEscapadoGuion:
    case Estado::DobleEscapadoGuionGuion: {
      // Relies on the order of Estado: the three states of a double escaped part must come after
      // the three of a single one.
      const bool doble = estado_ >= Estado::DobleEscapado;
      if (c == '-') {
        estado_ = estado_ == Estado::Escapado        ? Estado::EscapadoGuion
                  : estado_ == Estado::DobleEscapado ? Estado::DobleEscapadoGuion
                  : doble                            ? Estado::DobleEscapadoGuionGuion
                                                     : Estado::EscapadoGuionGuion;
      } else if (c == '<') {
        estado_ = doble ? Estado::DobleEscapadoMenor : Estado::EscapadoMenor;
      } else if (c == '>' && (estado_ == Estado::EscapadoGuionGuion ||
                              estado_ == Estado::DobleEscapadoGuionGuion)) {
        // "-->" ends either kind of part and returns to the plain script, even if the inner
        // "<script" was never closed.
        estado_ = Estado::Crudo;
      } else {
        estado_ = doble ? Estado::DobleEscapado : Estado::Escapado;
      }
      return true;
    }

    case Estado::EscapadoMenor:
      coincide_ = 0;
      coincidiendo_ = true;
      if (c == '/') {
        estado_ = Estado::EscapadoCierreAbierto;
        return true;
      }
      // Any letter may begin "script"; the name is checked in the next state, from this same
      // letter.
      estado_ = Letra(c) ? Estado::DobleEscapeInicio : Estado::Escapado;
      return false;

    case Estado::DobleEscapadoMenor:
      if (c == '/') {
        coincide_ = 0;
        coincidiendo_ = true;
        estado_ = Estado::DobleEscapeFin;
        return true;
      }
      // Within a double escaped part only "</" can lead out through a "<", so any other character
      // is content.
      estado_ = Estado::DobleEscapado;
      return false;

    case Estado::DobleEscapeInicio:
    case Estado::DobleEscapeFin: {
      constexpr std::string_view kScript = "script";
      const bool inicio = estado_ == Estado::DobleEscapeInicio;
      if (Letra(c)) {
        coincidiendo_ = coincidiendo_ && coincide_ < kScript.size() &&
                        Minuscula(c) == static_cast<unsigned char>(kScript[coincide_]);
        ++coincide_;
        return true;
      }
      const bool esScript = coincidiendo_ && coincide_ == kScript.size();
      if (Espacio(c) || c == '/' || c == '>') {
        // Both directions in one test: at a start, "script" enters the double part and another
        // name does not; at an end, "script" leaves it and another name does not. So "<script>"
        // after "<!--" must meet its "</script>" before another can end the element.
        estado_ = esScript == inicio ? Estado::DobleEscapado : Estado::Escapado;
        return true;
      }
      estado_ = inicio ? Estado::Escapado : Estado::DobleEscapado;
      return false;
    }
  }
  return true;
}

// Does for a character beyond ASCII what Paso does for the others. Such a character completes no
// mark, so half-read ones fall back to the content they lie in, and the context given is that of
// the new state.
Contexto Tokenizador::Otro() {
  switch (estado_) {
    case Estado::Datos:
      return Contexto::Texto;
    case Estado::EtiquetaAbierta:
      // No tag begins with such a character, so the "<" before it was text.
      estado_ = Estado::Datos;
      return Contexto::Texto;
    case Estado::CierreAbierto:
    case Estado::Declaracion:
      estado_ = Estado::ComentarioFalso;
      falso_ = Contexto::Comentario;
      return falso_;
    case Estado::NombreEtiqueta:
      // No name in the table has such a character. Marking the name as overflowed makes the lookup
      // fail without storing anything.
      nombre_.desbordado = true;
      return Contexto::Etiqueta;
    case Estado::AntesDeAtributo:
    case Estado::TrasNombreAtributo:
    case Estado::TrasValor:
    case Estado::Autocierre:
      EmpezarAtributo();
      estado_ = Estado::NombreAtributo;
      [[fallthrough]];
    case Estado::NombreAtributo:
      atributo_.desbordado = true;
      return Contexto::Etiqueta;
    case Estado::AntesDeValor:
      estado_ = Estado::ValorSinComillas;
      [[fallthrough]];
    case Estado::ValorDoble:
    case Estado::ValorSimple:
    case Estado::ValorSinComillas:
      if (clase_ == Clase::Tipo) {
        tipo_.vacio = false;
        // In the parameters the character does not touch the essence, so what was kept before the
        // ";" still counts.
        tipo_.esencia.desbordado = tipo_.esencia.desbordado || !tipo_.parametros;
      }
      lenguaje_.desbordado = lenguaje_.desbordado || clase_ == Clase::Lenguaje;
      codificacion_.desbordado = codificacion_.desbordado || clase_ == Clase::Codificacion;
      return clase_ == Clase::Estilo ? Contexto::AtributoEstilo : Contexto::Atributo;
    case Estado::ComentarioInicio:
    case Estado::ComentarioInicioGuion:
    case Estado::ComentarioFinGuion:
    case Estado::ComentarioFin:
    case Estado::ComentarioFinExclamacion:
      estado_ = Estado::Comentario;
      return Contexto::Comentario;
    case Estado::Comentario:
      return Contexto::Comentario;
    case Estado::ComentarioFalso:
      return falso_;
    case Estado::Doctype:
      return Contexto::Doctype;
    case Estado::Cdata:
    case Estado::CdataCorchete:
    case Estado::CdataFin:
      estado_ = Estado::Cdata;
      return Contexto::Cdata;
    case Estado::Crudo:
    case Estado::CrudoMenor:
    case Estado::CrudoCierreAbierto:
    case Estado::CrudoNombreCierre:
    case Estado::EscapeInicio:
    case Estado::EscapeInicioGuion:
      // An end tag or a "<!--" cut short by the character was only content of the element.
      estado_ = Estado::Crudo;
      return crudo_;
    case Estado::Plaintext:
      return crudo_;
    case Estado::Escapado:
    case Estado::EscapadoGuion:
    case Estado::EscapadoGuionGuion:
    case Estado::EscapadoMenor:
    case Estado::EscapadoCierreAbierto:
    case Estado::EscapadoNombreCierre:
    case Estado::DobleEscapeInicio:
      estado_ = Estado::Escapado;
      return crudo_;
    case Estado::DobleEscapado:
    case Estado::DobleEscapadoGuion:
    case Estado::DobleEscapadoGuionGuion:
    case Estado::DobleEscapadoMenor:
    case Estado::DobleEscapeFin:
      estado_ = Estado::DobleEscapado;
      return crudo_;
  }
  return Contexto::Texto;
}

void Tokenizador::EmpezarEtiqueta(bool cierre) {
  nombre_.Vaciar();
  elemento_ = Elemento::Otro;
  cierre_ = cierre;
  autocierre_ = false;
  fuente_ = false;
  conTipo_ = conLenguaje_ = conCodificacion_ = false;
}

void Tokenizador::EmpezarAtributo() {
  atributo_.Vaciar();
  clase_ = Clase::Otro;
}

// An overflowed name is not looked up, since what was kept of it could equal a shorter element's
// name.
void Tokenizador::TerminarNombre() {
  elemento_ = nombre_.desbordado ? Elemento::Otro
                                 : BuscarElemento(std::string_view(nombre_.texto, nombre_.largo));
}

// Chooses what the value will be used for. The script and annotation attributes count only on
// their own elements, so elemento_ must be known by now. A repeated one keeps clase_ at Otro, and
// its value does not replace the first.
void Tokenizador::TerminarNombreAtributo() {
  clase_ = Clase::Otro;
  if (atributo_.desbordado) return;
  // Of an attribute given twice, HTML keeps the first.
  const auto primero = [](bool& visto) { return !std::exchange(visto, true); };
  if (atributo_.Es("style")) {
    clase_ = Clase::Estilo;
  } else if (elemento_ == Elemento::Script && atributo_.Es("type")) {
    if (primero(conTipo_)) clase_ = Clase::Tipo, tipo_.Vaciar();
  } else if (elemento_ == Elemento::Script && atributo_.Es("language")) {
    if (primero(conLenguaje_)) clase_ = Clase::Lenguaje, lenguaje_.Vaciar();
  } else if (elemento_ == Elemento::AnnotationXml && atributo_.Es("encoding")) {
    if (primero(conCodificacion_)) clase_ = Clase::Codificacion, codificacion_.Vaciar();
  } else if (elemento_ == Elemento::Font &&
             (atributo_.Es("color") || atributo_.Es("face") || atributo_.Es("size"))) {
    // With one of these three attributes a <font> start tag breaks out of foreign content; without
    // them it stays inside.
    fuente_ = true;
  }
}

// Decides whether a script's content takes script escapes, from the attributes kept while its
// start tag was read. A type attribute, even an empty one, makes the language attribute
// irrelevant.
Contexto Tokenizador::TipoDeGuion() const {
  // The HTML standard's script block's type string.
  if (conTipo_ ? tipo_.vacio : !conLenguaje_ || (lenguaje_.largo == 0 && !lenguaje_.desbordado)) {
    return Contexto::Guion;
  }
  if (!conTipo_) {
    if (lenguaje_.desbordado) return Contexto::Crudo;
    constexpr std::string_view kTexto = "text/";
    char tipo[Nombre::kLargo + kTexto.size()];
    std::memcpy(tipo, kTexto.data(), kTexto.size());
    // The language is read as a subtype of "text": "JavaScript1.2" becomes "text/javascript1.2",
    // which is in the list, and "vbscript" becomes a type that is not. The buffer has room for the
    // longest name kept.
    std::memcpy(tipo + kTexto.size(), lenguaje_.texto, lenguaje_.largo);
    return EsJavaScript({tipo, kTexto.size() + lenguaje_.largo}) ? Contexto::Guion
                                                                 : Contexto::Crudo;
  }
  if (tipo_.esencia.desbordado) return Contexto::Crudo;
  const std::string_view tipo(tipo_.esencia.texto, tipo_.esencia.largo);
  const bool guion =
      EsJavaScript(tipo) || tipo == "module" || tipo == "importmap" || tipo == "speculationrules";
  // A parameter turns a JavaScript type into a data block but leaves JSON what it is:
  // "text/javascript; charset=utf-8" gives Crudo, "application/json; charset=utf-8" gives Guion.
  return (guion && !tipo_.parametros) || EsJson(tipo) ? Contexto::Guion : Contexto::Crudo;
}

// Only the innermost scope counts: HTML inside a foreignObject is not foreign, although an svg
// lies around it.
bool Tokenizador::EnForaneo() const {
  return nAmbitos_ > 0 && ambitos_[nAmbitos_ - 1].foraneo;
}

// An integration point is itself an SVG or MathML element, so "<![CDATA[" still opens a section
// directly in it. Once a start tag has come inside, `vacio` is false and the same characters begin
// a bogus comment.
bool Tokenizador::ConCdata() const {
  return nAmbitos_ > 0 && (ambitos_[nAmbitos_ - 1].foraneo || ambitos_[nAmbitos_ - 1].vacio);
}

// Closes foreign scopes up to the nearest integration point, which stays open, or to the top of
// the page.
void Tokenizador::SalirDeForaneo() {
  while (EnForaneo()) --nAmbitos_;
}

void Tokenizador::AbrirCrudo(Estado estado, Contexto contexto, Elemento elemento) {
  estado_ = estado;
  crudo_ = contexto;
  fin_ = elemento;
}

// Ends a tag: brings the scopes up to date and chooses the state for what follows. ambitos_ is a
// stack of foreign parts (svg, math) and of the integration points within them, where HTML applies
// again. Outside foreign content a start tag may also open raw text.
void Tokenizador::EmitirEtiqueta() {
  estado_ = Estado::Datos;
  const auto entrar = [this](bool foraneo) {
    // Past kAmbitos levels no scope is added, and the tag leaves the innermost one in force.
    if (nAmbitos_ < kAmbitos) ambitos_[nAmbitos_++] = {foraneo, elemento_, 0, !foraneo};
  };
  // Of end tags only </p> and </br> do.
  const bool rompe =
      elemento_ == Elemento::P || elemento_ == Elemento::Br ||
      (!cierre_ && (elemento_ == Elemento::Ruptura || (elemento_ == Elemento::Font && fuente_)));
  if (rompe) SalirDeForaneo();  // and the tag is HTML's
  // Taken only after the foreign scopes are closed, as that changes which one is innermost.
  Ambito* const actual = nAmbitos_ > 0 ? &ambitos_[nAmbitos_ - 1] : nullptr;
  if (EnForaneo()) {
    if (cierre_) {
      // `anidados` counts the elements of the same name open inside the scope. In
      // <svg><svg></svg></svg> the inner tag raises it to 1, the first end tag lowers it to 0, and
      // the second finds 0 and closes the scope.
      if (elemento_ == actual->elemento && actual->anidados-- == 0) --nAmbitos_;
    } else if (!autocierre_) {
      if (elemento_ == actual->elemento) {
        ++actual->anidados;
      } else if (actual->elemento == Elemento::Svg
                     ? elemento_ == Elemento::ForeignObject || elemento_ == Elemento::Desc ||
                           elemento_ == Elemento::Title
                     : elemento_ == Elemento::TextoMathMl ||
                           (elemento_ == Elemento::AnnotationXml && conCodificacion_ &&
                            (codificacion_.Es("text/html") ||
                             codificacion_.Es("application/xhtml+xml")))) {
        entrar(false);
      }
    }
    // No raw text opens in foreign content: a <style> or <title> inside an svg is read as ordinary
    // markup.
    return;
  }

  // HTML content: at the top, or in an integration point.
  if (actual && !cierre_) actual->vacio = false;
  // Raw text's end tags pass here too, so a <title> within an svg's <title> is counted when it
  // opens and again when it closes.
  if (actual && elemento_ == actual->elemento) {
    if (!cierre_) {
      ++actual->anidados;
    } else if (actual->anidados-- == 0) {
      --nAmbitos_;
    }
  }
  if (cierre_) return;
  switch (elemento_) {
    case Elemento::Script:
      AbrirCrudo(Estado::Crudo, TipoDeGuion(), elemento_);
      break;
    case Elemento::Style:
      AbrirCrudo(Estado::Crudo, Contexto::Estilo, elemento_);
      break;
    case Elemento::Xmp:
    case Elemento::Iframe:
    case Elemento::Noembed:
    case Elemento::Noframes:
      AbrirCrudo(Estado::Crudo, Contexto::Crudo, elemento_);
      break;
    case Elemento::Title:
    case Elemento::Textarea:
      AbrirCrudo(Estado::Crudo, Contexto::Rcdata, elemento_);
      break;
    case Elemento::Plaintext:
      AbrirCrudo(Estado::Plaintext, Contexto::Crudo, elemento_);
      break;
    case Elemento::Svg:
    case Elemento::Math:
      // A self-closing svg or math has no content, and no end tag would come to close its scope.
      if (!autocierre_) entrar(true);
      break;
    default:
      break;
  }
}

}  // namespace tildora
