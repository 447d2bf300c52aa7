#include "Conversor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "ConversorCaracteres.h"
#include "ConversorPagina.h"
#include "Procesador.h"
#include "Referencias.h"
#include "TablaCodificaciones.h"
#include "TablaEntidades.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tildora {
namespace {

constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;
constexpr unsigned char kAbre = '<';
constexpr unsigned char kCierra = '>';
// In UTF-8 every table letter is 0xC3 followed by its Latin-1 code minus 0x40.
constexpr unsigned char kLiderUtf8 = 0xC3;
constexpr unsigned char kDesplazamientoUtf8 = 0x40;

constexpr std::size_t kLongitudReferencia = 8;
constexpr int kNivelMinimo = std::numeric_limits<std::int16_t>::min();
constexpr int kNivelMaximo = std::numeric_limits<std::int16_t>::max();

// Output is written a word of eight bytes at a time.
using Palabra = std::uint64_t;
constexpr std::size_t kPalabra = sizeof(Palabra);
static_assert(kPalabra == kLongitudReferencia, "a reference of the letters is one word");

// What one byte becomes: a word stored whole, of which only the first `longitud` bytes count.
struct Salida {
  Palabra bytes;
  std::uint8_t longitud;
  bool lider;  // outside a tag in UTF-8, the lead byte of the letters
};

// How the byte loop reads: every byte from 0x80 a character of Windows-1252; UTF-8; bytes from
// 0x80 never converted (a multi-byte encoding without the letters, read for them); or every
// byte a character of another single-byte encoding, through its own tables. The first two take
// the built-in tables, whose place the compiler knows.
constexpr int kViaBytes = 0;
constexpr int kViaUtf8 = 1;
constexpr int kViaAscii = 2;
constexpr int kViaPropias = 3;

struct Tablas {
  // Windows-1252's and UTF-8's letters, with CR LF line ends or keeping them, outside a tag and
  // inside one.
  Salida salida[2][2][2][256] = {};
  // The reference of a UTF-8 letter by its second byte; longitud 0 when there is none.
  Salida segundo[256] = {};
};

Palabra Bytes(std::string_view texto) {
  Palabra w = 0;
  std::memcpy(&w, texto.data(), std::min(texto.size(), kPalabra));
  return w;
}

const Tablas& ObtenerTablas() {
  static const Tablas tablas = [] {
    Tablas t;
    for (int utf8 = 0; utf8 < 2; ++utf8) {
      for (int fines = 0; fines < 2; ++fines) {
        for (int dentro = 0; dentro < 2; ++dentro) {
          for (int c = 0; c < 256; ++c) {
            const char byte = static_cast<char>(c);
            // A CR is written with its LF; an LF right after it is then left out.
            const std::string_view texto = c == kCR && !fines ? "\r\n" : std::string_view(&byte, 1);
            const bool lider = utf8 && !dentro && c == kLiderUtf8;
            t.salida[utf8][fines][dentro][c] = {Bytes(texto),
                                                static_cast<std::uint8_t>(texto.size()), lider};
          }
        }
      }
    }
    for (const Entidad& e : TablaEntidades) {
      const Salida referencia = {Bytes(e.referencia), kLongitudReferencia, false};
      t.salida[0][0][0][e.caracter] = referencia;
      t.salida[0][1][0][e.caracter] = referencia;
      t.segundo[e.caracter - kDesplazamientoUtf8] = referencia;
    }
    return t;
  }();
  return tablas;
}

// Bytes converted one at a time in a step, where a window cannot be.
constexpr std::size_t kPasoBytes = 64;

using TablaSalida = Salida[2][256];  // outside a tag and inside one

// Where the converter is in its output and in the tags.
struct Estado {
  char* o;    // next output byte
  int nivel;  // Nivel before the next input byte
  const TablaSalida* tabla;
  bool nulo = false;   // a NUL byte was met (Nulo says it of the windows too)
  bool fines = false;  // line ends stay as they are: a CR is a byte like any other
#if defined(__SSE2__)
  // The least byte at each place of the windows converted: 0 where one held a NUL, which is
  // copied as it is and looked for only once a step.
  __m128i menores = _mm_set1_epi8(-1);
#endif
};

// Whether a NUL byte was met.
bool Nulo(const Estado& e) {
#if defined(__SSE2__)
  return e.nulo || _mm_movemask_epi8(_mm_cmpeq_epi8(e.menores, _mm_setzero_si128())) != 0;
#else
  return e.nulo;
#endif
}

// The tables of a loop's bytes, outside a tag and inside one.
template <int kVia>
const TablaSalida& TablaDe(const Tablas& t, const Estado& e) {
  if constexpr (kVia == kViaBytes || kVia == kViaUtf8) {
    return t.salida[kVia == kViaUtf8][e.fines];
  } else {
    return *e.tabla;
  }
}

// Writes a byte's Salida.
void Escribir(const Salida& s, Estado& e) {
  std::memcpy(e.o, &s.bytes, kPalabra);
  e.o += s.longitud;
}

// Converts up to `cuantos` bytes from p, one at a time; `fin` ends the block, so the bytes after
// a CR or a UTF-8 lead may be looked at up to there. Returns where it stopped: past those bytes
// when the LF of a CR LF or the rest of a character lay beyond them, before their end when Nivel
// would leave the 16-bit range, and at `fin` leaving the start of a UTF-8 character that ends
// the block unwritten, in `pendiente`.
template <int kVia, typename Pendiente>
const unsigned char* ConvertirBytes(const unsigned char* p, std::size_t cuantos,
                                    const unsigned char* fin, Estado& e, Pendiente& pendiente) {
  constexpr bool kUtf8 = kVia == kViaUtf8;
  const Tablas& t = ObtenerTablas();
  const unsigned char* const hasta = p + cuantos;
  while (p < hasta) {
    const unsigned char c = *p;
    const int nivel = e.nivel + (c == kAbre) - (c == kCierra);
    if (nivel < kNivelMinimo || nivel > kNivelMaximo) return p;
    e.nivel = nivel;
    const Salida& s = TablaDe<kVia>(t, e)[nivel > 0][c];
    e.nulo = e.nulo || c == 0;
    ++p;
    if (kUtf8 && s.lider) {
      if (p == fin) {
        pendiente.bytes[0] = kLiderUtf8;
        pendiente.n = 1;
        return p;
      }
      const Salida& letra = t.segundo[*p];
      if (letra.longitud != 0) {
        std::memcpy(e.o, &letra.bytes, kPalabra);
        e.o += kLongitudReferencia;
        ++p;
        continue;
      }
    }
    Escribir(s, e);
    if (!e.fines && c == kCR && p < fin && *p == kLF) ++p;  // written with the CR
  }
  return p;
}

#if defined(__SSE2__)
// The text is looked at 64 bytes at a time, four vectors of 16. A window whose bytes are all
// plain (no lone CR, and nothing from 0x80 up in Windows-1252 or no UTF-8 lead: 0xC3 for the
// letters, 0xC0 up for the whole page) is copied whole and only counts its "<" and ">".
// Otherwise each such byte is converted through the tables, knowing from a running count of the
// tags in the window whether it lies inside one.
constexpr std::size_t kVentana = 64;
using Marcas = std::uint64_t;  // one bit per byte of a window, the first byte's lowest

// Sum of 16 signed bytes, each in -4..4.
int Sumar(__m128i x) {
  const __m128i s = _mm_sad_epu8(_mm_xor_si128(x, _mm_set1_epi8(-128)), _mm_setzero_si128());
  return _mm_cvtsi128_si32(s) + _mm_extract_epi16(s, 4) - 16 * 128;
}

#if defined(TILDORA_AVX2)
// Most windows of most pages are plain. Where the processor has AVX2, runs of them are looked at
// 32 bytes a vector, more cheaply than by the window converter, and their tags counted once.
// Windows in a run at most: each byte of the count moves by 2 at most a window, so it stays
// within a signed byte.
constexpr std::size_t kRacha = 32;
static_assert(2 * kRacha <= 127, "the count of a run fits a signed byte");

TILDORA_CON_AVX2 __m256i Igual(__m256i x, unsigned char c) {
  return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(c)));
}

