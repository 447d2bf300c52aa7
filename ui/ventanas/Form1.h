// The main window: the source row, GUARDAR, the criteria lists, Ayuda, Salir and the link.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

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
  // Origen of the shown window holds this path, as if typed; nothing is converted until GUARDAR.
  void PonerOrigen(std::string_view ruta) { formulario_.PonerTexto(form1::kOrigen, ruta); }
  FormularioForm1& formulario() { return formulario_; }
  Ayuda& ayuda() { return ayuda_; }

 private:
  void Guardar();
  // The file Origen's text names: the path as typed where something is there, else the path
  // its pasted form stands for.
  std::string RutaOrigen(const std::string& texto);

  capa::Programa& programa_;
  const std::chrono::milliseconds esperaTurno_;
  FormularioForm1 formulario_;
  Ayuda ayuda_;
};

}  // namespace tildora::ventanas
