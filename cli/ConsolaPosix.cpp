/*
 * An argument becomes one file whose shown name and opening path are the same text; streams and
 * arguments are used as they come.
 */
#include "Consola.h"

#include <unistd.h>

namespace tildora {

void PrepararConsola() {}

void PrepararArgumentos(int&, char**&) {}

void AnunciarEnMarcha() {}

void AnadirFichero(std::vector<Fichero>& ficheros, std::string_view argumento) {
  ficheros.push_back({std::string(argumento), std::string(argumento), nullptr});
}

bool SalidaEnTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

bool ErroresEnTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace tildora
