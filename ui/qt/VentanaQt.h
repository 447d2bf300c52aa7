// A loaded form in Qt: its top-level widget with one widget per row of the control table.
#pragma once

#include <QPointer>
#include <cstddef>
#include <vector>

#include "FormaQt.h"
#include "Ventana.h"

namespace tildora::qt {

class VentanaQt final : public capa::Ventana {
 public:
  VentanaQt(const capa::DefinicionFormulario& definicion, capa::Eventos& eventos);
  ~VentanaQt() override;

  void Mostrar() override;
  std::string Texto(int control) const override;
  void PonerTexto(int control, std::string_view texto) override;
  void Seleccionar(int control, int inicio, int longitud) override;
  void PonerColorFrente(int control, capa::Color color) override;

  QWidget* widget() const { return forma_; }  // owner of the form's dialogs

 private:
  FormaQt* forma_;
  // By position in the table, as the layer counts it.
  QWidget* Widget(int control) const { return controles_.at(static_cast<std::size_t>(control)); }
  std::vector<QWidget*> controles_;
  bool centrar_;
};

}  // namespace tildora::qt
