#include "ConversionFichero.h"

#include <exception>
#include <memory>
#include <new>
#include <thread>

#include "Conversor.h"
#include "DeteccionFichero.h"
#include "Paginas.h"
#include "Relevo.h"
#include "Separacion.h"

namespace tildora {
namespace {

// The destination, noting whether it refused a write: the converter fails alike when a write
// fails and when the tag depth leaves its range.
class Vigilada final : public Destino {
 public:
  explicit Vigilada(Destino& salida) : salida_(salida) {}
  bool Escribir(const char* datos, std::size_t n) override {
    fallida_ = fallida_ || !salida_.Escribir(datos, n);
    return !fallida_;
  }
  bool Fallida() const { return fallida_; }

 private:
  Destino& salida_;
  bool fallida_ = false;
};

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

// False when it failed; a read error goes in `error`.
bool ConvertirEnHilos(FicheroLectura& origen, Codificacion codificacion, Destino& salida,
                      Alcance alcance, std::error_code& error) {
  const Paginas bloque(kBloque);
  // A file of one block is not worth a second thread.
  if (origen.Tamano() <= static_cast<std::int64_t>(kBloque)) {
    const auto conversor = std::make_unique<Conversor>(codificacion, salida, kBloque, alcance);
    return Convertir(origen, bloque, *conversor, error);
  }

  // This thread writes, so that every call that changes a file stays on the caller's thread;
  // the other one reads and converts.
  Relevo relevo(salida);
  const auto conversor = std::make_unique<Conversor>(codificacion, relevo, kBloque, alcance);
  bool convertido = false;
  std::thread conversion;
  try {
    conversion = std::thread([&] {
      convertido = Convertir(origen, bloque, *conversor, error);
      relevo.Cerrar();
    });
  } catch (const std::exception&) {
    // No thread to spare: all on this one, straight to the destination.
    const auto solo = std::make_unique<Conversor>(codificacion, salida, kBloque, alcance);
    return Convertir(origen, bloque, *solo, error);
  }
  const Separacion separacion(conversion);
  const bool escrito = relevo.Atender();
  conversion.join();
  return convertido && escrito;
}

}  // namespace

std::optional<Fallo> ConvertirFichero(FicheroLectura& origen,
                                      std::optional<Codificacion> codificacion, Destino& salida,
                                      Alcance alcance) {
  // No memory for the buffers is a failed conversion like any other: nothing has been replaced.
  try {
    if (!codificacion) {
      codificacion = DetectarCodificacion(origen);
      if (!codificacion) return Fallo{TipoFallo::Lectura, {}, {}};
      if (!origen.Rebobinar()) return Fallo{TipoFallo::Lectura, {}, UltimoError()};
    }
    Vigilada vigilada(salida);
    std::error_code lectura;
    if (ConvertirEnHilos(origen, *codificacion, vigilada, alcance, lectura)) return std::nullopt;
    if (vigilada.Fallida()) return Fallo{TipoFallo::Escritura, {}, {}};
    if (lectura) return Fallo{TipoFallo::Lectura, {}, lectura};
    return Fallo{TipoFallo::Nivel, {}, {}};
  } catch (const std::bad_alloc&) {
    return Fallo{TipoFallo::Memoria, {}, {}};
  }
}

}  // namespace tildora
