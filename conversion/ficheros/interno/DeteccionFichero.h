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

// How the check of a file is shared out: parts, and threads (the caller's among them) that take
// them in turn.
struct Reparto {
  unsigned partes = 1;
  unsigned hilos = 1;
};

// The first `tamano` bytes of the file, checked as shared out. The same result as reading them
// in one go.
std::optional<Codificacion> DetectarEnPartes(const FicheroLectura& origen, std::int64_t tamano,
                                             Reparto reparto);

}  // namespace tildora
