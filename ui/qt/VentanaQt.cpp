/*
 * Builds a form's widgets from its control table and then serves the layer's calls on them by row
 * number. The constructor fills controles_ in table order, and the other methods look their widget
 * up there, so a row number outside the table throws from at(). Text passes through the TextoQt
 * conversions on its way in and out.
 */
#include "VentanaQt.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>

#include "Apariencia.h"
#include "ControlesQt.h"

namespace tildora::qt {

VentanaQt::VentanaQt(const capa::DefinicionFormulario& definicion, capa::Eventos& eventos)
    : forma_(new FormaQt(definicion, eventos)),
      centrar_(definicion.posicion == capa::Posicion::CentroPantalla) {
  const double ppp = PuntosPorPulgada();
  QWidget* anterior = nullptr;
  for (const capa::Control& control : definicion.controles) {
    // A frame comes before what it holds.
    QWidget& contenedor =
        control.contenedor == capa::kFormulario ? *forma_ : *Widget(control.contenedor);
    // Before the push_back, the size of controles_ is this row's own position.
    QWidget* widget =
        CrearControl(control, static_cast<int>(controles_.size()), contenedor, *forma_, ppp);
    controles_.push_back(widget);
    if (widget->focusPolicy() & Qt::TabFocus) {
      // The table's order is the tab order; the first stop has the focus when the form opens.
      if (anterior) {
        QWidget::setTabOrder(anterior, widget);
      } else {
        widget->setFocus();
      }
      anterior = widget;
    }
  }
  // Must follow the loop: the key filter is installed only on children that already exist.
  if (definicion.vistaPreviaTeclas) forma_->VigilarTeclas();
}

VentanaQt::~VentanaQt() {
  // This may run inside an event of the widget itself: Qt deletes it once the event is over.
  forma_->Desconectar();
  forma_->hide();
  forma_->deleteLater();
}

void VentanaQt::Mostrar() {
  if (forma_->isVisible()) {
    forma_->raise();
  } else {
    if (centrar_) {
      const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
      // For a 400x300 form on a free area of 1920x1040 at the origin, (959,519) minus (199,149)
      // puts the corner at (760,370).
      forma_->move(pantalla.center() - forma_->rect().center());
    }
    forma_->show();
  }
  forma_->activateWindow();
}

std::string VentanaQt::Texto(int control) const {
  QWidget* widget = Widget(control);
  if (auto* cuadro = qobject_cast<QLineEdit*>(widget)) return Utf8(cuadro->text());
  if (auto* lista = qobject_cast<QPlainTextEdit*>(widget)) {
    return Utf8(SaltosWindows(lista->toPlainText()));
  }
  return {};
}

void VentanaQt::PonerTexto(int control, std::string_view texto) {
  QWidget* widget = Widget(control);
  if (auto* cuadro = qobject_cast<QLineEdit*>(widget)) {
    cuadro->setText(qt::Texto(texto));
  } else if (auto* lista = qobject_cast<QPlainTextEdit*>(widget)) {
    lista->setPlainText(SaltosQt(qt::Texto(texto)));
  }
}

void VentanaQt::Seleccionar(int control, int inicio, int longitud) {
  if (auto* cuadro = qobject_cast<QLineEdit*>(Widget(control))) {
    const QString texto = cuadro->text();
    const int desde = PosicionQt(texto, inicio);
    // The length is counted from the selection's start, so surrogate pairs before it do not
    // matter; both values stop at the text's end.
    cuadro->setSelection(desde, PosicionQt(texto.mid(desde), longitud));
  }
}

void VentanaQt::PonerColorFrente(int control, capa::Color color) {
  PonerFrente(*Widget(control), color);
}

}  // namespace tildora::qt
