// How each stretch of a page's characters beyond ASCII is written, found a block at a time
// ahead of the conversion, so that it may run on a thread of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Escapes.h"
#include "Tokenizador.h"

namespace tildora {

// From byte `desde` of a block on, the characters beyond ASCII are written so.
struct Marca {
  std::uint32_t desde;
  Forma escritura;
};

// The tokenizer over the bytes of a charset whose characters beyond ASCII are all bytes from
// 0x80 up (UTF-8, the single-byte ones).
class Marcador {
 public:
  explicit Marcador(bool utf8, NivelSimd simd = NivelSimdActual());

  // Marks the bytes of `bloque`, the page's next, into `marcas`, which it empties first; the
  // first mark is at 0. A mark follows a byte below 0x80, so a block has fewer marks than half
  // its bytes, and a page of text a handful.
  void Marcar(std::string_view bloque, std::vector<Marca>& marcas);

  // The page starts with an XML declaration (after a byte order mark).
  bool Xml() const { return tokenizador_.Xml(); }

  void Reiniciar();

 private:
  const bool utf8_;
  Tokenizador tokenizador_;
  std::size_t bom_ = 0;               // bytes of the page's start that matched the byte order mark
  Forma ultima_ = Forma::Referencia;  // of the last character beyond ASCII
};

}  // namespace tildora
