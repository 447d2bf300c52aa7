// Starts a command line without waiting for it; its result is not used.
#pragma once

#include <string_view>

namespace tildora::capa {

inline constexpr int kVentanaMinimizada = 2;  // starts minimized and active

class Lanzador {
 public:
  virtual void Lanzar(std::string_view lineaOrden, int estadoVentana) = 0;

 protected:
  ~Lanzador() = default;
};

}  // namespace tildora::capa
