/*
 * Makes one label of the Texto array act as a link: red while pressed, blue again on release, when
 * the homepage is launched.
 */
#include "Enlace.h"

#include <string>

#include "Direcciones.h"

namespace tildora::ventanas {

namespace {

// Colours hold blue in the high byte and red in the low one.
constexpr capa::Color kAzul = 0x00FF0000;
constexpr capa::Color kRojo = 0x000000FF;

}  // namespace

void ConectarEnlace(FormularioForm1& forma, capa::Lanzador& lanzador) {
  forma.AlBajarRaton("Texto", [&forma](int indice) {
    if (indice == forma.Indice(form1::kEnlace)) forma.PonerColorFrente(form1::kEnlace, kRojo);
  });
  forma.AlSubirRaton("Texto", [&forma, &lanzador](int indice) {
    // The other labels of the array share this handler.
    if (indice != forma.Indice(form1::kEnlace)) return;
    forma.PonerColorFrente(form1::kEnlace, kAzul);
    lanzador.Lanzar("EXPLORER " + std::string(kPaginaInicio), capa::kVentanaMinimizada);
  });
}

}  // namespace tildora::ventanas
