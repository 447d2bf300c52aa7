#include "Examinar.h"

#include <optional>
#include <string>

namespace tildora::ventanas {

namespace {

using namespace capa;

constexpr int kLargoBuffer = 255;  // 254 characters and the terminating NUL

void Examinar(FormularioForm1& forma) {
  Plataforma& plataforma = forma.programa().plataforma();
  const DialogoAbrir dialogo{
      {{"Página Web (*.htm, *.html)", "*.htm; *.html"}, {"Todos los archivos", "*.*"}},
      plataforma.DirectorioActual(),
      "Abrir fichero",
      kOcultarSoloLectura,
      kLargoBuffer,
  };
  std::optional<std::string> ruta = plataforma.AbrirFichero(forma.ventana(), dialogo);
  if (!ruta) return;
  ruta->erase(0, ruta->find_first_not_of(' '));
  forma.PonerTexto(form1::kOrigen, *ruta);
}

}  // namespace

void ConectarExaminar(FormularioForm1& forma) {
  forma.AlClick("Examinar", [&forma](int) { Examinar(forma); });
}

}  // namespace tildora::ventanas
