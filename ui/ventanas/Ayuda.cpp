/*
 * Describes the help window as a table of labels and one picture, and gives it a single behaviour
 * of its own: Esc unloads it. Definicion builds the whole description by value, and the
 * constructor hands it to formulario_ before attaching the key handler.
 */
#include "Ayuda.h"

#include <string>
#include <utility>

#include "Direcciones.h"

namespace tildora::ventanas {

namespace {

using namespace capa;
using namespace ayuda;

constexpr int kTeclaEsc = 27;

DefinicionFormulario Definicion() {
  // The labels share the name Texto and differ by index, which is separate from their row in the
  // table.
  const auto etiqueta = [](Id id, int indice, std::string texto, Twips x, Twips y, Twips ancho,
                           Twips alto) {
    return Etiqueta(id, "Texto", indice)
        .Texto(std::move(texto))
        .Lugar(x, y, ancho, alto)
        .Opciones(kTransparente);
  };
  DefinicionFormulario forma;
  forma.nombre = "Ayuda";
  forma.titulo = "Sobre Tildora";
  // Sizes are in twips, 1440 to the inch: at 96 dots per inch, 7560 by 6195 is 504 by 413 pixels.
  forma.ancho = 7560;
  forma.alto = 6195;
  forma.posicion = Posicion::CentroPantalla;
  // Without key preview the form would not be told of Esc.
  forma.vistaPreviaTeclas = true;
  // Rows must keep the order of Id, whose values are row positions: kFreeware is row 2 although
  // its index is 8. The description turns mnemonics off because its text contains literal
  // ampersands.
  forma.controles = {
      etiqueta(kVersion, 0, "Versión 1.0", 240, 240, 1335, 255)
          .Letra({"MS Sans Serif", 12})
          .Frente(0x00404040),
      etiqueta(kFecha, 1, "(Julio 2001)", 240, 720, 975, 255),
      etiqueta(kFreeware, 8, "Freeware", 240, 1200, 975, 255).Frente(0x000040C0),
      etiqueta(kCredito, 2, "Programado en C++ por Quelmar.", 120, 1560, 1695, 495),
      etiqueta(kComentarios, 3, "Bugs, críticas, comentarios, etc a: ", 120, 2280, 1695, 375),
      etiqueta(kContacto, 4, std::string(kCorreo), 120, 2880, 1695, 255).Frente(0x00FF0000),
      etiqueta(kGracias, 5, "Gracias por utilizar este programa.", 120, 3360, 1695, 495),
      etiqueta(kPregunta, 6, "¿Qué es, qué hace, y para qué sirve Tildora?", 360, 4320, 6975, 375)
          .Letra({"Arial", 14.25}),
      etiqueta(kDescripcion, 7,
               "   Su función es muy simple: hacer que los caracteres especiales de una página "
               "web sean visibles en cualquier país y navegador. Lo que hace es transformar las "
               "vocales con acento, eñes y ces con cedilla (ç) a su equivalente ISO Latin-1: la "
               "á pasa a &aacute; , la È a &Egrave; , la ñ a &ntilde; , etc.",
               240, 4800, 6975, 1215)
          .Letra({"MS Sans Serif", 9.75})
          .Opciones(kTransparente | kSinMnemonicos),
      Imagen(kImagen, "Imagen").Lugar(2160, 120, 5310, 3990).Imagen(Recurso::Titulo),
  };
  return forma;
}

}  // namespace

Ayuda::Ayuda(Programa& programa) : formulario_(programa, Definicion()) {
  // The handler keeps this, so the object must stay where it was built.
  formulario_.AlPulsarTecla([this](int codigo) {
    if (codigo == kTeclaEsc) formulario_.Descargar();
  });
}

}  // namespace tildora::ventanas
