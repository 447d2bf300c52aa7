/*
 * Checks that level names convert both ways and that a requested level is capped at the
 * processor's maximum.
 */
#include "NivelSimd.h"

#include <gtest/gtest.h>

namespace tildora {
namespace {

constexpr NivelSimd kNiveles[] = {NivelSimd::Escalar, NivelSimd::Sse2, NivelSimd::Avx2};

TEST(NivelSimd, NombresDeIdaYVuelta) {
  for (const NivelSimd nivel : kNiveles) {
    EXPECT_EQ(NivelSimdDeNombre(NombreNivelSimd(nivel)), nivel);
  }
  EXPECT_EQ(NivelSimdDeNombre("sse2"), NivelSimd::Sse2);
  // Names match exactly: case, a trailing space and the empty string all count as unknown.
  for (const char* otro : {"", "AVX2", "avx512", "neon", "sse2 "}) {
    EXPECT_EQ(NivelSimdDeNombre(otro), std::nullopt) << otro;
  }
}

// A level above the processor's gives its best, never an instruction it lacks.
TEST(NivelSimd, FijarNoPasaDelMaximo) {
  // Kept to be put back at the end, as later tests would otherwise run at the last level set here.
  const NivelSimd antes = NivelSimdActual();
  for (const NivelSimd nivel : kNiveles) {
    const NivelSimd fijado = FijarNivelSimd(nivel);
    // The comparison relies on the enumerators' values rising with the level.
    EXPECT_EQ(fijado, static_cast<int>(nivel) <= static_cast<int>(NivelSimdMaximo())
                          ? nivel
                          : NivelSimdMaximo());
    EXPECT_EQ(NivelSimdActual(), fijado);
  }
  FijarNivelSimd(antes);
}

}  // namespace
}  // namespace tildora
