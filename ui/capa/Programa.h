// The running program: its toolkit, its title and the forms that are loaded.
#pragma once

#include <string_view>
#include <vector>

#include "Plataforma.h"

namespace tildora::capa {

class Formulario;

class Programa {
 public:
  Programa(Plataforma& plataforma, std::string_view titulo)
      : plataforma_(plataforma), titulo_(titulo) {}
  Programa(const Programa&) = delete;
  Programa& operator=(const Programa&) = delete;

  Plataforma& plataforma() { return plataforma_; }
  std::string_view titulo() const { return titulo_; }  // for message boxes without one

  // Ends at once: every form goes without its query-unload, and no more events arrive.
  void Terminar();

 private:
  friend class Formulario;
  void Cargado(Formulario& formulario);
  void Descargado(Formulario& formulario);  // the last one ends the program
  void Olvidar(Formulario& formulario);

  Plataforma& plataforma_;
  std::string_view titulo_;
  std::vector<Formulario*> cargados_;
};

}  // namespace tildora::capa
