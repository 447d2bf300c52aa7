// The homepage link: Texto(4) of the main window turns red while pressed and on release
// opens the author's homepage.
#pragma once

#include "Formulario.h"
#include "Lanzador.h"

namespace tildora::ventanas {

void ConectarEnlace(capa::Formulario& form1, capa::Lanzador& lanzador);

}  // namespace tildora::ventanas
