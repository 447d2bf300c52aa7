// The homepage link: Texto(4) of the main window turns red while pressed and on release
// opens the author's homepage.
#pragma once

#include "ControlesForm1.h"
#include "Lanzador.h"

namespace tildora::ventanas {

void ConectarEnlace(FormularioForm1& forma, capa::Lanzador& lanzador);

}  // namespace tildora::ventanas
