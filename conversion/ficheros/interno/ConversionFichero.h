// One whole file through the converter: detect the encoding, rewind, stream the blocks.
#pragma once

#include <optional>

#include "Alcance.h"
#include "Codificacion.h"
#include "Destino.h"
#include "Ficheros.h"
#include "Resultado.h"

namespace tildora {

// What failed, if anything: TipoFallo::Lectura, Escritura, Nivel or Memoria. A failed write
// carries no path or error of its own: the destination that refused it knows them.
std::optional<Fallo> ConvertirFichero(FicheroLectura& origen,
                                      std::optional<Codificacion> codificacion, Destino& salida,
                                      Alcance alcance = Alcance::Letras);

}  // namespace tildora
