// Edge cases of the conversion, shared by the engine's tests and the model's.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Alcance.h"
#include "Codificacion.h"

namespace tildora::prueba {

struct CasoConversion {
  const char* nombre;
  Codificacion codificacion;
  std::string entrada;
  std::string salida;
  int nivel;  // Nivel after the whole input
  Alcance alcance = Alcance::Letras;
  // The whole page: characters beyond ASCII left as they are, outside comments.
  std::uint64_t quedan = 0;
};

inline void PrintTo(const CasoConversion& caso, std::ostream* os) {
  *os << caso.nombre;
}

const std::vector<CasoConversion>& CasosConversion();

}  // namespace tildora::prueba