// What a window holds that is not copied as it is: bytes from 0x80 up, or UTF-8 lead bytes.
template <int kVia>
TILDORA_CON_AVX2 __m256i Altos(__m256i x) {
  if (kVia == kViaAscii) return _mm256_setzero_si256();
  if (kVia != kViaUtf8) return x;
  return Igual(x, kLiderUtf8);
}

// +1 at "<", -1 at ">".
TILDORA_CON_AVX2 __m256i Cambio(__m256i x) {
  return _mm256_sub_epi8(Igual(x, kCierra), Igual(x, kAbre));
}

// What a run did: the windows it copied and how they move Nivel.
struct Copiadas {
  std::size_t ventanas;
  int cambio;
  bool nulo;  // a NUL byte among them, copied as it is
};

// Copies up to `cuantas` windows from v to o while they hold no CR at all and nothing to
// convert. Returns by value, so that the caller's state stays in registers.
template <int kVia>
TILDORA_CON_AVX2 Copiadas CopiarLlanas(const unsigned char* v, std::size_t cuantas, char* o) {
  __m256i cuenta = _mm256_setzero_si256();
  __m256i menores = _mm256_set1_epi8(-1);  // a 0 where some window has a NUL
  std::size_t i = 0;
  for (; i < cuantas; ++i, v += kVentana, o += kVentana) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 32));
    const __m256i altos = _mm256_or_si256(Altos<kVia>(a), Altos<kVia>(b));
    if (_mm256_movemask_epi8(
            _mm256_or_si256(altos, _mm256_or_si256(Igual(a, kCR), Igual(b, kCR)))) != 0) {
      break;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32), b);
    cuenta = _mm256_add_epi8(cuenta, _mm256_add_epi8(Cambio(a), Cambio(b)));
    // Out of the test that ends the run, which it would slow.
    menores = _mm256_min_epu8(menores, _mm256_min_epu8(a, b));
  }
  if (i == 0) return {0, 0, false};  // often, after a plain window in a page dense with letters
  const __m256i s =
      _mm256_sad_epu8(_mm256_xor_si256(cuenta, _mm256_set1_epi8(-128)), _mm256_setzero_si256());
  const __m128i t = _mm_add_epi64(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
  return {i, _mm_cvtsi128_si32(t) + _mm_extract_epi16(t, 4) - 32 * 128,
          _mm256_movemask_epi8(Igual(menores, 0)) != 0};
}

