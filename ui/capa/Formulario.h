// A form of the program: its table of controls and its event handlers, one per event for a
// whole control array, each receiving the index. The form's window exists while it is loaded.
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
  using ManejadorRaton = std::function<void(int indice, const Raton& raton)>;

  Formulario(Programa& programa, DefinicionFormulario definicion);
  ~Formulario();
  Formulario(const Formulario&) = delete;
  Formulario& operator=(const Formulario&) = delete;

  void AlClick(std::string_view nombre, Manejador manejador);
  void AlRecibirFoco(std::string_view nombre, Manejador manejador);
  void AlBajarRaton(std::string_view nombre, ManejadorRaton manejador);
  void AlSubirRaton(std::string_view nombre, ManejadorRaton manejador);
  void AlPulsarTecla(std::function<void(int codigo)> manejador);
  // Runs before the form closes for any reason; returning true keeps it open.
  void AlConsultarDescarga(std::function<bool()> manejador);
  void AlSoltarFichero(std::function<void(const std::string& ruta)> manejador);

  // Loads the form if needed and shows it without blocking, or brings it to the front.
  void Mostrar();
  // Closes the form after its query-unload; nothing happens when it is not loaded.
  void Descargar();

  // Controls by name and index; on a form that is not loaded they read empty and do nothing.
  std::string Texto(std::string_view nombre, int indice) const;
  void PonerTexto(std::string_view nombre, int indice, std::string_view texto);
  void Seleccionar(std::string_view nombre, int indice, int inicio, int longitud);
  void PonerColorFrente(std::string_view nombre, int indice, Color color);

  Programa& programa() { return programa_; }
  Ventana* ventana() { return ventana_.get(); }  // owner of the form's dialogs

 private:
  friend class Programa;
  void Quitar();  // the window goes, no events

  int Buscar(std::string_view nombre, int indice) const;
  const Control& control(int posicion) const { return definicion_.controles.at(posicion); }

  void Click(int control) override;
  void RecibirFoco(int control) override;
  void BajarRaton(int control, const Raton& raton) override;
  void SubirRaton(int control, const Raton& raton) override;
  void PulsarTecla(int codigo) override;
  void PedirCierre() override;
  void SoltarFichero(const std::string& ruta) override;

  template <typename M>
  using Tabla = std::map<std::string, M, std::less<>>;

  Programa& programa_;
  DefinicionFormulario definicion_;
  std::unique_ptr<Ventana> ventana_;
  Tabla<Manejador> click_, foco_;
  Tabla<ManejadorRaton> bajarRaton_, subirRaton_;
  std::function<void(int)> tecla_;
  std::function<bool()> consultarDescarga_;
  std::function<void(const std::string&)> soltarFichero_;
};

// Characters (not bytes) in a UTF-8 text.
int Longitud(std::string_view texto);

}  // namespace tildora::capa
