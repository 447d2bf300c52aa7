// The GUARDAR command: converts one HTML file in place.
#pragma once

#include <optional>
#include <string>

#include "Alcance.h"
#include "Codificaciones.h"
#include "CuadroMensaje.h"

namespace tildora {

enum class ResultadoGuardar { Convertido, Fallido };

// How long a conversion waits while another one holds the scratch file.
enum class Turno {
  Breve,    // a few seconds, then the failure is told (the window)
  Esperar,  // as long as the other runs (the command-line tool)
};

// Converts through the scratch file and replaces the source, without asking: a window asks
// for confirmation first. An empty path and every failure are shown in the box, in the error
// style, and leave the source as it was. With no encoding given it is detected from the file.
// A file that the conversion leaves as it is stays untouched.
ResultadoGuardar Guardar(const std::string& ruta, CuadroMensaje& cuadro,
                         std::optional<Codificacion> codificacion = std::nullopt,
                         Turno turno = Turno::Breve, Alcance alcance = Alcance::Letras);

}  // namespace tildora
