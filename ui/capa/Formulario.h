// A form of the program: its table of controls and its event handlers, one per event for a
// whole control array, each receiving the index. The form's window exists while it is loaded.
// A row whose id is not its row or whose container is not a frame above it, or a handler for
// an array the form lacks, is a fault of the program: it throws std::logic_error as the form
// is built, in every build.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Definiciones.h"
#include "Programa.h"
#include "Ventana.h"

namespace tildora::capa {

class Formulario : private Eventos {
 public:
  using Manejador = std::function<void(int indice)>;

  Formulario(Programa& programa, DefinicionFormulario definicion);
  ~Formulario();
  Formulario(const Formulario&) = delete;
  Formulario& operator=(const Formulario&) = delete;

  void AlClick(std::string_view nombre, Manejador manejador);
  void AlRecibirFoco(std::string_view nombre, Manejador manejador);
  void AlBajarRaton(std::string_view nombre, Manejador manejador);
  void AlSubirRaton(std::string_view nombre, Manejador manejador);
  void AlPulsarTecla(std::function<void(int codigo)> manejador);
  // Runs before the form closes for any reason; returning true keeps it open.
  void AlConsultarDescarga(std::function<bool()> manejador);
  void AlSoltarFichero(std::function<void(const std::string& ruta)> manejador);

  // Loads the form if needed and shows it without blocking, or brings it to the front.
  void Mostrar();
  // Closes the form after its query-unload; nothing happens when it is not loaded.
  void Descargar();

  Programa& programa() { return programa_; }
  Ventana* ventana() { return ventana_.get(); }  // owner of the form's dialogs

 protected:
  // Controls by row; on a form that is not loaded they read empty and do nothing.
  std::string Texto(int fila) const;
  void PonerTexto(int fila, std::string_view texto);
  void Seleccionar(int fila, int inicio, int longitud);
  void PonerColorFrente(int fila, Color color);
  const Control& control(int fila) const {
    return definicion_.controles.at(static_cast<std::size_t>(fila));
  }

 private:
  friend class Programa;
  void Quitar();  // the window goes, no events

  // The array exists and holds controls of the class that raises the event.
  void Comprobar(std::string_view nombre, Clase clase) const;

  void Click(int control) override;
  void RecibirFoco(int control) override;
  void BajarRaton(int control) override;
  void SubirRaton(int control) override;
  void PulsarTecla(int codigo) override;
  void PedirCierre() override;
  void SoltarFichero(const std::string& ruta) override;

  template <typename M>
  using Tabla = std::map<std::string, M, std::less<>>;

  Programa& programa_;
  DefinicionFormulario definicion_;
  std::unique_ptr<Ventana> ventana_;
  Tabla<Manejador> click_, foco_;
  Tabla<Manejador> bajarRaton_, subirRaton_;
  std::function<void(int)> tecla_;
  std::function<bool()> consultarDescarga_;
  std::function<void(const std::string&)> soltarFichero_;
};

// A form whose controls are named by the window's enumeration Id.
template <typename Id>
class FormularioDe final : public Formulario {
 public:
  using Formulario::Formulario;

  std::string Texto(Id id) const { return Formulario::Texto(Fila(id)); }
  void PonerTexto(Id id, std::string_view texto) { Formulario::PonerTexto(Fila(id), texto); }
  void Seleccionar(Id id, int inicio, int longitud) {
    Formulario::Seleccionar(Fila(id), inicio, longitud);
  }
  void PonerColorFrente(Id id, Color color) { Formulario::PonerColorFrente(Fila(id), color); }
  // Its index in its control array, as the handlers receive it.
  int Indice(Id id) const { return control(Fila(id)).indice; }
};

}  // namespace tildora::capa
