/*
 * Builds a message box for one call, blocks in its own event loop until the user closes it, and
 * turns the outcome into the layer's answer.
 */
#include "MensajeQt.h"

#include <QMessageBox>
#include <QPushButton>

#include "TextoQt.h"

namespace tildora::qt {

capa::Respuesta MostrarMensaje(QWidget* propietario, std::string_view texto, capa::Estilo estilo,
                               std::string_view titulo) {
  QMessageBox caja(propietario);
  caja.setWindowTitle(Texto(titulo));
  // Plain text stops Qt from guessing at rich text, so tags or entities quoted in a message appear
  // as typed.
  caja.setTextFormat(Qt::PlainText);
  caja.setText(SaltosQt(Texto(texto)));
  switch (estilo) {
    case capa::Estilo::Error:
      caja.setIcon(QMessageBox::Critical);
      caja.setDefaultButton(caja.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole));
      caja.exec();
      // With a single button there is nothing to tell apart, so closing the box counts as Aceptar
      // too.
      return capa::Respuesta::Aceptar;
    case capa::Estilo::Pregunta: {
      caja.setIcon(QMessageBox::Question);
      // Yes is the default, as on Windows; Esc and the close box answer No.
      QPushButton* si = caja.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
      QPushButton* no = caja.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
      caja.setDefaultButton(si);
      caja.setEscapeButton(no);
      caja.exec();
      return caja.clickedButton() == si ? capa::Respuesta::Si : capa::Respuesta::No;
    }
  }
  return capa::Respuesta::Aceptar;
}

}  // namespace tildora::qt
