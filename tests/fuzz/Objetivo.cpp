// libFuzzer entry: any difference between the engine and the model, at any of the engine's code
// paths this processor runs, is a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Diferencial.h"
#include "NivelSimd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  for (const tildora::NivelSimd nivel :
       {tildora::NivelSimd::Escalar, tildora::NivelSimd::Sse2, tildora::NivelSimd::Avx2}) {
    if (tildora::FijarNivelSimd(nivel) != nivel) break;
    const std::string diferencia = tildora::Comparar({reinterpret_cast<const char*>(datos), n});
    if (!diferencia.empty()) {
      std::fprintf(stderr, "%s: %s\n", tildora::NombreNivelSimd(nivel).data(), diferencia.c_str());
      std::abort();
    }
  }
  return 0;
}
