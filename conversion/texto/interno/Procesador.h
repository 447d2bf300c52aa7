// Instructions beyond what the build may assume, for the code paths of NivelSimd::Avx2.
#pragma once

// x86-64 builds outside Windows (the Windows build is 32-bit and keeps to SSE2) also carry
// functions built for AVX2, marked with TILDORA_CON_AVX2, and call them at NivelSimd::Avx2,
// which NivelSimdMaximo() offers only where the processor has AVX2.
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define TILDORA_AVX2 1
#define TILDORA_CON_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>
#endif
