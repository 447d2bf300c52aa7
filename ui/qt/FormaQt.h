// The top-level widget of a loaded form: it turns Qt's window events into the form's events.
#pragma once

#include <QWidget>

#include "Definiciones.h"
#include "Ventana.h"

namespace tildora::qt {

class FormaQt final : public QWidget {
 public:
  FormaQt(const capa::DefinicionFormulario& definicion, capa::Eventos& eventos);

  // Null once the form is unloaded: the widget may outlive it until Qt deletes it.
  capa::Eventos* eventos() const { return eventos_; }
  void Desconectar() { eventos_ = nullptr; }

  // Key preview for every widget of the window.
  void VigilarTeclas();

 protected:
  void closeEvent(QCloseEvent* evento) override;
  void dragEnterEvent(QDragEnterEvent* evento) override;
  void dropEvent(QDropEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  capa::Eventos* eventos_;
};

}  // namespace tildora::qt
