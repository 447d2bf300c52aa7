// How the conversion tells the user, and how a window asks before it: the windows and the
// command-line tool provide it.
#pragma once

#include <string_view>

namespace tildora {

enum class Estilo {
  Error,     // the stop icon and an Aceptar button
  Pregunta,  // the question icon and the buttons Sí and No
};

enum class Respuesta { Aceptar, Si, No };

class CuadroMensaje {
 public:
  // Shows a modal box and returns the button pressed. An empty title means the application's
  // own title.
  virtual Respuesta Mostrar(std::string_view texto, Estilo estilo, std::string_view titulo) = 0;

 protected:
  ~CuadroMensaje() = default;
};

}  // namespace tildora
