// What a folder argument stands for with -r: the HTML pages below it.
#pragma once

#include <string>
#include <vector>

namespace tildora {

// True when the path names a folder; a link given by name is followed.
bool EsCarpeta(const std::string& ruta);

struct Recorrido {
  std::vector<std::string> ficheros;
  std::vector<std::string> ilegibles;  // folders below that could not be read
};

// Every .htm and .html file below the folder (in any letter case), sorted by path. Links below
// it, to folders or to files, are not followed: the pages are those of this tree alone.
Recorrido Recorrer(const std::string& carpeta);

}  // namespace tildora
