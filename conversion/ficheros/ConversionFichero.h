// One whole file through the converter: find its encoding, rewind, stream the blocks.
#pragma once

#include <optional>
#include <string>

#include "Alcance.h"
#include "Codificaciones.h"
#include "Destino.h"
#include "Ficheros.h"

namespace tildora {

struct ResultadoConversion {
  enum class Tipo {
    Hecha,
    Fallida,    // a read or write error, or the tag depth left its range
    NoEsTexto,  // a NUL byte outside UTF-16
    Ilegible,   // the page declares an encoding that cannot be read
  } tipo = Tipo::Hecha;
  std::string declarada;  // the label, when Ilegible

  explicit operator bool() const { return tipo == Tipo::Hecha; }
};

// With no encoding given, the page's own: its byte order mark, else what its first bytes
// declare, else what its bytes are (UTF-8 when valid with a character beyond ASCII). A failure
// leaves nothing written but what the destination took before it.
ResultadoConversion ConvertirFichero(FicheroLectura& origen,
                                     std::optional<Codificacion> codificacion, Destino& salida,
                                     Alcance alcance = Alcance::Letras);

// What the user reads of a failed conversion.
std::string MensajeConversion(const ResultadoConversion& resultado);

}  // namespace tildora
