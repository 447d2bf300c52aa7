// The code points of a multi-byte encoding's characters, from the system's own converter: the
// converter knows their structure, and the system their meaning.
#pragma once

#include <cstddef>
#include <string_view>

namespace tildora {

class Descodificador {
 public:
  virtual ~Descodificador() = default;

  // The code points of `caracteres` whole characters of the encoding, laid end to end in
  // `bytes`, one each into `codigos`. False when the system cannot read them all, one code
  // point each.
  virtual bool Decodificar(std::string_view bytes, std::size_t caracteres, char32_t* codigos) = 0;
};

}  // namespace tildora
