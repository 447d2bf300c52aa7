// What the windows need of the toolkit beyond their forms: one implementation per backend.
#pragma once

#include <memory>
#include <optional>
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
  // Buffer size: a chosen path must be shorter, in characters. The Windows dialog's buffer
  // holds at least any path the system accepts.
  int maxFichero;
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

  // Modal, owned by the given window. The full path chosen (UTF-8), or nothing on cancel,
  // on error, or when the path does not fit. A choice makes the chosen file's folder the
  // current directory.
  virtual std::optional<std::string> AbrirFichero(Ventana* propietario,
                                                  const DialogoAbrir& dialogo) = 0;

  virtual std::string DirectorioActual() = 0;  // UTF-8

  // A text the user typed (UTF-8) as the file system's own bytes for that path.
  virtual std::string RutaSistema(std::string_view texto) = 0;

  // Ends the event loop; the windows are already gone.
  virtual void Terminar() = 0;
};

}  // namespace tildora::capa
