// The source file browser: Examinar(0) picks the file to convert into Cuadro(0).
#pragma once

#include "Formulario.h"

namespace tildora::ventanas {

void ConectarExaminar(capa::Formulario& form1);

}  // namespace tildora::ventanas
