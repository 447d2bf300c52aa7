#include "ConversionFichero.h"

#include <exception>
#include <memory>
#include <new>
#include <thread>

#include "Conversor.h"
#include "Declaracion.h"
#include "DescodificadorSistema.h"
#include "DeteccionFichero.h"
#include "Mensajes.h"
#include "Paginas.h"
#include "Relevo.h"
#include "Separacion.h"

namespace tildora {
namespace {

constexpr std::size_t kBloque = 256 * 1024;
// Large writes cost the system much less per byte than the converter's default blocks; these
// still stay in the processor's cache beside the block read.
constexpr std::size_t kBloqueSalida = 256 * 1024;

// Reads the file through the block into the converter. Takes no memory, so that it may run on
// another thread.
bool Convertir(FicheroLectura& origen, const Paginas& bloque, Conversor& conversor) {
  std::ptrdiff_t n;
  while ((n = origen.Leer(bloque.Datos(), kBloque)) > 0) {
    if (!conversor.ConvertirBloque({bloque.Datos(), static_cast<std::size_t>(n)})) return false;
  }
  return n == 0 && conversor.Terminar();
}

using Tipo = ResultadoConversion::Tipo;

std::unique_ptr<Conversor> NuevoConversor(Codificacion codificacion, Destino& salida,
                                          Alcance alcance, Descodificador* descodificador) {
  auto conversor =
      std::make_unique<Conversor>(codificacion, salida, kBloqueSalida, alcance, descodificador);
  conversor->DetenerEnNulo();
  return conversor;
}

Tipo Resultado(bool convertido, const Conversor& conversor) {
  if (conversor.MotivoFallo() == Conversor::Fallo::Nulo) return Tipo::NoEsTexto;
  return convertido ? Tipo::Hecha : Tipo::Fallida;
}

Tipo ConvertirEnHilos(FicheroLectura& origen, Codificacion codificacion, Destino& salida,
                      Alcance alcance) {
  const Paginas bloque(kBloque);
  // The whole page of a multi-byte encoding takes its code points from the system.
  const Familia familia = FamiliaDe(codificacion);
  const std::unique_ptr<Descodificador> descodificador =
      alcance == Alcance::Todo && (familia == Familia::Multibyte || familia == Familia::Iso2022Jp)
          ? DescodificadorDelSistema(codificacion)
          : nullptr;
  // A file of one block is not worth a second thread.
  if (origen.Tamano() <= static_cast<std::int64_t>(kBloque)) {
    const auto conversor = NuevoConversor(codificacion, salida, alcance, descodificador.get());
    return Resultado(Convertir(origen, bloque, *conversor), *conversor);
  }

  // This thread writes, so that every call that changes a file stays on the caller's thread;
  // the other one reads and converts.
  Relevo relevo(salida);
  const auto conversor = NuevoConversor(codificacion, relevo, alcance, descodificador.get());
  bool convertido = false;
  std::thread conversion;
  try {
    conversion = std::thread([&] {
      convertido = Convertir(origen, bloque, *conversor);
      relevo.Cerrar();
    });
  } catch (const std::exception&) {
    // No thread to spare: all on this one, straight to the destination.
    const auto solo = NuevoConversor(codificacion, salida, alcance, descodificador.get());
    return Resultado(Convertir(origen, bloque, *solo), *solo);
  }
  const Separacion separacion(conversion);
  const bool escrito = relevo.Atender();
  conversion.join();
  return Resultado(convertido && escrito, *conversor);
}

// The encoding of a file just opened: given, declared or detected. Nothing after a read error.
std::optional<Codificacion> Encontrar(FicheroLectura& origen, const std::string_view cabecera,
                                      ResultadoConversion& resultado) {
  const Declaracion declaracion = BuscarDeclaracion(cabecera);
  if (declaracion.etiqueta.tipo == Significado::Tipo::Reemplazo) {
    resultado = {Tipo::Ilegible, declaracion.nombre};
    return std::nullopt;
  }
  if (declaracion.origen != Declaracion::Origen::Ninguna) {
    return declaracion.etiqueta.codificacion;
  }
  const std::optional<Codificacion> detectada = DetectarCodificacion(origen);
  if (!detectada || !origen.Rebobinar()) {
    resultado = {Tipo::Fallida, {}};
    return std::nullopt;
  }
  return detectada;
}

}  // namespace

ResultadoConversion ConvertirFichero(FicheroLectura& origen,
                                     std::optional<Codificacion> codificacion, Destino& salida,
                                     Alcance alcance) {
  ResultadoConversion resultado;
  // No memory for the buffers is a failed conversion like any other: nothing has been replaced.
  try {
    // The first bytes say what the page is, and a binary file mostly shows it there: it is
    // refused before anything is written.
    char cabecera[kCabeceraDeclaracion];
    const std::ptrdiff_t leidos = origen.LeerEn(cabecera, sizeof cabecera, 0);
    // Windows moves the file's position on a read at an offset.
    if (leidos < 0 || !origen.Rebobinar()) return {Tipo::Fallida, {}};
    const std::string_view principio(cabecera, static_cast<std::size_t>(leidos));
    if (!codificacion) codificacion = Encontrar(origen, principio, resultado);
    if (!codificacion) return resultado;
    if (FamiliaDe(*codificacion) != Familia::Utf16 &&
        principio.find('\0') != std::string_view::npos) {
      return {Tipo::NoEsTexto, {}};
    }
    resultado.tipo = ConvertirEnHilos(origen, *codificacion, salida, alcance);
  } catch (const std::bad_alloc&) {
    resultado.tipo = Tipo::Fallida;
  }
  return resultado;
}

std::string MensajeConversion(const ResultadoConversion& resultado) {
  switch (resultado.tipo) {
    case Tipo::NoEsTexto:
      return std::string(kMensajeNoEsTexto);
    case Tipo::Ilegible:
      return MensajeCodificacionIlegible(resultado.declarada);
    default:
      return std::string(kMensajeConversion);
  }
}

}  // namespace tildora
