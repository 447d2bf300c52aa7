// The main window: the source row, GUARDAR, the criteria lists, Ayuda, Salir and the link.
#pragma once

#include <chrono>

#include "Ayuda.h"
#include "ControlesForm1.h"
#include "Lanzador.h"

namespace tildora::ventanas {

// How long GUARDAR waits while another conversion holds the scratch file.
inline constexpr std::chrono::milliseconds kEsperaTurno{5000};

class Form1 {
 public:
  Form1(capa::Programa& programa, capa::Lanzador& lanzador,
        std::chrono::milliseconds esperaTurno = kEsperaTurno);

  void Mostrar() { formulario_.Mostrar(); }
  FormularioForm1& formulario() { return formulario_; }
  Ayuda& ayuda() { return ayuda_; }

 private:
  void Guardar();

  capa::Programa& programa_;
  const std::chrono::milliseconds esperaTurno_;
  FormularioForm1 formulario_;
  Ayuda ayuda_;
};

}  // namespace tildora::ventanas
