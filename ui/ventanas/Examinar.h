// The source file browser: Examinar(0) picks the file to convert into Cuadro(0).
#pragma once

#include "ControlesForm1.h"

namespace tildora::ventanas {

void ConectarExaminar(FormularioForm1& forma);

}  // namespace tildora::ventanas
