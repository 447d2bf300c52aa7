#include "Conversor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Procesador.h"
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
static_assert(kPalabra == kLongitudReferencia, "a reference is one word");

// What one byte becomes: a word stored whole, of which only the first `longitud` bytes count.
struct Salida {
  Palabra bytes;
  std::uint8_t longitud;
  bool lider;  // outside a tag in UTF-8, the lead byte of the table's letters
};

struct Tablas {
  // Per encoding (UTF-8 second), outside a tag and inside one.
  Salida salida[2][2][256] = {};
  // The reference of a UTF-8 letter by its second byte; longitud 0 when there is none.
  Salida segundo[256] = {};
};

Palabra Bytes(std::string_view texto) {
  Palabra w = 0;
  std::memcpy(&w, texto.data(), texto.size());
  return w;
}

const Tablas& ObtenerTablas() {
  static const Tablas tablas = [] {
    Tablas t;
    for (int utf8 = 0; utf8 < 2; ++utf8) {
      for (int dentro = 0; dentro < 2; ++dentro) {
        for (int c = 0; c < 256; ++c) {
          const char byte = static_cast<char>(c);
          // A CR is written with its LF; an LF right after it is then left out.
          const std::string_view texto = c == kCR ? "\r\n" : std::string_view(&byte, 1);
          t.salida[utf8][dentro][c] = {Bytes(texto), static_cast<std::uint8_t>(texto.size()),
                                       utf8 && !dentro && c == kLiderUtf8};
        }
      }
    }
    for (const Entidad& e : TablaEntidades) {
      const Salida referencia = {Bytes(e.referencia), kLongitudReferencia, false};
      t.salida[0][0][e.caracter] = referencia;
      t.segundo[e.caracter - kDesplazamientoUtf8] = referencia;
    }
    return t;
  }();
  return tablas;
}

// Bytes converted one at a time in a step, where a window cannot be.
constexpr std::size_t kPasoBytes = 64;

// Where the converter is in its output and in the tags.
struct Estado {
  char* o;    // next output byte
  int nivel;  // Nivel before the next input byte
};

