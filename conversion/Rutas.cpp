/*
 * Turns Windows-style paths into local ones by text substitution alone, creating no folders.
 */
#include "Rutas.h"

#include <cstdlib>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace tildora {

#ifdef _WIN32

std::string RutaLocal(std::string_view rutaWindows) {
  return std::string(rutaWindows);
}

#else

namespace {

std::string Unidad() {
  const char* estado = std::getenv("XDG_STATE_HOME");
  if (estado && estado[0] == '/') return std::string(estado) + "/tildora";
  const char* casa = std::getenv("HOME");
  // A missing or relative HOME gives way to the password database, then to /tmp.
  if (!casa || casa[0] != '/') {
    const passwd* usuario = getpwuid(getuid());
    casa = usuario ? usuario->pw_dir : "/tmp";
  }
  return std::string(casa) + "/.local/state/tildora";
}

}  // namespace

std::string RutaLocal(std::string_view rutaWindows) {
  constexpr std::string_view kUnidad = "C:";
  std::string ruta = Unidad();
  // With HOME=/home/u and no XDG_STATE_HOME, "C:\WINDOWS" becomes
  // /home/u/.local/state/tildora/WINDOWS; "C:" alone gives the folder itself.
  if (rutaWindows.substr(0, kUnidad.size()) == kUnidad) rutaWindows.remove_prefix(kUnidad.size());
  for (char c : rutaWindows) ruta += c == '\\' ? '/' : c;
  return ruta;
}

#endif

}  // namespace tildora
