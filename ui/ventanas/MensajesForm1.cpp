/*
 * Turns the engine's failure into the Spanish text of the box. Most kinds have a fixed text from
 * the header; an unsafe folder and an unreadable encoding carry their detail in the Fallo, so
 * those texts are put together here.
 */
#include "MensajesForm1.h"

namespace tildora::ventanas {

std::string MensajeFallo(const Fallo& fallo) {
  // Without a default, a compiler that checks enum switches can point out a new kind that has no
  // text yet.
  switch (fallo.tipo) {
    case TipoFallo::RutaVacia:
      return std::string(kMensajeRutaVacia);
    case TipoFallo::Origen:
      return std::string(kMensajeOrigen);
    case TipoFallo::SinCasa:
      return std::string(kMensajeSinCasa);
    case TipoFallo::CarpetaInsegura:
      return "La carpeta de trabajo de Tildora no es segura: " + fallo.ruta +
             ". El fichero de origen no se ha modificado.";
    case TipoFallo::Destino:
      return std::string(kMensajeDestino);
    case TipoFallo::Turno:
      return std::string(kMensajeTurno);
    case TipoFallo::Reemplazo:
      return std::string(kMensajeReemplazo);
    case TipoFallo::Cambiado:
      return std::string(kMensajeCambiado);
    case TipoFallo::NoEsTexto:
      return std::string(kMensajeNoEsTexto);
    case TipoFallo::Ilegible:
      return "La página declara una codificación que Tildora no puede leer: " + fallo.etiqueta +
             ". El fichero de origen no se ha modificado.";
    case TipoFallo::Lectura:
    case TipoFallo::Escritura:
    case TipoFallo::Nivel:
    case TipoFallo::Memoria:
    case TipoFallo::SalidaEsOrigen:  // the window writes to no standard output
      break;
  }
  // Kinds with no text of their own end here, so the box is never empty.
  return std::string(kMensajeConversion);
}

}  // namespace tildora::ventanas
