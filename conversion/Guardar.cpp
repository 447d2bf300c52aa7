#include "Guardar.h"

#include "ConversionFichero.h"
#include "Ficheros.h"
#include "Mensajes.h"
#include "Rutas.h"

namespace tildora {
namespace {

// How long a second conversion waits for the one holding the scratch file.
constexpr int kEsperaCerrojo = 10;

// The scratch directories, created when missing; only those created here are removed again.
class DirectoriosTemporales {
 public:
  DirectoriosTemporales()
      : sistema_(RutaLocal(DirSistema)),
        temporal_(RutaLocal(DirTemporal)),
        creadoSistema_(CrearDirectorio(sistema_)),
        creadoTemporal_(CrearDirectorio(temporal_)) {}
  DirectoriosTemporales(const DirectoriosTemporales&) = delete;
  DirectoriosTemporales& operator=(const DirectoriosTemporales&) = delete;
  ~DirectoriosTemporales() {
    if (creadoTemporal_) BorrarDirectorio(temporal_);
    if (creadoSistema_) BorrarDirectorio(sistema_);
  }

 private:
  const std::string sistema_;
  const std::string temporal_;
  const bool creadoSistema_;
  const bool creadoTemporal_;
};

// Converts through the scratch file and replaces the source. Returns the message of a failure;
// every file and lock is released by then, so no box is shown while holding them.
std::optional<std::string_view> ConvertirEnSitio(const std::string& ruta,
                                                 std::optional<Codificacion> codificacion) {
  FicheroLectura origen;
  if (!origen.Abrir(ruta)) return kMensajeOrigen;

  Cerrojo cerrojo;
  if (!cerrojo.Adquirir(kEsperaCerrojo)) return kMensajeDestino;
  // Another conversion may have replaced the file while this one waited.
  if (!origen.Abrir(ruta)) return kMensajeOrigen;

  const std::string rutaTemporal = RutaLocal(RutaTemporal);
  BorrarFichero(rutaTemporal);  // left by a run that was killed; never the only copy of a text
  const DirectoriosTemporales directorios;

  FicheroEscritura temporal;
  if (!temporal.Crear(rutaTemporal)) return kMensajeDestino;

  const bool convertido =
      ConvertirFichero(origen, codificacion, temporal) && temporal.Sincronizar();
  origen.Cerrar();
  if (!convertido) {
    temporal.Cerrar();
    BorrarFichero(rutaTemporal);
    return kMensajeConversion;
  }

  const bool reemplazado = ReemplazarOrigen(ruta, temporal, rutaTemporal);
  temporal.Cerrar();
  BorrarFichero(rutaTemporal);
  if (!reemplazado) return kMensajeReemplazo;
  return std::nullopt;
}

}  // namespace

ResultadoGuardar Guardar(const std::string& ruta, CuadroMensaje& cuadro,
                         std::optional<Codificacion> codificacion) {
  if (ruta.empty()) {
    cuadro.Mostrar(kMensajeRutaVacia, kEstiloError, kTituloError);
    return ResultadoGuardar::Fallido;
  }
  if (cuadro.Mostrar(kMensajeConfirmar, kEstiloPregunta, {}) != kRespuestaSi) {
    return ResultadoGuardar::Cancelado;
  }
  if (const auto mensaje = ConvertirEnSitio(ruta, codificacion)) {
    cuadro.Mostrar(*mensaje, kEstiloError, {});
    return ResultadoGuardar::Fallido;
  }
  return ResultadoGuardar::Convertido;
}

}  // namespace tildora
