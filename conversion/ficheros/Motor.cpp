#include "Motor.h"

#include "Comparacion.h"
#include "ConversionFichero.h"
#include "Ficheros.h"
#include "Trabajo.h"

namespace tildora {
namespace {

Fallo FalloOrigen(const std::string& ruta, std::error_code error) {
  return {TipoFallo::Origen, ruta, error};
}

// A failure names the page, but a failed write the destination, with the error it kept.
Fallo Completar(Fallo fallo, const std::string& pagina, const std::string& salida,
                std::error_code errorSalida) {
  if (fallo.tipo != TipoFallo::Escritura) {
    fallo.ruta = pagina;
  } else {
    fallo.ruta = salida;
    if (!fallo.sistema) fallo.sistema = errorSalida;
  }
  return fallo;
}

// Every change makes the text longer, so a text of the same size is the same text.
bool Cambia(std::int64_t escritos, std::int64_t tamano) {
  return escritos != tamano;
}

}  // namespace

Resultado Guardar(const std::string& ruta, const Opciones& opciones) {
  if (ruta.empty()) return Fallo{TipoFallo::RutaVacia, ruta, {}};
  // A path that leads nowhere touches nothing, the scratch folders included.
  if (const std::error_code error = FicheroLectura().Abrir(ruta)) return FalloOrigen(ruta, error);

  Unidad unidad;
  if (auto fallo = unidad.Preparar()) return *fallo;
  Turno turno(unidad);
  // The turn comes before the page is opened: the page is bound as the conversion before left it.
  if (auto fallo = turno.Tomar(opciones.espera)) return *fallo;
  Origen origen;
  if (const std::error_code error = origen.Abrir(ruta)) return FalloOrigen(ruta, error);
  Temporal temporal;
  if (auto fallo = turno.CrearTemporal(temporal)) return *fallo;

  auto fallo =
      ConvertirFichero(origen.Fichero(), opciones.codificacion, temporal, opciones.alcance);
  if (!fallo) {
    if (const std::error_code error = temporal.Sincronizar()) {
      fallo = Fallo{TipoFallo::Escritura, {}, error};
    }
  }
  if (fallo) {
    temporal.Descartar();
    return Completar(*fallo, ruta, temporal.ruta(), temporal.error());
  }
  if (!Cambia(temporal.Escritos(), origen.Tamano())) {
    temporal.Descartar();
    if (!origen.SinCambios()) return Fallo{TipoFallo::Cambiado, ruta, {}};
    return Conversion{false};
  }
  if (auto reemplazo = origen.Reemplazar(temporal)) {
    reemplazo->ruta = ruta;
    return *reemplazo;
  }
  return Conversion{true};
}

Resultado Convertir(const std::string& ruta, const Opciones& opciones) {
  FicheroLectura origen;
  if (const std::error_code error = origen.Abrir(ruta)) return FalloOrigen(ruta, error);
  if (SonElMismo(origen.manejador().get(), SalidaEstandar())) {
    return Fallo{TipoFallo::SalidaEsOrigen, ruta, {}};
  }
  Escritura salida(SalidaEstandar());
  if (auto fallo = ConvertirFichero(origen, opciones.codificacion, salida, opciones.alcance)) {
    return Completar(*fallo, ruta, ruta, salida.error());
  }
  return Conversion{Cambia(salida.Escritos(), origen.Tamano())};
}

Resultado Comprobar(const std::string& ruta, const Opciones& opciones) {
  FicheroLectura origen, original;
  if (const std::error_code error = origen.Abrir(ruta)) return FalloOrigen(ruta, error);
  if (const std::error_code error = original.Abrir(ruta)) return FalloOrigen(ruta, error);
  Comparacion comparacion(original);
  // The comparison fails a write only when it cannot read the page.
  if (auto fallo = ConvertirFichero(origen, opciones.codificacion, comparacion, opciones.alcance)) {
    if (fallo->tipo == TipoFallo::Escritura) *fallo = {TipoFallo::Lectura, {}, comparacion.error()};
    fallo->ruta = ruta;
    return *fallo;
  }
  const std::optional<bool> igual = comparacion.Igual();
  if (!igual) return Fallo{TipoFallo::Lectura, ruta, comparacion.error()};
  return Conversion{!*igual};
}

}  // namespace tildora
