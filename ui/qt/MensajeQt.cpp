#include "MensajeQt.h"

#include <QMessageBox>
#include <QPushButton>

#include "Plataforma.h"
#include "TextoQt.h"

namespace tildora::qt {

int MostrarMensaje(QWidget* propietario, std::string_view texto, int estilo,
                   std::string_view titulo) {
  QMessageBox caja(propietario);
  caja.setWindowTitle(Texto(titulo));
  caja.setTextFormat(Qt::PlainText);
  caja.setText(SaltosQt(Texto(texto)));
  switch (estilo & 0xF0) {
    case capa::kIconoError:
      caja.setIcon(QMessageBox::Critical);
      break;
    case capa::kIconoPregunta:
      caja.setIcon(QMessageBox::Question);
      break;
    default:
      break;
  }
  if ((estilo & 0x0F) == capa::kBotonesSiNo) {
    // Yes is the default, as on Windows; Esc and the close box answer No.
    QPushButton* si = caja.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
    QPushButton* no = caja.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    caja.setDefaultButton(si);
    caja.setEscapeButton(no);
    caja.exec();
    return caja.clickedButton() == si ? capa::kPulsadoSi : capa::kPulsadoNo;
  }
  caja.setDefaultButton(caja.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole));
  caja.exec();
  return capa::kPulsadoAceptar;
}

}  // namespace tildora::qt
