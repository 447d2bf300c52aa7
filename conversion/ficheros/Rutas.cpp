#include "Rutas.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tildora {
namespace {

std::string SinBarrasFinales(std::string ruta) {
  while (ruta.size() > 1 && ruta.back() == '/') ruta.pop_back();
  return ruta;
}

}  // namespace

std::optional<UbicacionUnidad> UbicarUnidad() {
  const char* estado = std::getenv("XDG_STATE_HOME");
  if (estado && estado[0] == '/') {
    const std::string ruta = SinBarrasFinales(estado);
    if (ruta == "/") return UbicacionUnidad{"/", {"tildora"}};
    const auto barra = ruta.rfind('/');
    return UbicacionUnidad{barra == 0 ? "/" : ruta.substr(0, barra),
                           {ruta.substr(barra + 1), "tildora"}};
  }
  // A shared place such as /tmp would be no one's own: without a home there is no drive.
  const char* casa = std::getenv("HOME");
  if (!casa) {
    const passwd* usuario = getpwuid(getuid());
    casa = usuario ? usuario->pw_dir : nullptr;
  }
  if (!casa || casa[0] != '/') return std::nullopt;
  return UbicacionUnidad{SinBarrasFinales(casa), {".local", "state", "tildora"}};
}

}  // namespace tildora
