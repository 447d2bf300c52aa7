// The program's resources, named alike by the resource script and the code.
#pragma once

#define TILDORA_ICONO 1
#define TILDORA_CURSOR_MANO 2
#define TILDORA_TITULO 3
