/*
 * Keeps the list of loaded forms; unloading the last one ends the toolkit's event loop.
 */
#include "Programa.h"

#include <algorithm>
#include <utility>

#include "Formulario.h"

namespace tildora::capa {

void Programa::Cargado(Formulario& formulario) {
  cargados_.push_back(&formulario);
}

void Programa::Descargado(Formulario& formulario) {
  Olvidar(formulario);
  if (cargados_.empty()) plataforma_.Terminar();
}

void Programa::Olvidar(Formulario& formulario) {
  cargados_.erase(std::remove(cargados_.begin(), cargados_.end(), &formulario), cargados_.end());
}

void Programa::Terminar() {
  // The member list is emptied before the first window goes, so the loop walks a list of its own.
  for (Formulario* formulario : std::exchange(cargados_, {})) formulario->Quitar();
  plataforma_.Terminar();
}

}  // namespace tildora::capa
