// The help window: version, thanks, where to write, the title artwork and what the program does.
#pragma once

#include "Formulario.h"

namespace tildora::ventanas {

class Ayuda {
 public:
  explicit Ayuda(capa::Programa& programa);

  void Mostrar() { formulario_.Mostrar(); }
  void Descargar() { formulario_.Descargar(); }
  capa::Formulario& formulario() { return formulario_; }

 private:
  capa::Formulario formulario_;
};

}  // namespace tildora::ventanas
