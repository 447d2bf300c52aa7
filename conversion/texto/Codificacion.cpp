#include "Codificacion.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Procesador.h"
#include "Utf8.h"

namespace tildora {
namespace {

// A stretch checked many bytes at a time, up to where the byte-by-byte check is needed.
struct Tramo {
  const unsigned char* hasta;
  bool multibyte = false;  // it held a multi-byte character
  bool valido = true;
};

// Skips ASCII a word of eight bytes at a time, up to the word that holds a byte from 0x80: the
// path of processors without SSE2, and of NivelSimd::Escalar.
const unsigned char* SaltarAsciiEnPalabras(const unsigned char* p, const unsigned char* fin) {
  constexpr std::uint64_t kAltos = 0x8080808080808080ULL;
  const auto palabra = [](const unsigned char* v) {
    std::uint64_t w;
    std::memcpy(&w, v, sizeof w);
    return w;
  };
  while (fin - p >= 32 &&
         ((palabra(p) | palabra(p + 8) | palabra(p + 16) | palabra(p + 24)) & kAltos) == 0) {
    p += 32;
  }
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte is the lowest");
  for (; fin - p >= 8; p += 8) {
    if (const std::uint64_t m = palabra(p) & kAltos) return p + __builtin_ctzll(m) / 8;
  }
  return p;
}

#if defined(__SSE2__)
// The same, a window of 64 bytes at a time, then in steps of 16.
const unsigned char* SaltarAsciiSse2(const unsigned char* p, const unsigned char* fin) {
  const auto altos = [](const unsigned char* v) {
    return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
  };
  while (fin - p >= 64 && (altos(p) | altos(p + 16) | altos(p + 32) | altos(p + 48)) == 0) p += 64;
  for (; fin - p >= 16; p += 16) {
    if (const int m = altos(p)) return p + __builtin_ctz(static_cast<unsigned>(m));
  }
  return p;
}
#endif

// Skips ASCII up to the first byte from 0x80.
const unsigned char* SaltarAscii(const unsigned char* p, const unsigned char* fin,
                                 [[maybe_unused]] NivelSimd nivel) {
#if defined(__SSE2__)
  p = nivel == NivelSimd::Escalar ? SaltarAsciiEnPalabras(p, fin) : SaltarAsciiSse2(p, fin);
#else
  p = SaltarAsciiEnPalabras(p, fin);
#endif
  while (p < fin && *p < 0x80) ++p;
  return p;
}

#if defined(__SSE2__)
// From the start of a character, skips 16 bytes at a time while they hold only ASCII and
// whole two-byte characters (C2..DF, then 80..BF), with at least one: the accented letters of
// most pages. Sets `multibyte` when it skipped one. Stops where anything else begins, for the
// byte-by-byte check.
const unsigned char* SaltarDosBytes(const unsigned char* p, const unsigned char* fin,
                                    bool& multibyte) {
  // As signed bytes, continuations are -128..-65 and the leads -62..-33.
  const auto continuacion = [](__m128i x) { return _mm_cmplt_epi8(x, _mm_set1_epi8(-64)); };
  while (fin - p > 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(b) == 0) break;  // plain ASCII again: skipped faster there
    const __m128i lider =
        _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(-63)), _mm_cmplt_epi8(b, _mm_set1_epi8(-32)));
    const __m128i conocido =
        _mm_or_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(-1)), _mm_or_si128(lider, continuacion(b)));
    const int lideres = _mm_movemask_epi8(lider);
    // Each lead has its continuation right after it, and every continuation has its lead.
    const int siguientes =
        _mm_movemask_epi8(continuacion(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1))));
    if (_mm_movemask_epi8(conocido) != 0xFFFF || lideres != siguientes ||
        (_mm_movemask_epi8(continuacion(b)) & 1) != 0) {
      break;
    }
    multibyte = multibyte || lideres != 0;
    p += 16 + (lideres >> 15);  // past the continuation of a lead in the last byte
  }
  return p;
}
#endif

