#include "NivelSimd.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "Procesador.h"

namespace tildora {
namespace {

constexpr NivelSimd kNiveles[] = {NivelSimd::Escalar, NivelSimd::Sse2, NivelSimd::Avx2};
constexpr std::string_view kNombres[] = {"escalar", "sse2", "avx2"};

NivelSimd Menor(NivelSimd a, NivelSimd b) {
  return static_cast<int>(a) < static_cast<int>(b) ? a : b;
}

// A name we do not know, or a level this processor cannot run, counts as unset: the best level
// runs. A wrong setting must neither stop a conversion nor crash it on an unknown instruction.
NivelSimd Pedido() {
  const char* const valor = std::getenv("TILDORA_SIMD");
  const std::optional<NivelSimd> nivel = valor ? NivelSimdDeNombre(valor) : std::nullopt;
  return nivel ? Menor(*nivel, NivelSimdMaximo()) : NivelSimdMaximo();
}

std::atomic<NivelSimd>& Actual() {
  static std::atomic<NivelSimd> actual{Pedido()};
  return actual;
}

}  // namespace

NivelSimd NivelSimdMaximo() {
#if defined(TILDORA_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return NivelSimd::Avx2;
#endif
#if defined(__SSE2__)
  return NivelSimd::Sse2;
#else
  return NivelSimd::Escalar;
#endif
}

NivelSimd NivelSimdActual() {
  return Actual().load(std::memory_order_relaxed);
}

NivelSimd FijarNivelSimd(NivelSimd nivel) {
  const NivelSimd fijado = Menor(nivel, NivelSimdMaximo());
  Actual().store(fijado, std::memory_order_relaxed);
  return fijado;
}

std::string_view NombreNivelSimd(NivelSimd nivel) {
  return kNombres[static_cast<int>(nivel)];
}

std::optional<NivelSimd> NivelSimdDeNombre(std::string_view nombre) {
  const auto* const i = std::find(std::begin(kNombres), std::end(kNombres), nombre);
  if (i == std::end(kNombres)) return std::nullopt;
  return kNiveles[i - std::begin(kNombres)];
}

}  // namespace tildora
