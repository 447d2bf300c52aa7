/*
 * Turns one row of a form's control table into a Qt widget. Crear picks the widget by the row's
 * class and sets its behaviour; CrearControl then adds the name, place, font, colours and cursor.
 * Text boxes, labels and buttons carry an Aviso, which ties them to their form and row and passes
 * their events to the form's Eventos, while frames and images report nothing. The container is the
 * parent of each widget, so Qt deletes the widget along with it.
 */
#include "ControlesQt.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Apariencia.h"
#include "TextoQt.h"

namespace tildora::qt {

namespace {

// Sends the form's events for one control, once the form is still loaded.
class Aviso {
 public:
  Aviso(FormaQt& forma, int posicion) : forma_(forma), posicion_(posicion) {}
  template <typename Metodo, typename... Argumentos>
  void operator()(Metodo metodo, const Argumentos&... argumentos) const {
    // The receiver is asked for at each event rather than kept, so an event that comes when the
    // form has none is dropped.
    if (capa::Eventos* eventos = forma_.eventos()) (eventos->*metodo)(posicion_, argumentos...);
  }

 private:
  FormaQt& forma_;
  int posicion_;
};

class CuadroQt final : public QLineEdit {
 public:
  CuadroQt(QWidget& padre, Aviso aviso) : QLineEdit(&padre), aviso_(aviso) {}

 protected:
  void focusInEvent(QFocusEvent* evento) override {
    // Qt's own handling goes first: on focus by Tab it selects the whole text, which would undo a
    // selection made by the form's handler.
    QLineEdit::focusInEvent(evento);
    aviso_(&capa::Eventos::RecibirFoco);
  }

 private:
  Aviso aviso_;
};

class ListaQt final : public QPlainTextEdit {
 public:
  ListaQt(QWidget& padre, Aviso aviso) : QPlainTextEdit(&padre), aviso_(aviso) {}

 protected:
  void focusInEvent(QFocusEvent* evento) override {
    QPlainTextEdit::focusInEvent(evento);
    aviso_(&capa::Eventos::RecibirFoco);
  }

 private:
  Aviso aviso_;
};

class EtiquetaQt final : public QLabel {
 public:
  EtiquetaQt(QWidget& padre, Aviso aviso) : QLabel(&padre), aviso_(aviso) {}

 protected:
  // Qt gives the release to the label that took the press.
  void mousePressEvent(QMouseEvent*) override { aviso_(&capa::Eventos::BajarRaton); }
  void mouseReleaseEvent(QMouseEvent*) override { aviso_(&capa::Eventos::SubirRaton); }

 private:
  Aviso aviso_;
};

// A colour left at kColorPorDefecto keeps the palette's own.
void Colorear(QWidget& widget, const capa::Control& control) {
  if (control.frente != capa::kColorPorDefecto) PonerFrente(widget, control.frente);
  if (control.fondo != capa::kColorPorDefecto) {
    QPalette paleta = widget.palette();
    const QColor color = ColorQt(control.fondo, paleta);
    // Text boxes paint their background with Base and labels with Window, so both are set and the
    // widget's kind does not matter here.
    paleta.setColor(QPalette::Base, color);
    paleta.setColor(QPalette::Window, color);
    widget.setPalette(paleta);
  }
}

QWidget* Crear(const capa::Control& control, QWidget& contenedor, Aviso aviso) {
  const QString texto = Texto(control.texto);
  switch (control.clase) {
    case capa::Clase::Marco:
      return new QGroupBox(texto, &contenedor);
    case capa::Clase::Etiqueta: {
      auto* etiqueta = new EtiquetaQt(contenedor, aviso);
      // A plain label never takes "&" as an access key, so both mnemonic settings show it.
      etiqueta->setTextFormat(Qt::PlainText);
      etiqueta->setText(texto);
      etiqueta->setWordWrap(true);
      etiqueta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      // Without the fill a label paints no background, so its fondo shows only when kTransparente
      // is off.
      etiqueta->setAutoFillBackground(!(control.opciones & capa::kTransparente));
      return etiqueta;
    }
    case capa::Clase::Cuadro:
      if (control.opciones & capa::kMultilinea) {
        auto* lista = new ListaQt(contenedor, aviso);
        lista->setPlainText(SaltosQt(texto));
        lista->setReadOnly(true);
        // Comes after setReadOnly, which resets these flags and would take away selection by
        // keyboard.
        lista->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        lista->setFocusPolicy(Qt::StrongFocus);
        lista->setTabChangesFocus(true);
        lista->setFrameShape(QFrame::NoFrame);
        lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Qt's default margin is 4 pixels, which would take room from a box that cannot show
        // scroll bars.
        lista->document()->setDocumentMargin(1);
        lista->setAcceptDrops(false);
        return lista;
      } else {
        auto* cuadro = new CuadroQt(contenedor, aviso);
        cuadro->setText(texto);
        cuadro->setAcceptDrops(false);  // a dropped file goes to the form
        return cuadro;
      }
    case capa::Clase::Boton: {
      auto* boton = new QPushButton(texto, &contenedor);
      boton->setAutoDefault(true);  // Enter presses the focused button, as Space does
      boton->setFocusPolicy(Qt::StrongFocus);
      // The lambda holds its own copy of aviso, which outlives this call, but the form it refers
      // to must outlive the button.
      QObject::connect(boton, &QPushButton::clicked, [aviso] { aviso(&capa::Eventos::Click); });
      return boton;
    }
    case capa::Clase::Imagen: {
      auto* imagen = new QLabel(&contenedor);
      imagen->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);  // two pixels, as Windows
      imagen->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      imagen->setPixmap(Imagen(control.imagen));
      return imagen;
    }
  }
  return nullptr;
}

}  // namespace

QWidget* CrearControl(const capa::Control& control, int posicion, QWidget& contenedor,
                      FormaQt& forma, double ppp) {
  QWidget* widget = Crear(control, contenedor, Aviso(forma, posicion));
  // Index 2 of an array named Texto gives "Texto(2)"; a control outside an array keeps its bare
  // name.
  widget->setObjectName(
      control.indice == capa::kSinIndice
          ? Texto(control.nombre)
          : QStringLiteral("%1(%2)").arg(Texto(control.nombre)).arg(control.indice));
  // Each value is rounded by itself. At 96 pixels per inch a pixel is 15 twips, so Lugar(120, 240,
  // 975, 255) gives position 8, 16 and size 65 by 17.
  widget->setGeometry(Pixeles(control.izquierda, ppp), Pixeles(control.arriba, ppp),
                      Pixeles(control.ancho, ppp), Pixeles(control.alto, ppp));
  // A row with no face name keeps the font the widget already has, so its size and underline are
  // not applied either.
  if (!control.fuente.nombre.empty()) widget->setFont(FuenteQt(control.fuente));
  Colorear(*widget, control);
  if (control.opciones & capa::kCursorMano) widget->setCursor(CursorMano());
  return widget;
}

}  // namespace tildora::qt
