// What the processor offers beyond what the build may assume, looked at when the program runs.
#pragma once

// x86-64 builds outside Windows (the Windows build is 32-bit and keeps to SSE2) also carry
// functions built for AVX2, marked with TILDORA_CON_AVX2, and call them where HayAvx2().
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define TILDORA_AVX2 1
#define TILDORA_CON_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>

namespace tildora {

inline bool HayAvx2() {
  static const bool hay = __builtin_cpu_supports("avx2");
  return hay;
}

}  // namespace tildora
#endif
