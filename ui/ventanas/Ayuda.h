// The help window: version, thanks, where to write, the title artwork and what the program does.
#pragma once

#include "Formulario.h"

namespace tildora::ventanas {

// Its controls, in the order of its table.
namespace ayuda {
enum Id : int {
  kVersion,      // Texto(0)
  kFecha,        // Texto(1)
  kFreeware,     // Texto(8)
  kCredito,      // Texto(2)
  kComentarios,  // Texto(3)
  kContacto,     // Texto(4)
  kGracias,      // Texto(5)
  kPregunta,     // Texto(6)
  kDescripcion,  // Texto(7)
  kImagen,
};
}  // namespace ayuda

using FormularioAyuda = capa::FormularioDe<ayuda::Id>;

class Ayuda {
 public:
  explicit Ayuda(capa::Programa& programa);

  void Mostrar() { formulario_.Mostrar(); }
  void Descargar() { formulario_.Descargar(); }
  FormularioAyuda& formulario() { return formulario_; }

 private:
  FormularioAyuda formulario_;
};

}  // namespace tildora::ventanas