// Converts up to `cuantos` bytes from p, one at a time; `fin` ends the block, so the byte after
// a CR or a UTF-8 lead may be looked at up to there. Returns where it stopped: past those bytes
// when the LF of a CR LF or a letter's second byte lay beyond them, before their end when Nivel
// would leave the 16-bit range, and at `fin` leaving a UTF-8 lead that ends the block unwritten
// (`pendienteC3`).
template <bool kUtf8>
const unsigned char* ConvertirBytes(const unsigned char* p, std::size_t cuantos,
                                    const unsigned char* fin, Estado& e, bool& pendienteC3) {
  const Tablas& t = ObtenerTablas();
  const unsigned char* const hasta = p + cuantos;
  while (p < hasta) {
    const unsigned char c = *p;
    const int nivel = e.nivel + (c == kAbre) - (c == kCierra);
    if (nivel < kNivelMinimo || nivel > kNivelMaximo) return p;
    e.nivel = nivel;
    const Salida& s = t.salida[kUtf8][nivel > 0][c];
    ++p;
    if (kUtf8 && s.lider) {
      if (p == fin) {
        pendienteC3 = true;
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
    std::memcpy(e.o, &s.bytes, kPalabra);
    e.o += s.longitud;
    if (c == kCR && p < fin && *p == kLF) ++p;  // written with the CR
  }
  return p;
}

#if defined(__SSE2__)
// The text is looked at 64 bytes at a time, four vectors of 16. A window whose bytes are all
// plain (no lone CR, and nothing from 0x80 up in Windows-1252 or no UTF-8 lead 0xC3) is copied
// whole and only counts its "<" and ">". Otherwise each such byte is converted through the
// tables, knowing from a running count of the tags in the window whether it lies inside one.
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

// +1 at "<", -1 at ">".
TILDORA_CON_AVX2 __m256i Cambio(__m256i x) {
  return _mm256_sub_epi8(Igual(x, kCierra), Igual(x, kAbre));
}

// What a run did: the windows it copied and how they move Nivel.
struct Copiadas {
  std::size_t ventanas;
  int cambio;
};

// Copies up to `cuantas` windows from v to o while they hold no CR at all and nothing to
// convert. Returns by value, so that the caller's state stays in registers.
template <bool kUtf8>
TILDORA_CON_AVX2 Copiadas CopiarLlanas(const unsigned char* v, std::size_t cuantas, char* o) {
  __m256i cuenta = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i < cuantas; ++i, v += kVentana, o += kVentana) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 32));
    const __m256i altos =
        kUtf8 ? _mm256_or_si256(Igual(a, kLiderUtf8), Igual(b, kLiderUtf8)) : _mm256_or_si256(a, b);
    if (_mm256_movemask_epi8(
            _mm256_or_si256(altos, _mm256_or_si256(Igual(a, kCR), Igual(b, kCR)))) != 0) {
      break;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32), b);
    cuenta = _mm256_add_epi8(cuenta, _mm256_add_epi8(Cambio(a), Cambio(b)));
  }
  if (i == 0) return {0, 0};  // often, after a plain window in a page dense with letters
  const __m256i s =
      _mm256_sad_epu8(_mm256_xor_si256(cuenta, _mm256_set1_epi8(-128)), _mm256_setzero_si256());
  const __m128i t = _mm_add_epi64(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
  return {i, _mm_cvtsi128_si32(t) + _mm_extract_epi16(t, 4) - 32 * 128};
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
template <bool kUtf8, bool kAvx2>
const unsigned char* ConvertirVentana(const unsigned char* v, const unsigned char* fin, Estado& e) {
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
    const __m128i crSolo = _mm_andnot_si128(lfDespues, _mm_cmpeq_epi8(b[k], _mm_set1_epi8(kCR)));
    const __m128i alto =
        kUtf8 ? _mm_cmpeq_epi8(b[k], _mm_set1_epi8(static_cast<char>(kLiderUtf8))) : b[k];
    convertir[k] = _mm_or_si128(crSolo, alto);
    alguno = _mm_or_si128(alguno, convertir[k]);
  }
  if (_mm_movemask_epi8(alguno) == 0) {
    for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(e.o + 16 * k), b[k]);
    e.o += kVentana;
    e.nivel +=
        Sumar(_mm_add_epi8(_mm_add_epi8(cambio[0], cambio[1]), _mm_add_epi8(cambio[2], cambio[3])));
#if defined(TILDORA_AVX2)
    // The windows after a plain one are often plain too; a run writes at most kRacha windows,
    // which the room kept holds.
    if constexpr (kAvx2) {
      const Copiadas c = CopiarLlanas<kUtf8>(v + kVentana, Racha(v + kVentana, fin, e.nivel), e.o);
      e.o += c.ventanas * kVentana;
      e.nivel += c.cambio;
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
  for (int k = 0; k < 4; ++k) {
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
    const Salida& s = t.salida[kUtf8][((fuera >> i) & 1) == 0][c];
    if (kUtf8) {
      const Salida& letra = t.segundo[r[1]];
      const bool esLetra = s.lider && letra.longitud != 0;
      const Palabra bytes = esLetra ? letra.bytes : s.bytes;
      std::memcpy(e.o, &bytes, kPalabra);
      e.o += esLetra ? kLongitudReferencia : s.longitud;
      q = r + 1 + esLetra;
    } else {
      std::memcpy(e.o, &s.bytes, kPalabra);
      e.o += s.longitud;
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

Conversor::Conversor(Codificacion codificacion, Destino& salida, std::size_t bloqueSalida)
    : codificacion_(codificacion),
      simd_(NivelSimdActual()),
      salida_(salida),
      buffer_(std::max(bloqueSalida, 2 * kHolgura)),
      capacidad_(buffer_.Tamano()) {
  // A step of the loop starts with more than kHolgura bytes of room and stores whole words and
  // vectors, some bytes of which are left for the next store to overwrite. A byte becomes one
  // word at most.
  constexpr std::size_t kMaximoPorByte = kPalabra;
  static_assert(kPasoBytes * kMaximoPorByte + kPalabra <= kHolgura, "a step byte by byte");
#if defined(__SSE2__)
  static_assert(kVentana * kMaximoPorByte + kVentana + kPalabra <= kHolgura,
                "a window of references, then a window copied whole past them");
#endif
#if defined(TILDORA_AVX2)
  static_assert((1 + kRacha) * kVentana <= kHolgura, "a plain window and a run after it");
#endif
  // Emptied, the buffer keeps less than a page, which leaves room for a step and for Emitir.
  static_assert(kPagina <= kHolgura, "a buffer of 2 * kHolgura has room once emptied");
  static_assert(kLongitudReferencia <= kHolgura, "Emitir fits an emptied buffer");
}

void Conversor::Reiniciar() {
  nivel_ = 0;
  correcto_ = true;
  trasCR_ = false;
  lineaAbierta_ = false;
  pendienteC3_ = false;
  usado_ = 0;
}

bool Conversor::ConvertirLinea(std::string_view linea) {
  trasCR_ = false;  // an LF inside a line is always an ordinary character
  const auto* p = reinterpret_cast<const unsigned char*>(linea.data());
  Procesar(p, p + linea.size());
  if (pendienteC3_) {
    pendienteC3_ = false;
    Emitir(&kLiderUtf8, 1);
  }
  Emitir("\r\n", 2);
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
  if (pendienteC3_) {
    pendienteC3_ = false;
    Emitir(&kLiderUtf8, 1);
  }
  if (lineaAbierta_) Emitir("\r\n", 2);
  lineaAbierta_ = false;
  trasCR_ = false;
  Vaciar(true);
  return correcto_;
}

// Inlined where it is called, so that the AVX2 build of the loop is made for AVX2 throughout.
template <bool kUtf8, NivelSimd kSimd>
__attribute__((always_inline)) inline void Conversor::Procesar(const unsigned char* p,
                                                               const unsigned char* fin) {
  if (p == fin || !correcto_) return;
  const Tablas& t = ObtenerTablas();

  if (pendienteC3_) {
    pendienteC3_ = false;
    const Salida& letra = t.segundo[*p];
    if (nivel_ <= 0 && letra.longitud != 0) {
      Emitir(&letra.bytes, kLongitudReferencia);
      ++p;
    } else {
      Emitir(&kLiderUtf8, 1);
    }
  }
  const unsigned char* const inicio = p;
  const bool lfCortado = trasCR_ && *p == kLF;  // the rest of a CR LF that the last block cut
  if (lfCortado) ++p;                           // already written with the CR

  Estado e{nullptr, nivel_};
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
        p = ConvertirVentana<kUtf8, kSimd == NivelSimd::Avx2>(p, fin, e);
        continue;
      }
#endif
      const auto cuantos = std::min(static_cast<std::size_t>(fin - p), kPasoBytes);
      const unsigned char* const hasta = p + cuantos;
      const unsigned char* const siguiente =
          ConvertirBytes<kUtf8>(p, cuantos, fin, e, pendienteC3_);
      if (siguiente < hasta) {
        correcto_ = false;  // Nivel out of range
        nivel_ = static_cast<std::int16_t>(e.nivel);
        return;
      }
      p = siguiente;
    }
    usado_ = static_cast<std::size_t>(e.o - Buffer());
  }
  nivel_ = static_cast<std::int16_t>(e.nivel);
  if (!correcto_) return;
  // Whether a line is open follows from the last bytes: a CR, or the LF of a CR LF, closes it.
  const unsigned char ultimo = fin[-1];
  trasCR_ = ultimo == kCR;
  lineaAbierta_ = !trasCR_ && !(ultimo == kLF && (fin - 1 > inicio ? fin[-2] == kCR : lfCortado));
}

void Conversor::Procesar(const unsigned char* p, const unsigned char* fin) {
  const bool utf8 = codificacion_ == Codificacion::Utf8;
  // simd_ is never above what this build and this processor run.
#if defined(TILDORA_AVX2)
  if (simd_ == NivelSimd::Avx2) {
    const auto conAvx2 = [&]() TILDORA_CON_AVX2 {
      utf8 ? Procesar<true, NivelSimd::Avx2>(p, fin) : Procesar<false, NivelSimd::Avx2>(p, fin);
    };
    conAvx2();
    return;
  }
#endif
#if defined(__SSE2__)
  if (simd_ == NivelSimd::Sse2) {
    utf8 ? Procesar<true, NivelSimd::Sse2>(p, fin) : Procesar<false, NivelSimd::Sse2>(p, fin);
    return;
  }
#endif
  utf8 ? Procesar<true, NivelSimd::Escalar>(p, fin) : Procesar<false, NivelSimd::Escalar>(p, fin);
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
  if (correcto_ && n > 0) correcto_ = salida_.Escribir(Buffer(), n);
  if (n == 0) return;
  usado_ -= n;
  std::memcpy(Buffer(), Buffer() + n, usado_);  // less than the page before it
}

}  // namespace tildora
