#include "Formulario.h"

#include <cassert>
#include <utility>

namespace tildora::capa {

namespace {

template <typename Tabla, typename... Argumentos>
void Llamar(const Tabla& tabla, const Control& control, const Argumentos&... argumentos) {
  if (auto manejador = tabla.find(control.nombre); manejador != tabla.end()) {
    manejador->second(control.indice, argumentos...);
  }
}

}  // namespace

Formulario::Formulario(Programa& programa, DefinicionFormulario definicion)
    : programa_(programa), definicion_(std::move(definicion)) {}

Formulario::~Formulario() {
  if (!ventana_) return;
  Quitar();
  programa_.Olvidar(*this);
}

void Formulario::AlClick(std::string_view nombre, Manejador manejador) {
  click_[std::string(nombre)] = std::move(manejador);
}
void Formulario::AlRecibirFoco(std::string_view nombre, Manejador manejador) {
  foco_[std::string(nombre)] = std::move(manejador);
}
void Formulario::AlBajarRaton(std::string_view nombre, ManejadorRaton manejador) {
  bajarRaton_[std::string(nombre)] = std::move(manejador);
}
void Formulario::AlSubirRaton(std::string_view nombre, ManejadorRaton manejador) {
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

int Formulario::Buscar(std::string_view nombre, int indice) const {
  for (std::size_t i = 0; i < definicion_.controles.size(); ++i) {
    const Control& c = definicion_.controles[i];
    if (c.nombre == nombre && c.indice == indice) return static_cast<int>(i);
  }
  assert(!"no such control");
  return -1;
}

std::string Formulario::Texto(std::string_view nombre, int indice) const {
  return ventana_ ? ventana_->Texto(Buscar(nombre, indice)) : std::string();
}
void Formulario::PonerTexto(std::string_view nombre, int indice, std::string_view texto) {
  if (ventana_) ventana_->PonerTexto(Buscar(nombre, indice), texto);
}
void Formulario::Seleccionar(std::string_view nombre, int indice, int inicio, int longitud) {
  if (ventana_) ventana_->Seleccionar(Buscar(nombre, indice), inicio, longitud);
}
void Formulario::PonerColorFrente(std::string_view nombre, int indice, Color color) {
  if (ventana_) ventana_->PonerColorFrente(Buscar(nombre, indice), color);
}

void Formulario::Click(int c) {
  Llamar(click_, control(c));
}
void Formulario::RecibirFoco(int c) {
  Llamar(foco_, control(c));
}
void Formulario::BajarRaton(int c, const Raton& raton) {
  Llamar(bajarRaton_, control(c), raton);
}
void Formulario::SubirRaton(int c, const Raton& raton) {
  Llamar(subirRaton_, control(c), raton);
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

int Longitud(std::string_view texto) {
  int caracteres = 0;
  for (unsigned char c : texto) caracteres += (c & 0xC0) != 0x80;
  return caracteres;
}

}  // namespace tildora::capa
