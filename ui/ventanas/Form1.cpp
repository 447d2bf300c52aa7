/*
 * Builds the main window from one table of controls, ties its events to actions and runs the
 * conversion. Typing, Examinar and a dropped file all end up in Origen's text, and nothing acts on
 * that text until GUARDAR is pressed. GUARDAR then asks for confirmation, resolves the text to a
 * path and hands it to the engine, whose failure comes back as a message box.
 */
#include "Form1.h"

#include <cstdlib>
#include <string>

#include "CuadroMensaje.h"
#include "Direcciones.h"
#include "Enlace.h"
#include "Examinar.h"
#include "ListasCriterio.h"
#include "MensajesForm1.h"
#include "Motor.h"
#include "RutaPegada.h"
#include "Utf8.h"

namespace tildora::ventanas {

namespace {

using namespace capa;
using namespace form1;

// Sizes and places are in twips, 1440 to the inch: at 96 dots per inch 15 twips make a pixel, so
// the width of 6195 is 413 pixels. Places inside a frame count from that frame's corner.
DefinicionFormulario Definicion() {
  // The index both numbers the control and picks its rows in TextoLista, so the two cannot drift
  // apart. The columns stand 1320 twips apart and are 1095 wide, which leaves a gap of 225.
  const auto lista = [](Id id, int indice, Twips izquierda) {
    return Cuadro(id, "Lista", indice)
        .En(kCriterio)
        .Texto(TextoLista(indice))
        .Lugar(izquierda, 600, 1095, 2295)
        .Fondo(kColorMenu)
        .Opciones(kMultilinea);
  };
  DefinicionFormulario forma;
  forma.nombre = "Form1";
  forma.titulo = "Tildora 1.0, por Quelmar";
  forma.ancho = 6195;
  forma.alto = 3510;
  forma.posicion = Posicion::Gestor;
  forma.barraTareas = true;
  forma.aceptaFicheros = true;
  forma.controles = {
      Marco(kFicheros, "Ficheros").Texto("Fichero").Lugar(120, 240, 1695, 1695),
      Etiqueta(kEtiquetaOrigen, "Texto", 0)
          .En(kFicheros)
          .Texto("Origen:")
          .Lugar(120, 240, 975, 255)
          .Opciones(kTransparente),
      Boton(kExaminar, "Examinar", 0).En(kFicheros).Texto("Examinar").Lugar(720, 240, 855, 255),
      Cuadro(kOrigen, "Cuadro", 0).En(kFicheros).Lugar(120, 600, 1455, 285),
      Boton(kGuardar, "GUARDAR")
          .En(kFicheros)
          .Texto("GUARDAR")
          .Lugar(120, 1080, 1455, 435)
          .Letra({"Comic Sans MS", 12}),
      Marco(kBotones, "Botones").Lugar(120, 1920, 1695, 1335),
      Boton(kAyuda, "Boton", 0).En(kBotones).Texto("Ayuda").Lugar(240, 240, 1215, 375),
      Boton(kSalir, "Boton", 1).En(kBotones).Texto("Salir").Lugar(240, 720, 1215, 375),
      Marco(kCriterio, "Criterio").Texto("Criterio").Lugar(1920, 240, 4095, 3015),
      Etiqueta(kEtiquetaCriterio, "Texto", 2)
          .En(kCriterio)
          .Texto("Caracteres que se cambiarán:")
          .Lugar(120, 240, 2535, 255)
          .Opciones(kTransparente),
      lista(kLista0, 0, 120),
      lista(kLista1, 1, 1440),
      lista(kLista2, 2, 2760),
      Etiqueta(kAutor, "Texto", 3)
          .Texto("Quelmar")
          .Lugar(120, 3240, 1695, 255)
          .Opciones(kTransparente),
      Etiqueta(kEnlace, "Texto", 4)
          .Texto(std::string(kPaginaInicio))
          .Lugar(3120, 3240, 2895, 255)
          .Letra({"Comic Sans MS", 9.75, /*subrayada=*/true})
          .Frente(0x00FF0000)
          .Opciones(kTransparente | kCursorMano),
  };
  return forma;
}

}  // namespace

// The handlers keep `this`, so the object must stay at its address for as long as the form can
// raise events.
Form1::Form1(Programa& programa, Lanzador& lanzador, std::chrono::milliseconds esperaTurno)
    : programa_(programa),
      esperaTurno_(esperaTurno),
      formulario_(programa, Definicion()),
      ayuda_(programa) {
  // One box in the array: the source's.
  formulario_.AlRecibirFoco("Cuadro", [this](int) {
    formulario_.Seleccionar(kOrigen, 0,
                            static_cast<int>(CaracteresUtf8(formulario_.Texto(kOrigen))));
  });
  formulario_.AlClick("GUARDAR", [this](int) { Guardar(); });
  // Ayuda and Salir share the name "Boton" and differ by index; an index other than Salir's opens
  // the help.
  formulario_.AlClick("Boton", [this](int indice) {
    if (indice == formulario_.Indice(kSalir)) {
      programa_.Terminar();
    } else {
      ayuda_.Mostrar();
    }
  });
  formulario_.AlConsultarDescarga([this] {
    ayuda_.Descargar();
    return false;
  });
  formulario_.AlSoltarFichero(
      [this](const std::string& ruta) { formulario_.PonerTexto(kOrigen, ruta); });
  ConectarExaminar(formulario_);
  ConectarEnlace(formulario_, lanzador);
}

void Form1::Guardar() {
  CuadroMensaje cuadro(formulario_);
  const std::string texto = formulario_.Texto(kOrigen);
  if (texto.empty()) {
    cuadro.Mostrar(kMensajeRutaVacia, Estilo::Error, kTituloError);
    return;
  }
  // Asked before the path is resolved or a file touched; a reply other than Si leaves everything
  // as it was.
  if (cuadro.Mostrar(kMensajeConfirmar, Estilo::Pregunta) != Respuesta::Si) return;
  Opciones opciones;
  opciones.espera = esperaTurno_;
  // Qualified, because the member Guardar hides the engine's function of the same name. Success
  // shows no box.
  const Resultado resultado = tildora::Guardar(RutaOrigen(texto), opciones);
  if (!resultado) cuadro.Mostrar(MensajeFallo(resultado.fallo()), Estilo::Error);
}

std::string Form1::RutaOrigen(const std::string& texto) {
  Plataforma& plataforma = programa_.plataforma();
  std::string tecleada = plataforma.RutaSistema(texto);
  if (plataforma.Existe(tecleada)) return tecleada;
  // getenv gives null when HOME is not set, and a std::string cannot be made from null: the empty
  // text passed instead turns "~/" expansion off.
  const char* casa = kRutasWindows ? nullptr : std::getenv("HOME");
  const std::string pegada = RutaPegada(texto, kRutasWindows, casa ? casa : "");
  // Spaces alone stay a path, which the command then fails to open.
  return pegada.empty() ? tecleada : plataforma.RutaSistema(pegada);
}

}  // namespace tildora::ventanas
