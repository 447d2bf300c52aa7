// Message boxes: modal, owned by a form, shown by the toolkit.
#pragma once

#include <string_view>

namespace tildora::capa {

enum class Estilo {
  Error,     // the stop icon and an Aceptar button
  Pregunta,  // the question icon and the buttons Sí and No
};

enum class Respuesta { Aceptar, Si, No };

class Formulario;

class CuadroMensaje {
 public:
  explicit CuadroMensaje(Formulario& propietario) : propietario_(propietario) {}

  // Shows the box over its form and returns the button pressed. An empty title means the
  // program's own.
  Respuesta Mostrar(std::string_view texto, Estilo estilo, std::string_view titulo = {});

 private:
  Formulario& propietario_;
};

}  // namespace tildora::capa
