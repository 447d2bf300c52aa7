// Starts the program's command line on Windows: "EXPLORER <address>" opens the address through
// the shell (ShellExecuteW), with the window state, without waiting for it.
#pragma once

#include "Lanzador.h"

namespace tildora::win32 {

class LanzadorWin32 final : public capa::Lanzador {
 public:
  void Lanzar(std::string_view lineaOrden, int estadoVentana) override;
};

}  // namespace tildora::win32
