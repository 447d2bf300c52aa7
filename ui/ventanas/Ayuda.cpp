#include "Ayuda.h"

#include <string>

#include "Direcciones.h"

namespace tildora::ventanas {

namespace {

using namespace capa;

constexpr int kTeclaEsc = 27;

DefinicionFormulario Definicion() {
  constexpr unsigned T = kTransparente;
  // clang-format off
  return {"Ayuda", "Sobre Tildora", 7560, 6195, Posicion::CentroPantalla,
          /*barraTareas=*/false, /*vistaPreviaTeclas=*/true, /*aceptaFicheros=*/false, {
    {"", Clase::Etiqueta, "Texto", 0, "Versión 1.0", 240, 240, 1335, 255,
     {"MS Sans Serif", 12}, 0x00404040, kColorPorDefecto, T},
    {"", Clase::Etiqueta, "Texto", 1, "(Julio 2001)", 240, 720, 975, 255, {}, kColorPorDefecto,
     kColorPorDefecto, T},
    {"", Clase::Etiqueta, "Texto", 8, "Freeware", 240, 1200, 975, 255, {}, 0x000040C0,
     kColorPorDefecto, T},
    {"", Clase::Etiqueta, "Texto", 2, "Programado en C++ por Quelmar.", 120, 1560, 1695, 495, {},
     kColorPorDefecto, kColorPorDefecto, T},
    {"", Clase::Etiqueta, "Texto", 3, "Bugs, críticas, comentarios, etc a: ", 120, 2280, 1695, 375,
     {}, kColorPorDefecto, kColorPorDefecto, T},
    {"", Clase::Etiqueta, "Texto", 4, std::string(kCorreo), 120, 2880, 1695, 255, {}, 0x00FF0000,
     kColorPorDefecto, T},
    {"", Clase::Etiqueta, "Texto", 5, "Gracias por utilizar este programa.", 120, 3360, 1695, 495,
     {}, kColorPorDefecto, kColorPorDefecto, T},
    {"", Clase::Etiqueta, "Texto", 6, "¿Qué es, qué hace, y para qué sirve Tildora?", 360, 4320,
     6975, 375, {"Arial", 14.25}, kColorPorDefecto, kColorPorDefecto, T},
    {"", Clase::Etiqueta, "Texto", 7,
     "   Su función es muy simple: hacer que los caracteres especiales de una página web sean "
     "visibles en cualquier país y navegador. Lo que hace es transformar las vocales con acento, "
     "eñes y ces con cedilla (ç) a su equivalente ISO Latin-1: la á pasa a &aacute; , la È a "
     "&Egrave; , la ñ a &ntilde; , etc.",
     240, 4800, 6975, 1215, {"MS Sans Serif", 9.75}, kColorPorDefecto, kColorPorDefecto,
     T | kSinMnemonicos},
    {"", Clase::Imagen, "Imagen", kSinIndice, "", 2160, 120, 5310, 3990, {}, kColorPorDefecto,
     kColorPorDefecto, 0, Recurso::Titulo},
  }};
  // clang-format on
}

}  // namespace

Ayuda::Ayuda(Programa& programa) : formulario_(programa, Definicion()) {
  formulario_.AlPulsarTecla([this](int codigo) {
    if (codigo == kTeclaEsc) formulario_.Descargar();
  });
}

}  // namespace tildora::ventanas
