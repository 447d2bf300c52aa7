// What the walk needs of each system; the walk itself is the same on all (Recorrido.cpp).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Manejador.h"
#include "Recorrido.h"

namespace tildora {

// Whether a name is a page's: it ends in ".htm" or ".html", in any letter case.
bool EsPagina(std::string_view nombre);
// The path of a name in a folder as the user gave it, with the system's separator.
std::string Unir(const std::string& carpeta, std::string_view nombre);

namespace recorrido {

enum class Tipo { Carpeta, Pagina, Fallo };

// A name in a folder that the walk takes: a folder, a page, or one it could not check.
struct Entrada {
  std::string nombre;
  Tipo tipo;
  Identidad identidad;    // of a page
  std::error_code error;  // of a failure
};

// A folder being walked, with the names in it still to come.
struct Nivel {
  std::shared_ptr<const Manejador> carpeta;
  Identidad identidad;
  std::string ruta;      // as the user reads it
  std::string apertura;  // a path that reaches it for PaginaRecorrida::apertura
  std::vector<Entrada> entradas;
  std::size_t siguiente = 0;
};

// Opens the folder given, following a link, and fills `nivel` but its names. A failure is added
// to the walk's errors.
bool AbrirRaiz(const std::string& carpeta, Nivel& nivel, Recorrido& recorrido);
// Opens the folder `nombre` of `padre` by its name there, never through a link, and fills
// `nivel` but its path and names. A name that is no longer a folder (gone, or made a link or a
// file since the listing) is passed over as if it had been listed so; a failure is added to the
// walk's errors under `ruta`.
bool Entrar(const Nivel& padre, const std::string& nombre, const std::string& ruta, Nivel& nivel,
            Recorrido& recorrido);
// Fills the folder's names with those the walk takes, each checked through the folder's handle,
// sorted as the system sorts names. Returns the error of a listing that could not be read to
// its end.
std::error_code Listar(Nivel& nivel);

}  // namespace recorrido
}  // namespace tildora
