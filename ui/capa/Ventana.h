// What a backend gives for one loaded form, and the events it reports back.
// Controls are named by their position in the form's control table.
#pragma once

#include <string>
#include <string_view>

#include "Definiciones.h"

namespace tildora::capa {

// Raised by the backend, always on the one UI thread.
class Eventos {
 public:
  virtual void Click(int control) = 0;        // push button
  virtual void RecibirFoco(int control) = 0;  // text box
  // A label pressed, and released (to the one pressed), with any button.
  virtual void BajarRaton(int control) = 0;
  virtual void SubirRaton(int control) = 0;
  // Key preview: a character code (27 Esc, 13 Enter, 8 Backspace, or the character).
  virtual void PulsarTecla(int codigo) = 0;
  // The user or the system asks to close the form; the backend then leaves it to the form.
  virtual void PedirCierre() = 0;
  virtual void SoltarFichero(const std::string& ruta) = 0;  // UTF-8

 protected:
  ~Eventos() = default;
};

// A form on screen. Destroying it removes the window at once and raises no more events.
class Ventana {
 public:
  virtual ~Ventana() = default;
  virtual void Mostrar() = 0;  // show without blocking; a shown window comes to the front
  // Text boxes; UTF-8, lines end in "\r\n".
  virtual std::string Texto(int control) const = 0;
  virtual void PonerTexto(int control, std::string_view texto) = 0;
  // Single-line text boxes; in characters.
  virtual void Seleccionar(int control, int inicio, int longitud) = 0;
  virtual void PonerColorFrente(int control, Color color) = 0;
};

}  // namespace tildora::capa
