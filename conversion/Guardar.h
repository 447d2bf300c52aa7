// The GUARDAR command: converts one HTML file in place.
#pragma once

#include <optional>
#include <string>

#include "Codificacion.h"
#include "CuadroMensaje.h"

namespace tildora {

enum class ResultadoGuardar { Convertido, Cancelado, Fallido };

// Asks for confirmation through the box, converts through the scratch file and replaces the
// source. Every failure is shown in the box and leaves the source as it was. With no encoding
// given it is detected from the file.
ResultadoGuardar Guardar(const std::string& ruta, CuadroMensaje& cuadro,
                         std::optional<Codificacion> codificacion = std::nullopt);

}  // namespace tildora
