// The layer's toolkit on Qt 6 Widgets. Built after the QApplication, it makes the program
// Spanish whatever the locale, with Windows' faces mapped onto the fonts the system has.
#pragma once

#include <QTranslator>

#include "Plataforma.h"

namespace tildora::qt {

class PlataformaQt final : public capa::Plataforma {
 public:
  PlataformaQt();
  ~PlataformaQt() override;

  std::unique_ptr<capa::Ventana> CrearVentana(const capa::DefinicionFormulario& definicion,
                                              capa::Eventos& eventos) override;
  capa::Respuesta MostrarMensaje(capa::Ventana* propietario, std::string_view texto,
                                 capa::Estilo estilo, std::string_view titulo) override;
  capa::Eleccion AbrirFichero(capa::Ventana* propietario,
                              const capa::DialogoAbrir& dialogo) override;
  std::string DirectorioActual() override;
  std::string RutaSistema(std::string_view texto) override;
  bool Existe(const std::string& ruta) override;
  void Terminar() override;

 private:
  QTranslator traduccion_;
};

}  // namespace tildora::qt
