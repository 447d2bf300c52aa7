/*
 * Reaches the toolkit through the owning form's program; while that form is not loaded its window
 * is null and the box has no owner.
 */
#include "CuadroMensaje.h"

#include "Formulario.h"

namespace tildora::capa {

Respuesta CuadroMensaje::Mostrar(std::string_view texto, Estilo estilo, std::string_view titulo) {
  Programa& programa = propietario_.programa();
  return programa.plataforma().MostrarMensaje(propietario_.ventana(), texto, estilo,
                                              titulo.empty() ? programa.titulo() : titulo);
}

}  // namespace tildora::capa
