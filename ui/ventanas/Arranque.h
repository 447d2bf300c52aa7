// What the program's arguments ask for: the window, with the file to convert already in Origen
// (as "Open with" and a page dropped on the program's icon give it), its help or its version.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tildora::ventanas {

struct Arranque {
  enum class Accion { Ventana, Ayuda, Version, Uso };
  Accion accion = Accion::Ventana;
  std::string fichero;  // Ventana: the file for Origen, or empty
  std::string mensaje;  // Ayuda, Version and Uso: what to tell, Spanish, ending in a line end
};

// The arguments after the program's name: "-h" or "--help" (and "/?" on Windows), "--version",
// at most one file, "--" before a file whose name starts with "-".
Arranque LeerArgumentos(const std::vector<std::string>& argumentos);

}  // namespace tildora::ventanas
