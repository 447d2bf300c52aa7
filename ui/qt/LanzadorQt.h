// Starts the program's command line on Linux: "EXPLORER <address>" opens the address with
// xdg-open, the desktop's own handler, started directly, never through a shell, and not waited
// for.
#pragma once

#include "Lanzador.h"

namespace tildora::qt {

class LanzadorQt final : public capa::Lanzador {
 public:
  // The window state has no meaning for xdg-open: the desktop's browser decides.
  void Lanzar(std::string_view lineaOrden, int estadoVentana) override;
};

}  // namespace tildora::qt
