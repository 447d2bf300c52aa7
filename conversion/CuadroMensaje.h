// How the conversion asks and tells the user; the windows and the command-line tool provide it.
#pragma once

#include <string_view>

namespace tildora {

class CuadroMensaje {
 public:
  // Shows a modal box and returns the button pressed (kRespuestaSi for Yes).
  // An empty title means the application's own title.
  virtual int Mostrar(std::string_view texto, int estilo, std::string_view titulo) = 0;

 protected:
  ~CuadroMensaje() = default;
};

}  // namespace tildora