// How many windows from v a run may take: each with a window more after it in the block, and
// Nivel not leaving its range.
std::size_t Racha(const unsigned char* v, const unsigned char* fin, int nivel) {
  const auto margen =
      static_cast<std::size_t>(std::min(nivel - kNivelMinimo, kNivelMaximo - nivel));
  return std::min({kRacha, static_cast<std::size_t>(fin - v) / kVentana - 1, margen / kVentana});
}
#endif

// Converts the window at v, which has a window more after it in the block (which ends at fin);
// Nivel must be at least a window away from the ends of its range. Returns where the next
// window starts.
template <int kVia, bool kAvx2>
const unsigned char* ConvertirVentana(const unsigned char* v, const unsigned char* fin, Estado& e) {
  constexpr bool kUtf8 = kVia == kViaUtf8;
  __m128i b[4], cambio[4], convertir[4];
  __m128i alguno = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k) {
    const unsigned char* const w = v + 16 * k;
    b[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
    // +1 at "<", -1 at ">".
    cambio[k] = _mm_sub_epi8(_mm_cmpeq_epi8(b[k], _mm_set1_epi8(kCierra)),
                             _mm_cmpeq_epi8(b[k], _mm_set1_epi8(kAbre)));
    // A CR followed by its LF is copied as it is; a lone one gets its LF.
    const __m128i lfDespues = _mm_cmpeq_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 1)), _mm_set1_epi8(kLF));
    const __m128i crSolo =
        e.fines ? _mm_setzero_si128()
                : _mm_andnot_si128(lfDespues, _mm_cmpeq_epi8(b[k], _mm_set1_epi8(kCR)));
    const __m128i alto = kVia == kViaAscii ? _mm_setzero_si128()
                         : !kUtf8
                             ? b[k]
                             : _mm_cmpeq_epi8(b[k], _mm_set1_epi8(static_cast<char>(kLiderUtf8)));
    convertir[k] = _mm_or_si128(crSolo, alto);
    alguno = _mm_or_si128(alguno, convertir[k]);
  }
  e.menores =
      _mm_min_epu8(e.menores, _mm_min_epu8(_mm_min_epu8(b[0], b[1]), _mm_min_epu8(b[2], b[3])));
  if (_mm_movemask_epi8(alguno) == 0) {
    for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(e.o + 16 * k), b[k]);
    e.o += kVentana;
    e.nivel +=
        Sumar(_mm_add_epi8(_mm_add_epi8(cambio[0], cambio[1]), _mm_add_epi8(cambio[2], cambio[3])));
