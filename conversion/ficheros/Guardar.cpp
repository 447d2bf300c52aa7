#include "Guardar.h"

#include "ConversionFichero.h"
#include "Ficheros.h"
#include "Mensajes.h"

namespace tildora {
namespace {

// How long the window waits for the conversion holding the scratch file.
constexpr int kEsperaBreve = 5;

// Converts through the scratch file and replaces the source. Returns the message of a failure;
// every file and the turn are released by then, so no box is shown while holding them.
std::optional<std::string> ConvertirEnSitio(const std::string& ruta,
                                            std::optional<Codificacion> codificacion, Turno turno,
                                            Alcance alcance) {
  // A path that leads nowhere touches nothing, the scratch folders included.
  if (FicheroLectura prueba; !prueba.Abrir(ruta)) return std::string(kMensajeOrigen);

  CarpetasTrabajo trabajo;
  if (auto mensaje = trabajo.Preparar()) return mensaje;
  // The turn comes before the source is opened: the file is bound as the previous conversion
  // left it.
  if (!trabajo.TomarTurno(turno == Turno::Breve ? std::optional<int>(kEsperaBreve)
                                                : std::nullopt)) {
    return std::string(kMensajeTurno);
  }
  Origen origen;
  if (!origen.Abrir(ruta)) return std::string(kMensajeOrigen);
  FicheroEscritura temporal;
  if (auto mensaje = trabajo.CrearTemporal(temporal)) return mensaje;

  const ResultadoConversion conversion =
      ConvertirFichero(origen.Fichero(), codificacion, temporal, alcance);
  if (!conversion || !temporal.Sincronizar()) {
    trabajo.BorrarTemporal(temporal);
    return MensajeConversion(conversion);
  }
  // Every change makes the text longer, so a text of the same size is the same text.
  if (temporal.Escritos() == origen.Tamano()) {
    trabajo.BorrarTemporal(temporal);
    if (!origen.SinCambios()) return std::string(kMensajeCambiado);
    return std::nullopt;
  }
  const Reemplazo reemplazo = ReemplazarOrigen(origen, temporal);
  trabajo.BorrarTemporal(temporal);
  switch (reemplazo) {
    case Reemplazo::Hecho:
      return std::nullopt;
    case Reemplazo::Cambiado:
      return std::string(kMensajeCambiado);
    case Reemplazo::Fallido:
      break;
  }
  return std::string(kMensajeReemplazo);
}

}  // namespace

ResultadoGuardar Guardar(const std::string& ruta, CuadroMensaje& cuadro,
                         std::optional<Codificacion> codificacion, Turno turno, Alcance alcance) {
  if (ruta.empty()) {
    cuadro.Mostrar(kMensajeRutaVacia, Estilo::Error, kTituloError);
    return ResultadoGuardar::Fallido;
  }
  if (const auto mensaje = ConvertirEnSitio(ruta, codificacion, turno, alcance)) {
    cuadro.Mostrar(*mensaje, Estilo::Error, {});
    return ResultadoGuardar::Fallido;
  }
  return ResultadoGuardar::Convertido;
}

}  // namespace tildora