#if defined(TILDORA_AVX2)
// Validates 64 bytes at a time, any characters, by looking up each byte's high nibble and the
// previous byte's two nibbles in tables of the errors they allow (the method of Keiser and
// Lemire), and checks that the bytes two and three after a three- or four-byte lead are
// continuations. From the start of a character; stops with fewer than 64 bytes left, at the
// start of the last character it took, which may go on past where it stopped.
namespace utf8 {
constexpr unsigned char kCorto = 1 << 0;        // a lead without its continuations
constexpr unsigned char kLargo = 1 << 1;        // a continuation without a lead
constexpr unsigned char kSobrelargo3 = 1 << 2;  // E0 80..9F
constexpr unsigned char kGrande = 1 << 3;       // past U+10FFFF: F4 90..BF, F5..FF
constexpr unsigned char kSurrogado = 1 << 4;    // ED A0..BF
constexpr unsigned char kSobrelargo2 = 1 << 5;  // C0, C1
constexpr unsigned char kGrande1000 = 1 << 6;   // F5..FF 80..8F
constexpr unsigned char kSobrelargo4 = 1 << 6;  // F0 80..8F
constexpr unsigned char kDosSeguidas = 1 << 7;  // a continuation after a continuation
constexpr unsigned char kArrastre = kCorto | kLargo | kDosSeguidas;
constexpr unsigned char kDemas = kArrastre | kGrande | kGrande1000;
constexpr unsigned char kCont = kLargo | kSobrelargo2 | kDosSeguidas;

// By the previous byte's high nibble, its low nibble, and this byte's high nibble.
// clang-format off
constexpr unsigned char kPrimeroAlto[16] = {
    kLargo, kLargo, kLargo, kLargo, kLargo, kLargo, kLargo, kLargo,  // ASCII
    kDosSeguidas, kDosSeguidas, kDosSeguidas, kDosSeguidas,          // continuation
    kCorto | kSobrelargo2, kCorto,                                   // two-byte lead
    kCorto | kSobrelargo3 | kSurrogado,                              // three-byte lead
    kCorto | kGrande | kGrande1000 | kSobrelargo4};                  // four-byte lead
constexpr unsigned char kPrimeroBajo[16] = {
    kArrastre | kSobrelargo3 | kSobrelargo2 | kSobrelargo4, kArrastre | kSobrelargo2,
    kArrastre, kArrastre, kArrastre | kGrande, kDemas, kDemas, kDemas,
    kDemas, kDemas, kDemas, kDemas, kDemas, kDemas | kSurrogado, kDemas, kDemas};
constexpr unsigned char kSegundoAlto[16] = {
    kCorto, kCorto, kCorto, kCorto, kCorto, kCorto, kCorto, kCorto,  // ASCII
    kCont | kSobrelargo3 | kGrande1000 | kSobrelargo4,               // 80..8F
    kCont | kSobrelargo3 | kGrande,                                  // 90..9F
    kCont | kSurrogado | kGrande, kCont | kSurrogado | kGrande,      // A0..BF
    kCorto, kCorto, kCorto, kCorto};                                 // a lead
// clang-format on
}  // namespace utf8

TILDORA_CON_AVX2 __m256i Cargar(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

TILDORA_CON_AVX2 __m256i Tabla(const unsigned char (&tabla)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tabla)));
}

// The vector x moved on by N bytes, the last N of `antes` coming in first.
template <int N>
TILDORA_CON_AVX2 __m256i Previos(__m256i x, __m256i antes) {
  return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(antes, x, 0x21), 16 - N);
}

