// The main of the test programs that run once per code path: the level TILDORA_SIMD asks for
// must be the one the engine runs, or the program skips its tests, saying why, rather than
// passing at another level.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "NivelSimd.h"

namespace {

// What ctest takes for a skipped test (SKIP_RETURN_CODE in this folder's CMakeLists.txt).
constexpr int kOmitido = 77;

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* const valor = std::getenv("TILDORA_SIMD");
  if (valor != nullptr && !GTEST_FLAG_GET(list_tests)) {
    const std::optional<tildora::NivelSimd> nivel = tildora::NivelSimdDeNombre(valor);
    if (!nivel) {
      std::fprintf(stderr, "TILDORA_SIMD=%s names no level\n", valor);
      return EXIT_FAILURE;
    }
    if (tildora::NivelSimdActual() != *nivel) {
      std::printf("TILDORA_SIMD=%s: this processor runs at most %s; tests skipped\n", valor,
                  tildora::NombreNivelSimd(tildora::NivelSimdMaximo()).data());
      return kOmitido;
    }
  }
  return RUN_ALL_TESTS();
}
