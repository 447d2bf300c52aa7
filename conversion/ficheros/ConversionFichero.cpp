#include "ConversionFichero.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <variant>

#include "Conversor.h"
#include "Declaracion.h"
#include "DescodificadorSistema.h"
#include "DeteccionFichero.h"
#include "Paginas.h"
#include "Relevo.h"
#include "Separacion.h"

namespace tildora {
namespace {

// Reads the file through the block into the converter; a read error goes in `error`. Takes no
// memory, so that it may run on another thread.
bool Convertir(FicheroLectura& origen, const Paginas& bloque, Conversor& conversor,
               std::error_code& error) {
  std::ptrdiff_t n;
  while ((n = origen.Leer(bloque.Datos(), kBloque)) > 0) {
    if (!conversor.ConvertirBloque({bloque.Datos(), static_cast<std::size_t>(n)})) return false;
  }
  if (n < 0) {
    error = UltimoError();
    return false;
  }
  return conversor.Terminar();
}

std::unique_ptr<Conversor> NuevoConversor(Codificacion codificacion, Destino& salida,
                                          Alcance alcance, Descodificador* descodificador) {
  auto conversor =
      std::make_unique<Conversor>(codificacion, salida, kBloque, alcance, descodificador);
  conversor->DetenerEnNulo();
  return conversor;
}

// What failed, if anything; a read error goes in `error`.
std::optional<Conversor::Fallo> ConvertirEnHilos(FicheroLectura& origen, Codificacion codificacion,
                                                 Destino& salida, Alcance alcance,
                                                 std::error_code& error) {
  const Paginas bloque(kBloque);
  // The whole page of a multi-byte encoding takes its code points from the system.
  const Familia familia = FamiliaDe(codificacion);
  const std::unique_ptr<Descodificador> descodificador =
      alcance == Alcance::Todo && (familia == Familia::Multibyte || familia == Familia::Iso2022Jp)
          ? DescodificadorDelSistema(codificacion)
          : nullptr;
  const auto resultado = [](bool convertido, const Conversor& conversor) {
    return convertido ? std::nullopt : std::optional(conversor.MotivoFallo());
  };
  // A file of one block is not worth a second thread.
  if (origen.Tamano() <= static_cast<std::int64_t>(kBloque)) {
    const auto conversor = NuevoConversor(codificacion, salida, alcance, descodificador.get());
    return resultado(Convertir(origen, bloque, *conversor, error), *conversor);
  }

  // This thread writes, so that every call that changes a file stays on the caller's thread;
  // the other one reads and converts.
  Relevo relevo(salida);
  const auto conversor = NuevoConversor(codificacion, relevo, alcance, descodificador.get());
  bool convertido = false;
  std::thread conversion;
  try {
    conversion = std::thread([&] {
      convertido = Convertir(origen, bloque, *conversor, error);
      relevo.Cerrar();
    });
  } catch (const std::exception&) {
    // No thread to spare: all on this one, straight to the destination.
    const auto solo = NuevoConversor(codificacion, salida, alcance, descodificador.get());
    return resultado(Convertir(origen, bloque, *solo, error), *solo);
  }
  const Separacion separacion(conversion);
  const bool escrito = relevo.Atender();
  conversion.join();
  if (!escrito) return Conversor::Fallo::Escritura;
  return resultado(convertido, *conversor);
}

// The encoding of a file just opened, from its first bytes: declared, or detected.
std::variant<Codificacion, Fallo> Encontrar(FicheroLectura& origen, std::string_view cabecera) {
  const Declaracion declaracion = BuscarDeclaracion(cabecera);
  if (declaracion.etiqueta.tipo == Significado::Tipo::Reemplazo) {
    Fallo fallo{TipoFallo::Ilegible, {}, {}};
    fallo.etiqueta = declaracion.nombre;
    return fallo;
  }
  if (declaracion.origen != Declaracion::Origen::Ninguna) {
    return declaracion.etiqueta.codificacion;
  }
  const std::optional<Codificacion> detectada = DetectarCodificacion(origen);
  if (!detectada) return Fallo{TipoFallo::Lectura, {}, {}};
  if (!origen.Rebobinar()) return Fallo{TipoFallo::Lectura, {}, UltimoError()};
  return *detectada;
}

}  // namespace

std::optional<Fallo> ConvertirFichero(FicheroLectura& origen,
                                      std::optional<Codificacion> codificacion, Destino& salida,
                                      Alcance alcance) {
  // No memory for the buffers is a failed conversion like any other: nothing has been replaced.
  try {
    // The first bytes say what the page is, and a binary file mostly shows it there: it is
    // refused before anything is written.
    char cabecera[kCabeceraDeclaracion];
    const std::ptrdiff_t leidos = origen.LeerEn(cabecera, sizeof cabecera, 0);
    if (leidos < 0) return Fallo{TipoFallo::Lectura, {}, UltimoError()};
    // Windows moves the file's position on a read at an offset.
    if (!origen.Rebobinar()) return Fallo{TipoFallo::Lectura, {}, UltimoError()};
    const std::string_view principio(cabecera, static_cast<std::size_t>(leidos));
    if (!codificacion) {
      auto encontrada = Encontrar(origen, principio);
      if (auto* fallo = std::get_if<Fallo>(&encontrada)) return std::move(*fallo);
      codificacion = std::get<Codificacion>(encontrada);
    }
    if (FamiliaDe(*codificacion) != Familia::Utf16 &&
        principio.find('\0') != std::string_view::npos) {
      return Fallo{TipoFallo::NoEsTexto, {}, {}};
    }
    std::error_code lectura;
    const auto fallo = ConvertirEnHilos(origen, *codificacion, salida, alcance, lectura);
    if (!fallo) return std::nullopt;
    if (lectura) return Fallo{TipoFallo::Lectura, {}, lectura};
    switch (*fallo) {
      case Conversor::Fallo::Nulo:
        return Fallo{TipoFallo::NoEsTexto, {}, {}};
      case Conversor::Fallo::Nivel:
        return Fallo{TipoFallo::Nivel, {}, {}};
      default:
        return Fallo{TipoFallo::Escritura, {}, {}};
    }
  } catch (const std::bad_alloc&) {
    return Fallo{TipoFallo::Memoria, {}, {}};
  }
}

}  // namespace tildora
