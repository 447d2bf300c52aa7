// The system's own converter for the multi-byte encodings: glibc's iconv, or Windows' code
// pages.
#pragma once

#include <memory>

#include "Codificaciones.h"
#include "Descodificador.h"

namespace tildora {

// Nothing when the system cannot read the encoding (or it needs no converter).
std::unique_ptr<Descodificador> DescodificadorDelSistema(Codificacion codificacion);

}  // namespace tildora
