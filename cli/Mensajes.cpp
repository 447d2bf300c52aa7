/*
 * Turns the failure of a conversion, or of a folder walk, into the Spanish text printed after the
 * name at fault. Both overloads switch on the kind of failure with no default case. Kinds that
 * break out get the text after the switch.
 */
#include "Mensajes.h"

#include "Razones.h"

namespace tildora {

std::string Mensaje(const Fallo& fallo) {
  switch (fallo.tipo) {
    case TipoFallo::RutaVacia:
      return std::string(kMensajeRutaVacia);
    case TipoFallo::Origen:
      return std::string(kMensajeOrigen);
    case TipoFallo::SinCasa:
      return std::string(kMensajeSinCasa);
    case TipoFallo::CarpetaInsegura:
      return std::string(kMensajeInseguraAntes) + fallo.ruta + std::string(kMensajeInseguraDespues);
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
      return std::string(kMensajeIlegibleAntes) + fallo.etiqueta +
             std::string(kMensajeIlegibleDespues);
    case TipoFallo::SalidaEsOrigen:
      return std::string(kMensajeSalidaEsOrigen);
    // These four have no words of their own and end in the general conversion message.
    case TipoFallo::Lectura:
    case TipoFallo::Escritura:
    case TipoFallo::Nivel:
    case TipoFallo::Memoria:
      break;
  }
  return std::string(kMensajeConversion);
}

std::string Mensaje(const ErrorRecorrido& error) {
  // The constants end in ": " and Razon gives no full stop, so permission_denied on opening reads
  // "No se puede abrir la carpeta: permiso denegado."
  const auto razonado = [&](std::string_view mensaje) {
    return std::string(mensaje) + Razon(error.error) + ".";
  };
  switch (error.fallo) {
    case FalloRecorrido::Abrir:
      return razonado(kMensajeCarpetaAbrir);
    case FalloRecorrido::Listar:
      return razonado(kMensajeCarpetaLeer);
    case FalloRecorrido::Comprobar:
      return razonado(kMensajeComprobar);
    case FalloRecorrido::Bucle:
      break;
  }
  // Already a whole sentence with its full stop, so no reason is joined.
  return std::string(kMensajeBucle);
}

}  // namespace tildora