TILDORA_CON_AVX2 Tramo ValidarAvx2(const unsigned char* p, const unsigned char* fin) {
  const __m256i primeroAlto = Tabla(utf8::kPrimeroAlto);
  const __m256i primeroBajo = Tabla(utf8::kPrimeroBajo);
  const __m256i segundoAlto = Tabla(utf8::kSegundoAlto);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const auto alto = [nibble](__m256i x) TILDORA_CON_AVX2 {
    return _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
  };
  // Above these, the last bytes of a vector start a character that goes on into the next.
  const __m256i ultimos =
      _mm256_setr_epi64x(-1, -1, -1, static_cast<long long>(0xBFDFEFFFFFFFFFFFULL));
  __m256i antes = _mm256_setzero_si256(), errores = antes, pendiente = antes, altos = antes;
  const auto examinar = [&](__m256i x) TILDORA_CON_AVX2 {
    const __m256i previo = Previos<1>(x, antes);
    const __m256i casos = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(primeroAlto, alto(previo)),
                         _mm256_shuffle_epi8(primeroBajo, _mm256_and_si256(previo, nibble))),
        _mm256_shuffle_epi8(segundoAlto, alto(x)));
    // Only E0..FF two back and F0..FF three back reach 0x80 here.
    const __m256i continuaciones = _mm256_and_si256(
        _mm256_or_si256(_mm256_subs_epu8(Previos<2>(x, antes), _mm256_set1_epi8(0xE0 - 0x80)),
                        _mm256_subs_epu8(Previos<3>(x, antes), _mm256_set1_epi8(0xF0 - 0x80))),
        _mm256_set1_epi8(-128));
    errores = _mm256_or_si256(errores, _mm256_xor_si256(continuaciones, casos));
    antes = x;
  };
  for (; fin - p >= 64; p += 64) {
    const __m256i a = Cargar(p), b = Cargar(p + 32);
    const __m256i todos = _mm256_or_si256(a, b);
    if (_mm256_movemask_epi8(todos) == 0) {
      errores = _mm256_or_si256(errores, pendiente);  // a character cut short by ASCII
      pendiente = _mm256_setzero_si256();
      antes = b;
      continue;
    }
    altos = _mm256_or_si256(altos, todos);
    examinar(a);
    examinar(b);
    pendiente = _mm256_subs_epu8(b, ultimos);
  }
  Tramo tramo{p, _mm256_movemask_epi8(altos) != 0, _mm256_testz_si256(errores, errores) != 0};
  _mm256_zeroupper();
  // Back to the start of a character the last vector left unfinished.
  if (p[-1] >= 0xC0) {
    tramo.hasta = p - 1;
  } else if (p[-2] >= 0xE0) {
    tramo.hasta = p - 2;
  } else if (p[-3] >= 0xF0) {
    tramo.hasta = p - 3;
  }
  return tramo;
}
#endif

// From the start of a character, past what can be checked many bytes at a time.
Tramo Saltar(const unsigned char* p, const unsigned char* fin, NivelSimd nivel) {
  Tramo tramo{p};
#if defined(TILDORA_AVX2)
  if (nivel == NivelSimd::Avx2 && fin - p >= 64) {
    tramo = ValidarAvx2(p, fin);
    if (!tramo.valido) return tramo;
  }
#endif
  tramo.hasta = SaltarAscii(tramo.hasta, fin, nivel);
#if defined(__SSE2__)
  if (nivel != NivelSimd::Escalar) tramo.hasta = SaltarDosBytes(tramo.hasta, fin, tramo.multibyte);
#endif
  return tramo;
}

}  // namespace

void DetectorCodificacion::Alimentar(std::string_view bloque) {
  const auto* p = reinterpret_cast<const unsigned char*>(bloque.data());
  const auto* fin = p + bloque.size();
  if (bomPosible_) BuscarBom(p, fin);
  if (!Decidido() && !Validar(p, fin)) invalido_ = true;
}

// The byte order mark is itself valid UTF-8, so its bytes are validated like any others.
void DetectorCodificacion::BuscarBom(const unsigned char* p, const unsigned char* fin) {
  for (; bomPosible_ && bomVistos_ < sizeof kBomUtf8 && p < fin; ++p) {
    if (*p != kBomUtf8[bomVistos_]) {
      bomPosible_ = false;
    } else if (++bomVistos_ == sizeof kBomUtf8) {
      bom_ = true;
    }
  }
}

bool DetectorCodificacion::Validar(const unsigned char* p, const unsigned char* fin) {
  while (p < fin) {
    if (faltan_ != 0) {
      if (!Continuar(*p++)) return false;
      continue;
    }
    const Tramo tramo = Saltar(p, fin, simd_);
    multibyte_ = multibyte_ || tramo.multibyte;
    if (!tramo.valido) return false;
    p = tramo.hasta;
    // Where that stopped: the end, ASCII to skip again, or a character to check byte by byte.
    if (p < fin && *p >= 0x80 && !Empezar(*p++)) return false;
  }
  return true;
}

bool DetectorCodificacion::Empezar(unsigned char lider) {
  const LiderUtf8& l = kLideresUtf8[lider];
  multibyte_ = true;
  faltan_ = l.siguen, minimo_ = l.minimo, maximo_ = l.maximo;
  return faltan_ != 0;
}

bool DetectorCodificacion::Continuar(unsigned char c) {
  if (c < minimo_ || c > maximo_) return false;
  --faltan_;
  minimo_ = 0x80, maximo_ = 0xBF;
  return true;
}

Codificacion DetectorCodificacion::Resultado() const {
  return Elegir(bom_, Valido(), multibyte_);
}

}  // namespace tildora
