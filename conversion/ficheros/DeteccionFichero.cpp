#include "DeteccionFichero.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "Paginas.h"
#include "Utf8.h"

namespace tildora {
namespace {

// Small, as the memory is fresh for every file and each thread has its own.
constexpr std::size_t kBloqueDeteccion = 64 * 1024;
// Several parts a thread, taken in turn, so that a thread the system lets wait holds up no
// one. Smaller parts, or a thread for less than kPorHilo, gain less than they cost.
constexpr std::int64_t kParteMinima = 1024 * 1024;
constexpr std::int64_t kPorHilo = 4 * 1024 * 1024;
constexpr unsigned kHilosMaximos = 8;
constexpr unsigned kPartesMaximas = 4 * kHilosMaximos;

struct Parte {
  std::int64_t desde = 0, hasta = 0;
  DetectorCodificacion detector;
  bool leida = true;  // no read error
};

// Feeds the part's bytes to its detector until they are done or decide the result, or another
// part has decided it.
void Examinar(const FicheroLectura& origen, Parte& parte, const Paginas& bloque,
              std::atomic<bool>& decidido) {
  for (std::int64_t posicion = parte.desde; posicion < parte.hasta;) {
    const auto pedidos = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(kBloqueDeteccion), parte.hasta - posicion));
    const std::ptrdiff_t n = origen.LeerEn(bloque.Datos(), pedidos, posicion);
    if (n <= 0) {
      parte.leida = n == 0;  // a file cut short meanwhile ends here
      return;
    }
    parte.detector.Alimentar({bloque.Datos(), static_cast<std::size_t>(n)});
    posicion += n;
    if (parte.detector.Decidido()) decidido = true;
    if (decidido) return;
  }
}

}  // namespace

std::optional<Codificacion> DetectarCodificacion(FicheroLectura& origen) {
  const std::int64_t tamano = origen.Tamano();
  const auto partes = static_cast<unsigned>(
      std::min<std::int64_t>(kPartesMaximas, std::max<std::int64_t>(tamano, 0) / kParteMinima));
  if (partes >= 2) {
    const unsigned hilos = std::min({partes, std::thread::hardware_concurrency(), kHilosMaximos,
                                     static_cast<unsigned>(tamano / kPorHilo)});
    return DetectarEnPartes(origen, tamano, {partes, std::max(1u, hilos)});
  }

  const Paginas bloque(kBloqueDeteccion);
  DetectorCodificacion detector;
  std::ptrdiff_t n = 0;
  while (!detector.Decidido() && (n = origen.Leer(bloque.Datos(), kBloqueDeteccion)) > 0) {
    detector.Alimentar({bloque.Datos(), static_cast<std::size_t>(n)});
  }
  if (!detector.Decidido() && n < 0) return std::nullopt;
  return detector.Resultado();
}

std::optional<Codificacion> DetectarEnPartes(const FicheroLectura& origen, std::int64_t tamano,
                                             Reparto reparto) {
  const unsigned partes = reparto.partes;
  const unsigned hilos = reparto.hilos;
  // Each cut moves past the continuation bytes that follow it, at most three, so that a
  // character is not split. A fourth would be invalid wherever the cut fell.
  std::vector<Parte> trozos(partes);
  std::int64_t desde = 0;
  for (unsigned i = 1; i <= partes; ++i) {
    std::int64_t corte = i == partes ? tamano : tamano / partes * i;
    if (i < partes && corte > desde) {
      unsigned char siguientes[3];
      const std::ptrdiff_t n = origen.LeerEn(reinterpret_cast<char*>(siguientes), 3, corte);
      if (n < 0) return std::nullopt;
      for (std::ptrdiff_t j = 0; j < n && ContinuacionUtf8(siguientes[j]); ++j) ++corte;
    }
    corte = std::max(corte, desde);
    Parte& parte = trozos[i - 1];
    parte.desde = desde;
    parte.hasta = corte;
    parte.detector = DetectorCodificacion(i == 1);
    desde = corte;
  }

  // Each thread's memory is taken here, on the caller's thread, where running out of it can be
  // reported.
  std::vector<Paginas> bloques;
  bloques.reserve(hilos);
  for (unsigned i = 0; i < hilos; ++i) bloques.emplace_back(kBloqueDeteccion);
  std::atomic<unsigned> siguiente{0};
  std::atomic<bool> decidido{false};
  const auto examinarPartes = [&](const Paginas& bloque) {
    for (unsigned i; !decidido && (i = siguiente++) < partes;) {
      Examinar(origen, trozos[i], bloque, decidido);
    }
  };
  std::vector<std::thread> otros;
  otros.reserve(hilos - 1);
  for (unsigned i = 1; i < hilos; ++i) {
    try {
      otros.emplace_back(examinarPartes, std::cref(bloques[i]));
    } catch (const std::exception&) {
      break;  // no thread to spare: the threads there are take the parts
    }
  }
  examinarPartes(bloques[0]);
  for (std::thread& h : otros) h.join();

  const bool bom = trozos[0].detector.Bom();
  bool valido = true, multibyte = false, leidas = true;
  for (const Parte& p : trozos) {
    valido = valido && p.detector.Valido();
    multibyte = multibyte || p.detector.Multibyte();
    leidas = leidas && p.leida;
  }
  // A part left unread decides nothing, unless the parts read already have.
  if (!leidas && !bom && valido) return std::nullopt;
  return DetectorCodificacion::Elegir(bom, valido, multibyte);
}

}  // namespace tildora
