// The conversion's message boxes, shown by the toolkit and owned by a form.
#pragma once

#include <string_view>

#include "CuadroMensaje.h"
#include "Formulario.h"

namespace tildora::capa {

class CuadroMensajeFormulario final : public CuadroMensaje {
 public:
  explicit CuadroMensajeFormulario(Formulario& propietario) : propietario_(propietario) {}

  Respuesta Mostrar(std::string_view texto, Estilo estilo, std::string_view titulo) override {
    Programa& programa = propietario_.programa();
    return programa.plataforma().MostrarMensaje(propietario_.ventana(), texto, estilo,
                                                titulo.empty() ? programa.titulo() : titulo);
  }

 private:
  Formulario& propietario_;
};

}  // namespace tildora::capa
