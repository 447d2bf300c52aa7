#include "Consola.h"

namespace tildora {

void PrepararConsola() {}

std::string ParaConsola(std::string_view utf8) {
  return std::string(utf8);
}

}  // namespace tildora
