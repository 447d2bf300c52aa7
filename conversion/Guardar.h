// The GUARDAR command: converts one HTML file in place.
#pragma once

#include <optional>
#include <string>

#include "Codificacion.h"
#include "CuadroMensaje.h"

namespace tildora {

enum class ResultadoGuardar { Convertido, Cancelado, Fallido };

// How long a conversion waits while another one holds the scratch file.
enum class Turno {
  Breve,    // a few seconds, then the failure is told (the window)
  Esperar,  // as long as the other runs (the command-line tool)
};

// Asks for confirmation through the box, converts through the scratch file and replaces the
// source. Every failure is shown in the box and leaves the source as it was. With no encoding
// given it is detected from the file. A file that the conversion leaves as it is stays
// untouched.
ResultadoGuardar Guardar(const std::string& ruta, CuadroMensaje& cuadro,
                         std::optional<Codificacion> codificacion = std::nullopt,
                         Turno turno = Turno::Breve);

}  // namespace tildora