#if defined(TILDORA_AVX2)
    // The windows after a plain one are often plain too; a run writes at most kRacha windows,
    // which the room kept holds.
    if constexpr (kAvx2) {
      const Copiadas c = CopiarLlanas<kVia>(v + kVentana, Racha(v + kVentana, fin, e.nivel), e.o);
      e.o += c.ventanas * kVentana;
      e.nivel += c.cambio;
      e.nulo = e.nulo || c.nulo;
      return v + (1 + c.ventanas) * kVentana;
    }
#else
    static_assert(!kAvx2, "AVX2 code is not built here");
    (void)fin;
#endif
    return v + kVentana;
  }

  // Which of those bytes lie outside a tag: Nivel at each byte is the window's starting Nivel
  // plus the running count, taken with saturation since only its sign matters.
  Marcas marcas = 0, fuera = 0;
  int nivel = e.nivel;
  for (unsigned k = 0; k < 4; ++k) {
    const unsigned desplazamiento = 16 * k;
    marcas |= Marcas{static_cast<unsigned>(_mm_movemask_epi8(convertir[k]))} << desplazamiento;
    __m128i suma = cambio[k];
    suma = _mm_add_epi8(suma, _mm_slli_si128(suma, 1));
    suma = _mm_add_epi8(suma, _mm_slli_si128(suma, 2));
    suma = _mm_add_epi8(suma, _mm_slli_si128(suma, 4));
    suma = _mm_add_epi8(suma, _mm_slli_si128(suma, 8));
    const __m128i aqui =
        _mm_adds_epi8(suma, _mm_set1_epi8(static_cast<char>(std::clamp(nivel, -127, 127))));
    fuera |=
        Marcas{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(1), aqui)))}
        << desplazamiento;
    nivel += static_cast<signed char>(_mm_extract_epi16(suma, 7) >> 8);
  }

  const Tablas& t = ObtenerTablas();
  const unsigned char* q = v;  // next byte to write
  while (marcas != 0) {
    const auto i = static_cast<unsigned>(__builtin_ctzll(marcas));
    marcas &= marcas - 1;
    const unsigned char* r = v + i;
    std::memcpy(e.o, q, kVentana);  // the plain bytes before r, and some after
    e.o += r - q;
    const unsigned char c = *r;
    const Salida& s = TablaDe<kVia>(t, e)[((fuera >> i) & 1) == 0][c];
    if (kUtf8) {
      const Salida& letra = t.segundo[r[1]];
      const bool esLetra = s.lider && letra.longitud != 0;
      const Palabra bytes = esLetra ? letra.bytes : s.bytes;
      std::memcpy(e.o, &bytes, kPalabra);
      e.o += esLetra ? kLongitudReferencia : s.longitud;
      q = r + 1 + esLetra;
    } else {
      Escribir(s, e);
      q = r + 1;
    }
  }
  e.nivel = nivel;
  const unsigned char* const finVentana = v + kVentana;
  if (q < finVentana) {
    std::memcpy(e.o, q, kVentana);
    e.o += finVentana - q;
    q = finVentana;
  }
  return q;
}
#endif

}  // namespace

struct Conversor::TablasPropias {
  TablaSalida salida;
};

