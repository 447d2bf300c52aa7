#include "Codificacion.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Procesador.h"

namespace tildora {
namespace {

constexpr unsigned char kBom[] = {0xEF, 0xBB, 0xBF};

// Skips ASCII up to the first byte from 0x80: long runs a window of 64 bytes at a time, then
// in steps of 16 (SSE2) or 8 bytes.
const unsigned char* SaltarAscii(const unsigned char* p, const unsigned char* fin) {
#if defined(__SSE2__)
  const auto altos = [](const unsigned char* v) {
    return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
  };
  while (fin - p >= 64 && (altos(p) | altos(p + 16) | altos(p + 32) | altos(p + 48)) == 0) p += 64;
  for (; fin - p >= 16; p += 16) {
    if (const int m = altos(p)) return p + __builtin_ctz(static_cast<unsigned>(m));
  }
#else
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
#endif
  while (p < fin && *p < 0x80) ++p;
  return p;
}

// From the start of a character, skips 16 bytes at a time while they hold only ASCII and
// whole two-byte characters (C2..DF, then 80..BF), with at least one: the accented letters of
// most pages. Sets `multibyte` when it skipped one. Stops where anything else begins, for the
// byte-by-byte check.
const unsigned char* SaltarDosBytes(const unsigned char* p, const unsigned char* fin,
                                    bool& multibyte) {
#if defined(__SSE2__)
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
#else
  (void)fin, (void)multibyte;
#endif
  return p;
}

#if defined(TILDORA_AVX2)
// The same two, 32 bytes a vector, leaving the last stretch to them. Before that, the upper
// halves of the vector registers are cleared: SSE code after AVX code is slow until they are.
TILDORA_CON_AVX2 __m256i Cargar(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

TILDORA_CON_AVX2 unsigned Mascara(__m256i x) {
  return static_cast<unsigned>(_mm256_movemask_epi8(x));
}

TILDORA_CON_AVX2 const unsigned char* SaltarAsciiAvx2(const unsigned char* p,
                                                      const unsigned char* fin) {
  while (fin - p >= 64 && Mascara(_mm256_or_si256(Cargar(p), Cargar(p + 32))) == 0) p += 64;
  _mm256_zeroupper();
  return SaltarAscii(p, fin);
}

TILDORA_CON_AVX2 const unsigned char* SaltarDosBytesAvx2(const unsigned char* p,
                                                         const unsigned char* fin,
                                                         bool& multibyte) {
  const __m256i menos64 = _mm256_set1_epi8(-64);
  while (fin - p > 32) {
    const __m256i b = Cargar(p);
    if (Mascara(b) == 0) break;
    const __m256i continuaciones = _mm256_cmpgt_epi8(menos64, b);
    const __m256i lider = _mm256_and_si256(_mm256_cmpgt_epi8(b, _mm256_set1_epi8(-63)),
                                           _mm256_cmpgt_epi8(_mm256_set1_epi8(-32), b));
    const __m256i conocido = _mm256_or_si256(_mm256_cmpgt_epi8(b, _mm256_set1_epi8(-1)),
                                             _mm256_or_si256(lider, continuaciones));
    const unsigned lideres = Mascara(lider);
    const unsigned siguientes = Mascara(_mm256_cmpgt_epi8(menos64, Cargar(p + 1)));
    if (Mascara(conocido) != ~0U || lideres != siguientes || (Mascara(continuaciones) & 1) != 0) {
      break;
    }
    multibyte = multibyte || lideres != 0;
    p += 32 + (lideres >> 31);
  }
  _mm256_zeroupper();
  return SaltarDosBytes(p, fin, multibyte);
}
#endif

// Past ASCII and two-byte characters, to where the byte-by-byte check is needed.
const unsigned char* Saltar(const unsigned char* p, const unsigned char* fin, bool& multibyte) {
#if defined(TILDORA_AVX2)
  if (HayAvx2()) return SaltarDosBytesAvx2(SaltarAsciiAvx2(p, fin), fin, multibyte);
#endif
  return SaltarDosBytes(SaltarAscii(p, fin), fin, multibyte);
}

}  // namespace

void DetectorCodificacion::Alimentar(std::string_view bloque) {
  const auto* p = reinterpret_cast<const unsigned char*>(bloque.data());
  const auto* fin = p + bloque.size();

  // The byte order mark is itself valid UTF-8, so its bytes are validated like any others.
  for (const unsigned char* q = p; bomPosible_ && bomVistos_ < sizeof kBom && q < fin; ++q) {
    if (*q != kBom[bomVistos_]) {
      bomPosible_ = false;
    } else if (++bomVistos_ == sizeof kBom) {
      bom_ = true;
      return;
    }
  }
  if (Decidido()) return;

  while (p < fin) {
    if (faltan_ == 0) {
      p = Saltar(p, fin, multibyte_);
      if (p == fin) break;
      if (*p < 0x80) continue;
      const unsigned char c = *p++;
      multibyte_ = true;
      if (c >= 0xC2 && c <= 0xDF) {
        faltan_ = 1, minimo_ = 0x80, maximo_ = 0xBF;
      } else if (c >= 0xE0 && c <= 0xEF) {
        faltan_ = 2;
        minimo_ = c == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        maximo_ = c == 0xED ? 0x9F : 0xBF;  // no surrogates
      } else if (c >= 0xF0 && c <= 0xF4) {
        faltan_ = 3;
        minimo_ = c == 0xF0 ? 0x90 : 0x80;
        maximo_ = c == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
      } else {
        invalido_ = true;
        return;
      }
    } else {
      const unsigned char c = *p++;
      if (c < minimo_ || c > maximo_) {
        invalido_ = true;
        return;
      }
      --faltan_;
      minimo_ = 0x80, maximo_ = 0xBF;
    }
  }
}

Codificacion DetectorCodificacion::Resultado() const {
  return Elegir(bom_, Valido(), multibyte_);
}

}  // namespace tildora
