// The walk of a folder argument: the HTML pages below it, each handed on with the folder that
// holds it kept open, so that a page can be reached again through that folder alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace tildora {

// What tells a file from every other on the system: device and inode on POSIX, the volume's
// serial number and the file's index on Windows.
struct Identidad {
  std::uint64_t dispositivo = 0, indice = 0;
  bool operator==(const Identidad& o) const {
    return dispositivo == o.dispositivo && indice == o.indice;
  }
  bool operator!=(const Identidad& o) const { return !(*this == o); }
  bool operator<(const Identidad& o) const {
    return dispositivo != o.dispositivo ? dispositivo < o.dispositivo : indice < o.indice;
  }
};

class Manejador;  // the file layer's own handle of an open file or folder

struct PaginaRecorrida {
  std::shared_ptr<const Manejador> carpeta;  // the folder that holds it, open
  std::string nombre;                        // its name in that folder
  Identidad identidad;                       // of the regular file the walk saw there
  std::string ruta;      // for the user: the folder as given and the names below it
  std::string apertura;  // a path that reaches it through the held folder, for what opens pages
                         // by path: no folder on the way is looked up again by name (POSIX,
                         // through /proc/self/fd), and no name is rewritten (Windows, the long
                         // form)
};

// What could not be done below the folder, on the path of the error.
enum class FalloRecorrido {
  Abrir,      // a folder could not be opened
  Listar,     // its names could not be read
  Comprobar,  // what a name is could not be found out
  Bucle,      // a folder is one of those that hold it (a bind mount of one above it)
};

struct ErrorRecorrido {
  std::string ruta;
  FalloRecorrido fallo;
  std::error_code error;  // the system's reason (errno or GetLastError); none for a loop
};

struct Recorrido {
  std::vector<PaginaRecorrida> paginas;  // sorted by path, the names of each folder by their bytes
                                         // (on Windows as Windows sorts them, letter case aside)
  std::vector<ErrorRecorrido> errores;   // in the same order
};

// True when the path names a folder; a link given by name is followed.
bool EsCarpeta(const std::string& ruta);

// Every .htm and .html file below the folder (in any letter case), and every folder or entry
// that could not be opened, listed or checked. The folder given is followed if it is a link;
// nothing below it that is a link (a symbolic link, a junction or another reparse point) is, to
// a folder or to a file, so the pages are those of this tree alone; special files are left out.
// Each entry's type and identity come from its folder's open handle, never from a path, so
// there is no limit on the depth.
Recorrido Recorrer(const std::string& carpeta);

}  // namespace tildora
