#include "Examinar.h"

#include <optional>
#include <string>

namespace tildora::ventanas {

namespace {

using namespace capa;

constexpr int kLargoBuffer = 255;  // 254 characters and the terminating NUL

void Examinar(Formulario& form1) {
  Plataforma& plataforma = form1.programa().plataforma();
  const DialogoAbrir dialogo{
      {{"Página Web (*.htm, *.html)", "*.htm; *.html"}, {"Todos los archivos", "*.*"}},
      plataforma.DirectorioActual(),
      "Abrir fichero",
      kOcultarSoloLectura,
      kLargoBuffer,
  };
  std::optional<std::string> ruta = plataforma.AbrirFichero(form1.ventana(), dialogo);
  if (!ruta) return;
  ruta->erase(0, ruta->find_first_not_of(' '));
  form1.PonerTexto("Cuadro", 0, *ruta);
}

}  // namespace

void ConectarExaminar(Formulario& form1) {
  form1.AlClick("Examinar", [&form1](int) { Examinar(form1); });
}

}  // namespace tildora::ventanas
