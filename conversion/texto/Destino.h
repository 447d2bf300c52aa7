// Where converted bytes go: the scratch file, standard output, a comparison.
#pragma once

#include <cstddef>

namespace tildora {

class Destino {
 public:
  // Writes all n bytes, or returns false.
  virtual bool Escribir(const char* datos, std::size_t n) = 0;

 protected:
  ~Destino() = default;
};

}  // namespace tildora
