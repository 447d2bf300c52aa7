// One whole file through the converter: find its encoding, rewind, stream the blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "Alcance.h"
#include "Codificaciones.h"
#include "Destino.h"
#include "Ficheros.h"
#include "Resultado.h"

namespace tildora {

// With no encoding given, the page's own: its byte order mark, else what its first bytes
// declare, else what its bytes are (UTF-8 when valid with a character beyond ASCII). What failed,
// if anything: TipoFallo::Lectura, Escritura, Nivel, Memoria, NoEsTexto or Ilegible; a failure
// leaves nothing written but what the destination took before it. A failed write carries no
// path or error of its own: the destination that refused it knows them.
// `quedan`: the whole page's characters beyond ASCII left as they are.
std::optional<Fallo> ConvertirFichero(FicheroLectura& origen,
                                      std::optional<Codificacion> codificacion, Destino& salida,
                                      ModoConversion modo = {}, std::uint64_t* quedan = nullptr);

// An XML document by its name: ".xhtml" in any case.
bool NombreXml(std::string_view ruta);

}  // namespace tildora
