#include "Form1.h"

#include <string>

#include "CuadroMensajeFormulario.h"
#include "Direcciones.h"
#include "Enlace.h"
#include "Examinar.h"
#include "Guardar.h"
#include "ListasCriterio.h"

namespace tildora::ventanas {

namespace {

using namespace capa;

constexpr int kSalir = 1;

DefinicionFormulario Definicion() {
  constexpr Color D = kColorPorDefecto;
  constexpr unsigned T = kTransparente;
  // clang-format off
  const auto lista = [](int indice, Twips izquierda) {
    return Control{"Criterio", Clase::Cuadro, "Lista", indice, TextoLista(indice),
                   izquierda, 600, 1095, 2295, {}, D, kColorMenu, kMultilinea};
  };
  return {"Form1", "Tildora 1.0, por Quelmar", 6195, 3510, Posicion::Gestor,
          /*barraTareas=*/true, /*vistaPreviaTeclas=*/false, /*aceptaFicheros=*/true, {
    {"", Clase::Marco, "Ficheros", kSinIndice, "Fichero", 120, 240, 1695, 1695},
    {"Ficheros", Clase::Etiqueta, "Texto", 0, "Origen:", 120, 240, 975, 255, {}, D, D, T},
    {"Ficheros", Clase::Boton, "Examinar", 0, "Examinar", 720, 240, 855, 255},
    {"Ficheros", Clase::Cuadro, "Cuadro", 0, "", 120, 600, 1455, 285},
    {"Ficheros", Clase::Boton, "GUARDAR", kSinIndice, "GUARDAR", 120, 1080, 1455, 435,
     {"Comic Sans MS", 12}},
    {"", Clase::Marco, "Botones", kSinIndice, "", 120, 1920, 1695, 1335},
    {"Botones", Clase::Boton, "Boton", 0, "Ayuda", 240, 240, 1215, 375},
    {"Botones", Clase::Boton, "Boton", 1, "Salir", 240, 720, 1215, 375},
    {"", Clase::Marco, "Criterio", kSinIndice, "Criterio", 1920, 240, 4095, 3015},
    {"Criterio", Clase::Etiqueta, "Texto", 2, "Caracteres que se cambiarán:", 120, 240, 2535, 255,
     {}, D, D, T},
    lista(0, 120),
    lista(1, 1440),
    lista(2, 2760),
    {"", Clase::Etiqueta, "Texto", 3, "Quelmar", 120, 3240, 1695, 255, {}, D, D, T},
    {"", Clase::Etiqueta, "Texto", 4, std::string(kPaginaInicio), 3120, 3240, 2895, 255,
     {"Comic Sans MS", 9.75, /*subrayada=*/true}, 0x00FF0000, D, T | kCursorMano},
  }};
  // clang-format on
}

}  // namespace

Form1::Form1(Programa& programa, Lanzador& lanzador)
    : programa_(programa), formulario_(programa, Definicion()), ayuda_(programa) {
  formulario_.AlRecibirFoco("Cuadro", [this](int indice) {
    formulario_.Seleccionar("Cuadro", indice, 0, Longitud(formulario_.Texto("Cuadro", indice)));
  });
  formulario_.AlClick("GUARDAR", [this](int) { Guardar(); });
  formulario_.AlClick("Boton", [this](int indice) {
    if (indice == kSalir) {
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
      [this](const std::string& ruta) { formulario_.PonerTexto("Cuadro", 0, ruta); });
  ConectarExaminar(formulario_);
  ConectarEnlace(formulario_, lanzador);
}

void Form1::Guardar() {
  CuadroMensajeFormulario cuadro(formulario_);
  const std::string texto = formulario_.Texto("Cuadro", 0);
  tildora::Guardar(programa_.plataforma().RutaSistema(texto), cuadro);
}

}  // namespace tildora::ventanas
