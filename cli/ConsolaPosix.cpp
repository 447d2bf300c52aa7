#include "Consola.h"

#include <unistd.h>

namespace tildora {

void PrepararConsola() {}

void PrepararArgumentos(int&, char**&) {}

void AnunciarEnMarcha() {}

void AnadirFichero(std::vector<std::string>& ficheros, std::string_view argumento) {
  ficheros.emplace_back(argumento);
}

bool SalidaEnTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

bool ErroresEnTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace tildora
