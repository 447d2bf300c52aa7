#include "Consola.h"

namespace tildora {

void PrepararConsola() {}

void PrepararArgumentos(int&, char**&) {}

void AnadirFichero(std::vector<std::string>& ficheros, std::string_view argumento) {
  ficheros.emplace_back(argumento);
}

}  // namespace tildora
