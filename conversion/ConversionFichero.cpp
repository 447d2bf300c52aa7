#include "ConversionFichero.h"

#include <memory>

#include "Conversor.h"
#include "Paginas.h"

namespace tildora {
namespace {

constexpr std::size_t kBloque = 256 * 1024;
// Large writes cost the system much less per byte than the converter's default blocks.
constexpr std::size_t kBloqueSalida = 1024 * 1024;

}  // namespace

bool ConvertirFichero(FicheroLectura& origen, std::optional<Codificacion> codificacion,
                      Destino& salida) {
  const Paginas bloque(kBloque);

  if (!codificacion) {
    DetectorCodificacion detector;
    std::ptrdiff_t n = 0;
    while (!detector.Decidido() && (n = origen.Leer(bloque.Datos(), kBloque)) > 0) {
      detector.Alimentar({bloque.Datos(), static_cast<std::size_t>(n)});
    }
    if (!detector.Decidido() && n < 0) return false;
    if (!origen.Rebobinar()) return false;
    codificacion = detector.Resultado();
  }

  const auto conversor = std::make_unique<Conversor>(*codificacion, salida, kBloqueSalida);
  std::ptrdiff_t n;
  while ((n = origen.Leer(bloque.Datos(), kBloque)) > 0) {
    if (!conversor->ConvertirBloque({bloque.Datos(), static_cast<std::size_t>(n)})) return false;
  }
  return n == 0 && conversor->Terminar();
}

}  // namespace tildora
