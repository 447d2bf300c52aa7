// Starts a command line as Windows runs it, with a window state, without waiting for it.
#pragma once

#include "Lanzador.h"

namespace tildora::win32 {

class LanzadorWin32 final : public capa::Lanzador {
 public:
  void Lanzar(std::string_view lineaOrden, int estadoVentana) override;
};

}  // namespace tildora::win32
