// Edge cases of the conversion, shared by the engine's tests and the model's.
#pragma once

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
};

inline void PrintTo(const CasoConversion& caso, std::ostream* os) {
  *os << caso.nombre;
}

const std::vector<CasoConversion>& CasosConversion();

}  // namespace tildora::prueba
