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

// Reads the file through the block into the converter. Takes no memory, so that it may run on
// another thread.
bool Convertir(FicheroLectura& origen, const Paginas& bloque, Conversor& conversor) {
  std::ptrdiff_t n;
  while ((n = origen.Leer(bloque.Datos(), kBloque)) > 0) {
    if (!conversor.ConvertirBloque({bloque.Datos(), static_cast<std::size_t>(n)})) return false;
  }
  return n == 0 && conversor.Terminar();
}

bool ConvertirEnHilos(FicheroLectura& origen, Codificacion codificacion, Destino& salida,
                      Alcance alcance) {
  const Paginas bloque(kBloque);
  // A file of one block is not worth a second thread.
  if (origen.Tamano() <= static_cast<std::int64_t>(kBloque)) {
    const auto conversor = std::make_unique<Conversor>(codificacion, salida, kBloque, alcance);
    return Convertir(origen, bloque, *conversor);
  }

  // This thread writes, so that every call that changes a file stays on the caller's thread;
  // the other one reads and converts.
  Relevo relevo(salida);
  const auto conversor = std::make_unique<Conversor>(codificacion, relevo, kBloque, alcance);
  bool convertido = false;
  std::thread conversion;
  try {
    conversion = std::thread([&] {
      convertido = Convertir(origen, bloque, *conversor);
      relevo.Cerrar();
    });
  } catch (const std::exception&) {
    // No thread to spare: all on this one, straight to the destination.
    const auto solo = std::make_unique<Conversor>(codificacion, salida, kBloque, alcance);
    return Convertir(origen, bloque, *solo);
  }
  const Separacion separacion(conversion);
  const bool escrito = relevo.Atender();
  conversion.join();
  return convertido && escrito;
}

}  // namespace

bool ConvertirFichero(FicheroLectura& origen, std::optional<Codificacion> codificacion,
                      Destino& salida, Alcance alcance) {
  // No memory for the buffers is a failed conversion like any other: nothing has been replaced.
  try {
    if (!codificacion) {
      codificacion = DetectarCodificacion(origen);
      if (!codificacion || !origen.Rebobinar()) return false;
    }
    return ConvertirEnHilos(origen, *codificacion, salida, alcance);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace tildora
