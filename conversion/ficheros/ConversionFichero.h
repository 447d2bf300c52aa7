// One whole file through the converter: detect the encoding, rewind, stream the blocks.
#pragma once

#include <optional>

#include "Alcance.h"
#include "Codificacion.h"
#include "Destino.h"
#include "Ficheros.h"

namespace tildora {

// False on a read or write error, or when the tag depth leaves its range.
bool ConvertirFichero(FicheroLectura& origen, std::optional<Codificacion> codificacion,
                      Destino& salida, Alcance alcance = Alcance::Letras);

}  // namespace tildora