namespace {

bool TieneLetras(Codificacion codificacion) {
  return std::any_of(kLetrasMultibyte.begin(), kLetrasMultibyte.end(),
                     [&](const LetraMultibyte& l) { return l.codificacion == codificacion; });
}

// Every byte as it is (CR with its LF); from 0x80, for a single-byte encoding, the reference of
// its character when it is one of the letters.
std::unique_ptr<Conversor::TablasPropias> HacerTablas(Codificacion codificacion, bool altos) {
  auto propias = std::make_unique<Conversor::TablasPropias>();
  const TablaSalida& llana = ObtenerTablas().salida[0][0];
  std::memcpy(propias->salida[0], llana[1], sizeof llana[1]);
  std::memcpy(propias->salida[1], llana[1], sizeof llana[1]);
  for (int c = 0x80; altos && c < 0x100; ++c) {
    const std::optional<char32_t> codigo =
        CaracterUnByte(codificacion, static_cast<unsigned char>(c));
    if (!codigo) continue;
    const std::string_view referencia = BuscarEntidad(*codigo);
    if (!referencia.empty()) {
      propias->salida[0][c] = {Bytes(referencia), static_cast<std::uint8_t>(referencia.size()),
                               false};
    }
  }
  return propias;
}

}  // namespace

Conversor::~Conversor() = default;

Conversor::Conversor(Codificacion codificacion, Destino& salida, std::size_t bloqueSalida,
                     Alcance alcance, Descodificador* descodificador)
    : codificacion_(codificacion),
      familia_(FamiliaDe(codificacion)),
      simd_(NivelSimdActual()),
      alcance_(alcance),
      salida_(salida),
      descodificador_(descodificador),
      buffer_(std::max(bloqueSalida, 2 * kHolgura)),
      capacidad_(buffer_.Tamano()) {
  if (alcance == Alcance::Todo && (familia_ == Familia::Utf8 || familia_ == Familia::UnByte)) {
    IniciarPagina();
  } else if (familia_ == Familia::Utf8) {
    via_ = kViaUtf8;
  } else if (familia_ == Familia::UnByte) {
    if (codificacion != Codificacion::Windows1252) {
      propias_ = HacerTablas(codificacion, true);
      via_ = kViaPropias;
      // Without one of the letters (KOI8-R, windows-1251 …) no byte from 0x80 changes: the
      // loop copies them at full speed.
      const TablaSalida& fuera = propias_->salida;
      if (std::none_of(fuera[0] + 0x80, fuera[0] + 0x100,
                       [](const Salida& s) { return s.longitud > 1; })) {
        via_ = kViaAscii;
      }
    }
  } else if (familia_ == Familia::Multibyte && alcance == Alcance::Letras &&
             !TieneLetras(codificacion)) {
    via_ = kViaAscii;
    propias_ = HacerTablas(codificacion, false);
  } else {
    IniciarCaracteres();
  }
  // A step of the loop starts with more than kHolgura bytes of room and stores whole words and
  // vectors, some bytes of which are left for the next store to overwrite. A byte becomes a
  // word at most (a letter's reference is one), and a UTF-8 letter or a CR LF may end a byte
  // past the step.
  constexpr std::size_t kMaximoPorByte = kPalabra;
  constexpr std::size_t kPasado = 1;
  constexpr std::size_t kAlmacen = kPalabra;
  static_assert((kPasoBytes + kPasado) * kMaximoPorByte + kAlmacen <= kHolgura,
                "a step byte by byte");
#if defined(__SSE2__)
  static_assert((kVentana + kPasado) * kMaximoPorByte + kVentana + kAlmacen <= kHolgura,
                "a window of references, then a window copied whole past them");
#endif
#if defined(TILDORA_AVX2)
  static_assert((1 + kRacha) * kVentana <= kHolgura, "a plain window and a run after it");
#endif
  // Emptied, the buffer keeps less than a page, which leaves room for a step and for Emitir.
  static_assert(kPagina <= kHolgura, "a buffer of 2 * kHolgura has room once emptied");
  static_assert(std::max(kLongitudReferencia, kReferenciaMaxima) <= kHolgura,
                "Emitir fits an emptied buffer");
}

void Conversor::ConservarFinesDeLinea() {
  finesDeLinea_ = true;
  // The whole page and the encodings read a character at a time read a CR as the character it
  // is; Windows-1252 and UTF-8 have built-in tables that keep it; the others' own tables write
  // it as it is.
  if (!propias_) return;
  for (auto& tabla : propias_->salida) {
    tabla[kCR] = {Bytes("\r"), 1, false};
  }
}

