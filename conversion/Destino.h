// Where converted bytes go: the scratch file, standard output, a comparison.
#pragma once

#include <cstddef>

namespace tildora {

class Destino {
 public:
  // Writes all n bytes, or returns false. A destination may go on reading them after it
  // returns, until its next call returns or the converter is destroyed: the converter leaves
  // them alone until then.
  virtual bool Escribir(const char* datos, std::size_t n) = 0;

 protected:
  ~Destino() = default;
};

}  // namespace tildora
