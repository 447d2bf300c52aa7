#include "Enlace.h"

#include <string>

#include "Direcciones.h"

namespace tildora::ventanas {

namespace {

constexpr int kEnlace = 4;
constexpr capa::Color kAzul = 0x00FF0000;
constexpr capa::Color kRojo = 0x000000FF;

}  // namespace

void ConectarEnlace(capa::Formulario& form1, capa::Lanzador& lanzador) {
  form1.AlBajarRaton("Texto", [&form1](int indice, const capa::Raton&) {
    if (indice == kEnlace) form1.PonerColorFrente("Texto", kEnlace, kRojo);
  });
  form1.AlSubirRaton("Texto", [&form1, &lanzador](int indice, const capa::Raton&) {
    if (indice != kEnlace) return;
    form1.PonerColorFrente("Texto", kEnlace, kAzul);
    lanzador.Lanzar("EXPLORER " + std::string(kPaginaInicio), capa::kVentanaMinimizada);
  });
}

}  // namespace tildora::ventanas
