// What the tool meets of its system: its arguments and the console its texts go to. The tool's
// texts and file names are UTF-8 throughout; on Windows they come from the wide command line and
// go to the console as Unicode (or, redirected, in the console's own code page), and the
// console is left as it was.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Recorrido.h"

namespace tildora {

// A file to convert: its name as the user reads it, and the path that opens it (the same but for
// names that a wildcard or a walk listed).
struct Fichero {
  std::string nombre;
  std::string ruta;
  std::shared_ptr<const Manejador> carpeta;  // the walked folder it is reached through
};

// Makes standard output and error take UTF-8.
void PrepararConsola();
// On Windows replaces the arguments with those of the wide command line, in UTF-8 (kept until
// the program ends).
void PrepararArgumentos(int& argc, char**& argv);
// Adds a file argument. On Windows a "*" or "?" in its last part stands for the files that
// match, as Windows tools take them (folders, hidden and system files left out, in the order of
// their names, each to be opened in the long form); with no match, or when it looks like an
// option ("/x"), the argument stands as it is, and fails to open. Elsewhere the shell has done
// that already.
void AnadirFichero(std::vector<Fichero>& ficheros, std::string_view argumento);

// On Windows, says for as long as the tool runs that a Tildora program is running (see
// TILDORA_EN_MARCHA); elsewhere nothing.
void AnunciarEnMarcha();

// Whether standard output, or standard error, is a terminal that a person reads.
bool SalidaEnTerminal();
bool ErroresEnTerminal();

}  // namespace tildora
