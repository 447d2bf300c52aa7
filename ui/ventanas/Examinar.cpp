#include "Examinar.h"

#include <string>

#include "CuadroMensaje.h"
#include "MensajesForm1.h"

namespace tildora::ventanas {

namespace {

using namespace capa;

// The longest path the system takes, 32767 characters, and the terminating NUL.
constexpr int kLargoBuffer = 32768;

void Examinar(FormularioForm1& forma) {
  Plataforma& plataforma = forma.programa().plataforma();
  const DialogoAbrir dialogo{
      {{"Página Web (*.htm, *.html)", "*.htm; *.html"}, {"Todos los archivos", "*.*"}},
      plataforma.DirectorioActual(),
      "Abrir fichero",
      kOcultarSoloLectura,
      kLargoBuffer,
  };
  Eleccion eleccion = plataforma.AbrirFichero(forma.ventana(), dialogo);
  switch (eleccion.tipo) {
    case Eleccion::Tipo::Nada:
      break;
    case Eleccion::Tipo::Larga:
      // Never a silent keep of the path before, which GUARDAR would then convert.
      CuadroMensaje(forma).Mostrar(kMensajeRutaLarga, Estilo::Error);
      break;
    case Eleccion::Tipo::Ruta:
      eleccion.ruta.erase(0, eleccion.ruta.find_first_not_of(' '));
      forma.PonerTexto(form1::kOrigen, eleccion.ruta);
      break;
  }
}

}  // namespace

void ConectarExaminar(FormularioForm1& forma) {
  forma.AlClick("Examinar", [&forma](int) { Examinar(forma); });
}

}  // namespace tildora::ventanas
