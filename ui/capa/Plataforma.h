// What the windows need of the toolkit beyond their forms: one implementation per backend.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CuadroMensaje.h"
#include "Definiciones.h"
#include "Ventana.h"

namespace tildora::capa {

// The open-file dialog's settings, as the Windows common dialog takes them.
struct Filtro {
  std::string_view descripcion;
  std::string_view patrones;  // "*.htm; *.html"; "*.*" is every file
};
inline constexpr unsigned kOcultarSoloLectura = 4;  // no read-only check box

struct DialogoAbrir {
  std::vector<Filtro> filtros;  // the first one is selected
  std::string dirInicial;       // UTF-8
  std::string_view titulo;
  unsigned banderas;  // the dialog accepts names of files that do not exist
  int maxFichero;     // buffer size: a chosen path must be shorter, in characters
};

// What the open-file dialog gave.
struct Eleccion {
  enum class Tipo {
    Nada,   // cancelled, or the dialog failed
    Ruta,   // a path was chosen
    Larga,  // a path was chosen that does not fit the buffer
  };
  Tipo tipo = Tipo::Nada;
  std::string ruta;  // the full path, UTF-8
};

class Plataforma {
 public:
  virtual ~Plataforma() = default;

  // Creates the window of a loaded form, with every control of its table, not yet shown.
  virtual std::unique_ptr<Ventana> CrearVentana(const DefinicionFormulario& definicion,
                                                Eventos& eventos) = 0;

  // Modal, owned by the given window (or none). Returns the button pressed.
  virtual Respuesta MostrarMensaje(Ventana* propietario, std::string_view texto, Estilo estilo,
                                   std::string_view titulo) = 0;

  // Modal, owned by the given window. A path chosen that fits makes the chosen file's folder
  // the current directory.
  virtual Eleccion AbrirFichero(Ventana* propietario, const DialogoAbrir& dialogo) = 0;

  virtual std::string DirectorioActual() = 0;  // UTF-8

  // A text the user typed (UTF-8) as the file system's own bytes for that path.
  virtual std::string RutaSistema(std::string_view texto) = 0;
  // Whether the path (as RutaSistema gives it) names something, a link that leads nowhere too.
  virtual bool Existe(const std::string& ruta) = 0;

  // Ends the event loop; the windows are already gone.
  virtual void Terminar() = 0;
};

}  // namespace tildora::capa
