// Which of the converter's and the encoding check's code paths run: the best the processor has,
// or the one TILDORA_SIMD names.
#pragma once

#include <optional>
#include <string_view>

namespace tildora {

// Each level does what the one before does, many bytes at a time; all give the same results.
enum class NivelSimd { Escalar, Sse2, Avx2 };

// The best level this build has and this processor runs.
NivelSimd NivelSimdMaximo();

// The level of the conversions and checks that start now: TILDORA_SIMD (escalar, sse2, avx2),
// read once; unset, the best.
NivelSimd NivelSimdActual();

// Sets the level for what starts from now on, no higher than the best, and returns the level
// set. For tests, which run the same cases at every level.
NivelSimd FijarNivelSimd(NivelSimd nivel);

// The names TILDORA_SIMD takes.
std::string_view NombreNivelSimd(NivelSimd nivel);
std::optional<NivelSimd> NivelSimdDeNombre(std::string_view nombre);

}  // namespace tildora
