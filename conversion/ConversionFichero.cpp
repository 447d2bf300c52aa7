#include "ConversionFichero.h"

#include <memory>
#include <system_error>
#include <thread>

#include "Conversor.h"
#include "DeteccionFichero.h"
#include "Paginas.h"
#include "Relevo.h"

namespace tildora {
namespace {

constexpr std::size_t kBloque = 256 * 1024;
// Large writes cost the system much less per byte than the converter's default blocks.
constexpr std::size_t kBloqueSalida = 1024 * 1024;

bool Convertir(FicheroLectura& origen, Conversor& conversor) {
  const Paginas bloque(kBloque);
  std::ptrdiff_t n;
  while ((n = origen.Leer(bloque.Datos(), kBloque)) > 0) {
    if (!conversor.ConvertirBloque({bloque.Datos(), static_cast<std::size_t>(n)})) return false;
  }
  return n == 0 && conversor.Terminar();
}

}  // namespace

bool ConvertirFichero(FicheroLectura& origen, std::optional<Codificacion> codificacion,
                      Destino& salida) {
  if (!codificacion) {
    codificacion = DetectarCodificacion(origen);
    if (!codificacion || !origen.Rebobinar()) return false;
  }
  // A file of one block is not worth a second thread.
  if (origen.Tamano() <= static_cast<std::int64_t>(kBloque)) {
    const auto conversor = std::make_unique<Conversor>(*codificacion, salida, kBloqueSalida);
    return Convertir(origen, *conversor);
  }

  // This thread writes, so that every call that changes a file stays on the caller's thread;
  // the other one reads and converts. The converter, whose buffers are written from, outlives
  // both.
  Relevo relevo(salida);
  const auto conversor = std::make_unique<Conversor>(*codificacion, relevo, kBloqueSalida);
  bool convertido = false;
  std::thread conversion;
  try {
    conversion = std::thread([&] {
      convertido = Convertir(origen, *conversor);
      relevo.Cerrar();
    });
  } catch (const std::system_error&) {
    // No thread to spare: all on this one.
    const auto solo = std::make_unique<Conversor>(*codificacion, salida, kBloqueSalida);
    return Convertir(origen, *solo);
  }
  const bool escrito = relevo.Atender();
  conversion.join();
  return convertido && escrito;
}

}  // namespace tildora