void Conversor::Reiniciar() {
  nivel_ = 0;
  correcto_ = true;
  trasCR_ = false;
  lineaAbierta_ = false;
  principio_ = true;
  pendiente_ = {};
  fallo_ = Fallo::Ninguno;
  if (caracteres_) IniciarCaracteres();
  if (pagina_) IniciarPagina();
  quedan_ = 0;
  usado_ = 0;
}

bool Conversor::ConvertirLinea(std::string_view linea) {
  if (pagina_) {
    // The line end goes through the tokenizer too: in a tag it is white space.
    const auto* p = reinterpret_cast<const unsigned char*>(linea.data());
    ProcesarPagina(p, p + linea.size());
    SoltarPagina();
    const auto* crlf = reinterpret_cast<const unsigned char*>("\r\n");
    ProcesarPagina(crlf, crlf + 2);
    return correcto_;
  }
  trasCR_ = false;  // an LF inside a line is always an ordinary character
  const auto* p = reinterpret_cast<const unsigned char*>(linea.data());
  Procesar(p, p + linea.size());
  principio_ = false;
  ContarCortado();
  SoltarPendiente();
  if (alcance_ == Alcance::Todo) {
    constexpr char32_t kFin[] = {'\r', '\n'};
    caracteres_->tokenizador.LeerAscii(kFin, kFin + 2);
  }
  EmitirFinDeLinea();
  trasCR_ = false;
  lineaAbierta_ = false;
  return correcto_;
}

bool Conversor::ConvertirBloque(std::string_view bloque) {
  const auto* p = reinterpret_cast<const unsigned char*>(bloque.data());
  Procesar(p, p + bloque.size());
  return correcto_;
}

bool Conversor::Terminar() {
  if (pagina_) {
    SoltarPagina();
    Vaciar(true);
    return correcto_;
  }
  // The whole page ends as it ends; the bytes of a character cut short stay.
  ContarCortado();
  SoltarPendiente();
  // ISO-2022-JP's whole page ends back in ASCII where the page does.
  if (alcance_ == Alcance::Todo && familia_ == Familia::Iso2022Jp &&
      caracteres_->estado == Iso::Ascii) {
    CambiarSalida(Iso::Ascii);
  }
  if (lineaAbierta_ && alcance_ != Alcance::Todo && !finesDeLinea_) EmitirFinDeLinea();
  SoltarImpar();
  lineaAbierta_ = false;
  trasCR_ = false;
  Vaciar(true);
  return correcto_;
}

void Conversor::ContarCortado() {
  // A character cut short stays as it is; a last byte of UTF-16 that makes no unit is none.
  const bool impar = familia_ == Familia::Utf16 && caracteres_ && caracteres_->n == 1;
  if (alcance_ == Alcance::Todo && caracteres_ && caracteres_->n > 0 && !impar) {
    quedan_ += FormaDe(caracteres_->tokenizador.LeerOtro()) != Forma::Igual;
  }
}

void Conversor::SoltarPendiente() {
  Emitir(pendiente_.bytes, pendiente_.n);
  pendiente_ = {};
  SoltarCortado();
}

const unsigned char* Conversor::Completar(const unsigned char* p) {
  pendiente_ = {};
  const Salida& letra = ObtenerTablas().segundo[*p];
  if (nivel_ <= 0 && letra.longitud != 0) {
    Emitir(&letra.bytes, kLongitudReferencia);
    return p + 1;
  }
  Emitir(&kLiderUtf8, 1);
  return p;
}

