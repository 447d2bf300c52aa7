/*
 * Puts the program's main window on screen for the UI tests, finds its widgets by object name and
 * answers the modal windows that open over it. Forma is the lookup that both the constructor and
 * the header's Control rest on. A Modales has to exist before the click that opens a window,
 * because its timer ticks inside that window's event loop and hands the window to the next action.
 * Leer and Pulsar read and click a message box from within such actions, and leave other kinds of
 * widget alone.
 */
#include "Banco.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace tildora::prueba {

namespace {

QString SinAcceso(QString texto) {
  return texto.remove(u'&');
}

}  // namespace

// Members are built in the order the header declares them, so the platform and the launcher exist
// before the program and the form that take them, and outlive both.
Banco::Banco() : programa_(plataforma_, "Tildora"), form1_(programa_, lanzador_) {
  form1_.Mostrar();
  QWidget* forma = Forma("Form1");
  // Keyboard focus depends on an active window. A failure here only warns, and the test then goes
  // on.
  if (forma && !QTest::qWaitForWindowActive(forma)) qWarning("Form1 did not become active");
}

QWidget* Forma(const char* nombre) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->objectName() == QLatin1String(nombre)) return widget;
  }
  return nullptr;
}

Modales::Modales(std::vector<Accion> acciones, int limiteMs)
    : acciones_(std::move(acciones)), limiteMs_(limiteMs) {
  reloj_.start();
  sondeo_.setInterval(20);
  connect(&sondeo_, &QTimer::timeout, this, &Modales::Sondear);
  sondeo_.start();
}

void Modales::Sondear() {
  const auto cerrar = [](QWidget* modal) {
    if (auto* dialogo = qobject_cast<QDialog*>(modal)) {
      dialogo->reject();
    } else {
      modal->close();
    }
  };
  QWidget* modal = QApplication::activeModalWidget();
  // A window that is still open from the last tick is not answered twice. The QPointer turns null
  // when its window dies, so a later window at the same address still counts as new.
  if (modal && modal->isVisible() && modal != ultima_.data()) {
    ultima_ = modal;
    if (siguiente_ < acciones_.size()) {
      acciones_[siguiente_++](*modal);
    } else {
      sobrante_ = true;
      cerrar(modal);
    }
    return;
  }
  // The limit runs from construction, not from each window, and is looked at only on ticks that
  // bring no new window.
  if (reloj_.elapsed() < limiteMs_ || caducado_) return;
  // Reaching the limit with every action used and nothing open is no failure, so the flag stays
  // false then.
  caducado_ = siguiente_ < acciones_.size() || modal;
  while ((modal = QApplication::activeModalWidget())) cerrar(modal);
}

bool Examinar(const std::function<void(QFileDialog&)>& accion) {
  Modales modales({[&](QWidget& modal) {
    auto* dialogo = qobject_cast<QFileDialog*>(&modal);
    // A failed check leaves only this lambda; the dialog then stays open until the limit closes
    // it, and Bien gives false.
    QVERIFY(dialogo);
    accion(*dialogo);
  }});
  QTest::mouseClick(Control<QPushButton>("Form1", "Examinar(0)"), Qt::LeftButton);
  return modales.Bien();
}

Caja Leer(QWidget& widget) {
  Caja caja;
  auto* mensaje = qobject_cast<QMessageBox*>(&widget);
  if (!mensaje) return caja;
  caja.titulo = mensaje->windowTitle();
  caja.texto = mensaje->text();
  caja.icono = mensaje->icon();
  for (QAbstractButton* boton : mensaje->buttons()) caja.botones << SinAcceso(boton->text());
  return caja;
}

void Pulsar(QWidget& widget, const QString& texto) {
  if (auto* mensaje = qobject_cast<QMessageBox*>(&widget)) {
    for (QAbstractButton* boton : mensaje->buttons()) {
      // Captions are compared whole and without access keys, so "Aceptar" matches a button whose
      // text is "&Aceptar".
      if (SinAcceso(boton->text()) == texto) {
        QTest::mouseClick(boton, Qt::LeftButton);
        return;
      }
    }
  }
}

}  // namespace tildora::prueba
