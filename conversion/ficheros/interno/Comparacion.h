// The converted text compared with the file as it stands, as it comes, without keeping either.
#pragma once

#include <cstddef>
#include <optional>
#include <system_error>

#include "Destino.h"
#include "Ficheros.h"

namespace tildora {

class Comparacion final : public Destino {
 public:
  // `original` open at its start.
  explicit Comparacion(FicheroLectura& original) : original_(original) {}

  // False when the original cannot be read (error() says why).
  bool Escribir(const char* datos, std::size_t n) override;
  // Once the converted text is all written: whether it is the whole file, byte for byte; nothing
  // when the original cannot be read.
  std::optional<bool> Igual();
  const std::error_code& error() const { return error_; }

 private:
  FicheroLectura& original_;
  char bloque_[64 * 1024];
  std::size_t inicio_ = 0, fin_ = 0;
  bool igual_ = true;
  std::error_code error_;
};

}  // namespace tildora
