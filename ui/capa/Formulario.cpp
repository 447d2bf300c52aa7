/*
 * Checks a form's control table once, as the form is built, then relays between its window and its
 * handlers. The first Mostrar creates the window and enters the form in the program's list; from
 * then on events come in by row, are turned into an array name and index, and reach the handler
 * registered for that name. A null ventana_ is the mark of a form that is not loaded. Descargar
 * drops the window before it tells the program, which may then end the event loop.
 */
#include "Formulario.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tildora::capa {

namespace {

// An array without a handler ignores the event. A control outside any array passes kSinIndice, -1,
// as its index.
template <typename Tabla, typename... Argumentos>
void Llamar(const Tabla& tabla, const Control& control, const Argumentos&... argumentos) {
  if (auto manejador = tabla.find(control.nombre); manejador != tabla.end()) {
    manejador->second(control.indice, argumentos...);
  }
}

}  // namespace

Formulario::Formulario(Programa& programa, DefinicionFormulario definicion)
    : programa_(programa), definicion_(std::move(definicion)) {
  const std::vector<Control>& controles = definicion_.controles;
  for (std::size_t fila = 0; fila < controles.size(); ++fila) {
    const Control& c = controles[fila];
    const std::string nombre = std::string(definicion_.nombre) + "." + std::string(c.nombre);
    if (c.id != static_cast<int>(fila)) {
      throw std::logic_error(nombre + ": its id is not its row in the table");
    }
    // The range tests come first, so the lookup stays inside the table. A frame must precede its
    // contents: row 3 may sit in a frame at row 1, but not in row 3 or 5.
    const bool enMarco = c.contenedor >= 0 && c.contenedor < c.id &&
                         controles[static_cast<std::size_t>(c.contenedor)].clase == Clase::Marco;
    if (c.contenedor != kFormulario && !enMarco) {
      throw std::logic_error(nombre + ": its container is not a frame above it");
    }
  }
}

// Leaves the program's list without the query-unload and, unlike Descargar, without ending the
// event loop even if this was the last loaded form.
Formulario::~Formulario() {
  if (!ventana_) return;
  Quitar();
  programa_.Olvidar(*this);
}

// One row with both the name and the class is enough; the other rows of that name are not checked.
void Formulario::Comprobar(std::string_view nombre, Clase clase) const {
  for (const Control& c : definicion_.controles) {
    if (c.nombre == nombre && c.clase == clase) return;
  }
  throw std::logic_error(std::string(definicion_.nombre) + ": no control array " +
                         std::string(nombre) + " of the class that raises this event");
}

void Formulario::AlClick(std::string_view nombre, Manejador manejador) {
  Comprobar(nombre, Clase::Boton);
  // Registering again for the same array replaces the earlier handler.
  click_[std::string(nombre)] = std::move(manejador);
}
void Formulario::AlRecibirFoco(std::string_view nombre, Manejador manejador) {
  Comprobar(nombre, Clase::Cuadro);
  foco_[std::string(nombre)] = std::move(manejador);
}
void Formulario::AlBajarRaton(std::string_view nombre, Manejador manejador) {
  Comprobar(nombre, Clase::Etiqueta);
  bajarRaton_[std::string(nombre)] = std::move(manejador);
}
void Formulario::AlSubirRaton(std::string_view nombre, Manejador manejador) {
  Comprobar(nombre, Clase::Etiqueta);
  subirRaton_[std::string(nombre)] = std::move(manejador);
}
void Formulario::AlPulsarTecla(std::function<void(int)> manejador) {
  tecla_ = std::move(manejador);
}
void Formulario::AlConsultarDescarga(std::function<bool()> manejador) {
  consultarDescarga_ = std::move(manejador);
}
void Formulario::AlSoltarFichero(std::function<void(const std::string&)> manejador) {
  soltarFichero_ = std::move(manejador);
}

void Formulario::Mostrar() {
  if (!ventana_) {
    ventana_ = programa_.plataforma().CrearVentana(definicion_, *this);
    // Listed only once the window exists, so a creation that throws leaves the form unloaded and
    // out of the list.
    programa_.Cargado(*this);
  }
  ventana_->Mostrar();
}

void Formulario::Descargar() {
  if (!ventana_) return;
  if (consultarDescarga_ && consultarDescarga_()) return;
  Quitar();
  programa_.Descargado(*this);
}

void Formulario::Quitar() {
  ventana_.reset();
}

std::string Formulario::Texto(int fila) const {
  // Throws std::out_of_range for a bad row; a negative one becomes a huge index and fails too.
  control(fila);  // a row that exists, loaded or not
  return ventana_ ? ventana_->Texto(fila) : std::string();
}
void Formulario::PonerTexto(int fila, std::string_view texto) {
  control(fila);
  if (ventana_) ventana_->PonerTexto(fila, texto);
}
void Formulario::Seleccionar(int fila, int inicio, int longitud) {
  control(fila);
  if (ventana_) ventana_->Seleccionar(fila, inicio, longitud);
}
void Formulario::PonerColorFrente(int fila, Color color) {
  control(fila);
  if (ventana_) ventana_->PonerColorFrente(fila, color);
}

void Formulario::Click(int c) {
  Llamar(click_, control(c));
}
void Formulario::RecibirFoco(int c) {
  Llamar(foco_, control(c));
}
void Formulario::BajarRaton(int c) {
  Llamar(bajarRaton_, control(c));
}
void Formulario::SubirRaton(int c) {
  Llamar(subirRaton_, control(c));
}
void Formulario::PulsarTecla(int codigo) {
  if (tecla_) tecla_(codigo);
}
void Formulario::PedirCierre() {
  Descargar();
}
void Formulario::SoltarFichero(const std::string& ruta) {
  if (soltarFichero_) soltarFichero_(ruta);
}

}  // namespace tildora::capa
