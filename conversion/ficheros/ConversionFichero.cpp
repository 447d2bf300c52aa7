#include "ConversionFichero.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <variant>

#include "Adelanto.h"
#include "Conversor.h"
#include "Declaracion.h"
#include "DescodificadorSistema.h"
#include "DeteccionFichero.h"
#include "Marcador.h"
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

// Marks the blocks as they are read.
void Marcar(Marcador& marcador, Adelanto& adelanto) {
  while (Adelanto::Bloque* const bloque = adelanto.PorMarcar()) {
    marcador.Marcar({bloque->datos.Datos(), bloque->n}, bloque->marcas);
    bloque->xml = marcador.Xml();
    adelanto.Marcado();
  }
}

// Reads the file into the free blocks and converts each once marked; a read error goes in
// `error`. Takes no memory, so that it may run on another thread.
bool ConvertirMarcados(FicheroLectura& origen, Adelanto& adelanto, Conversor& conversor,
                       std::error_code& error) {
  bool leido = false;
  while (true) {
    while (!leido) {
      Adelanto::Bloque* const bloque = adelanto.Libre();
      if (!bloque) break;
      const std::ptrdiff_t n = origen.Leer(bloque->datos.Datos(), Adelanto::kBloque);
      if (n < 0) {
        error = UltimoError();
        adelanto.Parar();
        return false;
      }
      if (n == 0) {
        leido = true;
        adelanto.Cerrar();
        break;
      }
      bloque->n = static_cast<std::size_t>(n);
      adelanto.Leido();
    }
    const Adelanto::Bloque* const bloque = adelanto.Siguiente();
    if (!bloque) break;
    const bool bien = conversor.ConvertirBloqueMarcado({bloque->datos.Datos(), bloque->n},
                                                       bloque->marcas, bloque->xml);
    adelanto.Devolver();
    if (!bien) {
      adelanto.Parar();
      return false;
    }
  }
  return conversor.Terminar();
}

std::unique_ptr<Conversor> NuevoConversor(Codificacion codificacion, Destino& salida,
                                          ModoConversion modo, Descodificador* descodificador) {
  auto conversor =
      std::make_unique<Conversor>(codificacion, salida, kBloque, modo.alcance, descodificador);
  conversor->DetenerEnNulo();
  if (modo.finesDeLinea) conversor->ConservarFinesDeLinea();
  if (modo.xml) conversor->DocumentoXml();
  return conversor;
}

// What failed, if anything; a read error goes in `error`, and the whole page's characters left
// as they are in `quedan`.
std::optional<Conversor::Fallo> ConvertirEnHilos(FicheroLectura& origen, Codificacion codificacion,
                                                 Destino& salida, ModoConversion modo,
                                                 std::error_code& error, std::uint64_t& quedan) {
  const Alcance alcance = modo.alcance;
  const Paginas bloque(kBloque);
  // The whole page of a multi-byte encoding takes its code points from the system.
  const Familia familia = FamiliaDe(codificacion);
  const std::unique_ptr<Descodificador> descodificador =
      alcance == Alcance::Todo && (familia == Familia::Multibyte || familia == Familia::Iso2022Jp)
          ? DescodificadorDelSistema(codificacion)
          : nullptr;
  const auto resultado = [&quedan](bool convertido, const Conversor& conversor) {
    quedan = conversor.Quedan();
    return convertido ? std::nullopt : std::optional(conversor.MotivoFallo());
  };
  // A file of one block is not worth a second thread.
  if (origen.Tamano() <= static_cast<std::int64_t>(kBloque)) {
    const auto conversor = NuevoConversor(codificacion, salida, modo, descodificador.get());
    return resultado(Convertir(origen, bloque, *conversor, error), *conversor);
  }

  // This thread writes, so that every call that changes a file stays on the caller's thread;
  // the other one reads and converts. The whole page of UTF-8 and the single-byte charsets is
  // marked on a third, a block ahead: the tokenizer takes about as long as the conversion.
  Relevo relevo(salida);
  const auto conversor = NuevoConversor(codificacion, relevo, modo, descodificador.get());
  const bool marcado =
      alcance == Alcance::Todo && (familia == Familia::Utf8 || familia == Familia::UnByte);
  std::unique_ptr<Adelanto> adelanto;
  std::unique_ptr<Marcador> marcador;
  if (marcado) {
    adelanto = std::make_unique<Adelanto>();
    marcador = std::make_unique<Marcador>(familia == Familia::Utf8);
  }
  bool convertido = false;
  std::thread conversion, marcas;
  try {
    if (marcado) marcas = std::thread([&] { Marcar(*marcador, *adelanto); });
    conversion = std::thread([&] {
      convertido = marcado ? ConvertirMarcados(origen, *adelanto, *conversor, error)
                           : Convertir(origen, bloque, *conversor, error);
      if (marcado) adelanto->Parar();
      relevo.Cerrar();
    });
  } catch (const std::exception&) {
    if (marcas.joinable()) {
      adelanto->Parar();
      marcas.join();
    }
    // No thread to spare: all on this one, straight to the destination.
    const auto solo = NuevoConversor(codificacion, salida, modo, descodificador.get());
    return resultado(Convertir(origen, bloque, *solo, error), *solo);
  }
  const Separacion separacion(conversion);
  const bool escrito = relevo.Atender();
  conversion.join();
  if (marcas.joinable()) marcas.join();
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
                                      ModoConversion modo, std::uint64_t* quedan) {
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
    std::uint64_t sinConvertir = 0;
    const auto fallo = ConvertirEnHilos(origen, *codificacion, salida, modo, lectura, sinConvertir);
    if (quedan) *quedan = sinConvertir;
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

bool NombreXml(std::string_view ruta) {
  constexpr std::string_view kXhtml = ".xhtml";
  if (ruta.size() < kXhtml.size()) return false;
  const std::string_view final = ruta.substr(ruta.size() - kXhtml.size());
  for (std::size_t i = 0; i < kXhtml.size(); ++i) {
    const char c =
        final[i] >= 'A' && final[i] <= 'Z' ? static_cast<char>(final[i] | 0x20) : final[i];
    if (c != kXhtml[i]) return false;
  }
  return true;
}

}  // namespace tildora
