// The engine as the window and the tool use it: a page converted in place, to standard output,
// or only checked. Paths are UTF-8 on Windows and bytes as typed on POSIX.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "Alcance.h"
#include "Codificacion.h"
#include "Resultado.h"

namespace tildora {

struct Opciones {
  // How to read the page; nothing: found from its bytes.
  std::optional<Codificacion> codificacion;
  Alcance alcance = Alcance::Letras;
  // How long a conversion in place waits while another one holds the scratch file; nothing: as
  // long as the other one runs.
  std::optional<std::chrono::milliseconds> espera;
};

// Converts the page through the scratch file and puts the new text in its place, without asking:
// a window asks first. A page that the conversion leaves as it is stays untouched, and any
// failure leaves it as it was.
Resultado Guardar(const std::string& ruta, const Opciones& opciones = {});

// Writes the converted page to standard output and leaves the page as it is.
Resultado Convertir(const std::string& ruta, const Opciones& opciones = {});

// Changes nothing: says whether the conversion would change the page.
Resultado Comprobar(const std::string& ruta, const Opciones& opciones = {});

}  // namespace tildora
