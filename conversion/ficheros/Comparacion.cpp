/*
 * Compares a stream of written blocks with the original as it is read, keeping the unmatched rest
 * of the current block between calls, until Igual settles whether both also end together.
 */
#include "Comparacion.h"

#include <algorithm>
#include <cstring>

namespace tildora {

// False only on a read error; after a difference further writes are accepted unread.
bool Comparacion::Escribir(const char* datos, std::size_t n) {
  while (igual_ && n > 0) {
    if (inicio_ == fin_) {
      const std::ptrdiff_t leido = original_.Leer(bloque_, sizeof bloque_);
      if (leido < 0) {
        error_ = UltimoError();
        return false;
      }
      if (leido == 0) {
        igual_ = false;
        break;
      }
      inicio_ = 0;
      fin_ = static_cast<std::size_t>(leido);
    }
    const std::size_t tramo = std::min(n, fin_ - inicio_);
    igual_ = std::memcmp(datos, bloque_ + inicio_, tramo) == 0;
    datos += tramo;
    n -= tramo;
    inicio_ += tramo;
  }
  return true;
}

std::optional<bool> Comparacion::Igual() {
  // Bytes left in the block mean the original is longer.
  if (!igual_ || inicio_ != fin_) return false;
  const std::ptrdiff_t leido = original_.Leer(bloque_, 1);
  if (leido < 0) {
    error_ = UltimoError();
    return std::nullopt;
  }
  return leido == 0;
}

}  // namespace tildora
