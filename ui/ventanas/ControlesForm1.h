// The controls of the main window, in the order of its table (the tab order).
#pragma once

#include "Formulario.h"

namespace tildora::ventanas {

namespace form1 {
enum Id : int {
  kFicheros,          // frame
  kEtiquetaOrigen,    // Texto(0)
  kExaminar,          // Examinar(0)
  kOrigen,            // Cuadro(0): the source path
  kGuardar,           // GUARDAR
  kBotones,           // frame
  kAyuda,             // Boton(0)
  kSalir,             // Boton(1)
  kCriterio,          // frame
  kEtiquetaCriterio,  // Texto(2)
  kLista0,            // Lista(0) to Lista(2), the criteria lists
  kLista1,
  kLista2,
  kAutor,   // Texto(3)
  kEnlace,  // Texto(4): the homepage link
};
}  // namespace form1

using FormularioForm1 = capa::FormularioDe<form1::Id>;

}  // namespace tildora::ventanas
