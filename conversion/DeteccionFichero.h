// The encoding of a whole file.
#pragma once

#include <cstdint>
#include <optional>

#include "Codificacion.h"
#include "Ficheros.h"

namespace tildora {

// Reads the file, just opened, as far as needed; a large file is read in parts on several
// threads at once. Nothing on a read error.
std::optional<Codificacion> DetectarCodificacion(FicheroLectura& origen);

// The first `tamano` bytes of the file, cut into `partes` parts that `hilos` threads (the
// caller's among them) take in turn. The same result as reading them in one go.
std::optional<Codificacion> DetectarEnPartes(const FicheroLectura& origen, std::int64_t tamano,
                                             unsigned partes, unsigned hilos);

}  // namespace tildora
