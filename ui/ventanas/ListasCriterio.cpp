#include "ListasCriterio.h"

#include <array>
#include <cstddef>

#include "TablaEntidades.h"

namespace tildora::ventanas {

namespace {

struct Grupo {
  std::size_t primera, filas;  // rows of the entity table
};

// Each list holds two groups of rows: lower and upper case, or ç/Ç and ñ/Ñ.
constexpr std::array<std::array<Grupo, 2>, 3> kListas{{
    {{{0, 5}, {5, 5}}},
    {{{10, 5}, {15, 5}}},
    {{{20, 2}, {22, 2}}},
}};

// The table's characters are Latin-1 codes.
void AgregarUtf8(std::string& texto, unsigned char latin1) {
  if (latin1 < 0x80) {
    texto += static_cast<char>(latin1);
  } else {
    texto += static_cast<char>(0xC0 | (latin1 >> 6));
    texto += static_cast<char>(0x80 | (latin1 & 0x3F));
  }
}

}  // namespace

std::string TextoLista(int indice) {
  std::string texto;
  bool primero = true;
  for (const Grupo& grupo : kListas.at(static_cast<std::size_t>(indice))) {
    if (!primero) texto += "\r\n";
    primero = false;
    for (std::size_t fila = grupo.primera; fila < grupo.primera + grupo.filas; ++fila) {
      AgregarUtf8(texto, TablaEntidades[fila].caracter);
      texto += " --> ";
      texto += TablaEntidades[fila].referencia;
      texto += "\r\n";
    }
  }
  return texto;
}

}  // namespace tildora::ventanas