// Inlined where it is called, so that the AVX2 build of the loop is made for AVX2 throughout.
template <int kVia, NivelSimd kSimd>
__attribute__((always_inline)) inline void Conversor::Procesar(const unsigned char* p,
                                                               const unsigned char* fin) {
  if (p == fin || !correcto_) return;
  principio_ = false;
  if (pendiente_.n > 0 && p < fin) p = Completar(p);
  const unsigned char* const inicio = p;
  const bool lfCortado = trasCR_ && *p == kLF;  // the rest of a CR LF that the last block cut
  if (lfCortado) ++p;                           // already written with the CR

  Estado e{nullptr, nivel_, propias_ ? &propias_->salida : nullptr};
  e.fines = finesDeLinea_;
  while (p < fin && correcto_) {
    if (capacidad_ - usado_ <= kHolgura) {
      Vaciar();
      if (!correcto_) return;
    }
    // A step writes no more than the room kept (see the constructor).
    e.o = Buffer() + usado_;
    const char* const lleno = Buffer() + capacidad_ - kHolgura;
    while (p < fin && e.o < lleno) {
#if defined(__SSE2__)
      // A window reads a window more past its start; Nivel cannot leave its range within it.
      if (kSimd != NivelSimd::Escalar && fin - p >= static_cast<std::ptrdiff_t>(2 * kVentana) &&
          e.nivel >= kNivelMinimo + static_cast<int>(kVentana) &&
          e.nivel <= kNivelMaximo - static_cast<int>(kVentana)) {
        p = ConvertirVentana<kVia, kSimd == NivelSimd::Avx2>(p, fin, e);
        continue;
      }
#endif
      const auto cuantos = std::min(static_cast<std::size_t>(fin - p), kPasoBytes);
      const unsigned char* const hasta = p + cuantos;
      const unsigned char* const siguiente = ConvertirBytes<kVia>(p, cuantos, fin, e, pendiente_);
      if (siguiente < hasta) {
        // A NUL before it says more: the bytes are no text.
        Fallar(Nulo(e) && detenerEnNulo_ ? Fallo::Nulo : Fallo::Nivel);
        nivel_ = static_cast<std::int16_t>(e.nivel);
        return;
      }
      p = siguiente;
    }
    usado_ = static_cast<std::size_t>(e.o - Buffer());
    if (detenerEnNulo_ && Nulo(e)) {
      Fallar(Fallo::Nulo);
      nivel_ = static_cast<std::int16_t>(e.nivel);
      return;
    }
  }
  nivel_ = static_cast<std::int16_t>(e.nivel);
  if (!correcto_) return;
  // Whether a line is open follows from the last bytes: a CR, or the LF of a CR LF, closes it.
  const unsigned char ultimo = fin[-1];
  trasCR_ = ultimo == kCR && !finesDeLinea_;
  lineaAbierta_ = !trasCR_ && !(ultimo == kLF && (fin - 1 > inicio ? fin[-2] == kCR : lfCortado));
}

template <NivelSimd kSimd>
__attribute__((always_inline)) inline void Conversor::ProcesarEn(const unsigned char* p,
                                                                 const unsigned char* fin) {
  switch (via_) {
    case kViaUtf8:
      return Procesar<kViaUtf8, kSimd>(p, fin);
    case kViaAscii:
      return Procesar<kViaAscii, kSimd>(p, fin);
    case kViaPropias:
      return Procesar<kViaPropias, kSimd>(p, fin);
    default:
      return Procesar<kViaBytes, kSimd>(p, fin);
  }
}

void Conversor::Procesar(const unsigned char* p, const unsigned char* fin) {
  if (pagina_) {
    ProcesarPagina(p, fin);
    return;
  }
  if (caracteres_) {
    ProcesarCaracteres(p, fin);
    return;
  }
  // simd_ is never above what this build and this processor run.
#if defined(TILDORA_AVX2)
  if (simd_ == NivelSimd::Avx2) {
    const auto conAvx2 = [&]() TILDORA_CON_AVX2 { ProcesarEn<NivelSimd::Avx2>(p, fin); };
    conAvx2();
    return;
  }
#endif
#if defined(__SSE2__)
  if (simd_ == NivelSimd::Sse2) {
    ProcesarEn<NivelSimd::Sse2>(p, fin);
    return;
  }
#endif
  ProcesarEn<NivelSimd::Escalar>(p, fin);
}

void Conversor::Emitir(const void* datos, std::size_t n) {
  if (!correcto_) return;
  if (n > capacidad_ - usado_) {
    Vaciar();
    if (!correcto_) return;
  }
  std::memcpy(Buffer() + usado_, datos, n);
  usado_ += n;
}

void Conversor::Vaciar(bool todo) {
  const std::size_t n = todo || !correcto_ ? usado_ : usado_ / kPagina * kPagina;
  if (correcto_ && n > 0 && !salida_.Escribir(Buffer(), n)) Fallar(Fallo::Escritura);
  if (n == 0) return;
  usado_ -= n;
  std::memcpy(Buffer(), Buffer() + n, usado_);  // less than the page before it
}

}  // namespace tildora
