// libFuzzer entry: any difference between the engine and the model is a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Diferencial.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  const std::string diferencia = tildora::Comparar({reinterpret_cast<const char*>(datos), n});
  if (!diferencia.empty()) {
    std::fprintf(stderr, "%s\n", diferencia.c_str());
    std::abort();
  }
  return 0;
}
