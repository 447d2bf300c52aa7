// The window program as its main builds it, on the offscreen platform, with a launcher that
// records what it is given; and a way to answer the modal windows it opens.
#pragma once

#include <QElapsedTimer>
#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Form1.h"
#include "Lanzador.h"
#include "PlataformaQt.h"
#include "Programa.h"

namespace tildora::prueba {

class LanzadorGrabador final : public capa::Lanzador {
 public:
  struct Lanzamiento {
    std::string linea;
    int estado;
  };
  void Lanzar(std::string_view linea, int estado) override {
    lanzamientos.push_back({std::string(linea), estado});
  }
  std::vector<Lanzamiento> lanzamientos;
};

class Banco {
 public:
  Banco();  // Form1 shown and active
  Banco(const Banco&) = delete;
  Banco& operator=(const Banco&) = delete;

  ventanas::Form1& form1() { return form1_; }
  LanzadorGrabador& lanzador() { return lanzador_; }

 private:
  qt::PlataformaQt plataforma_;
  LanzadorGrabador lanzador_;
  capa::Programa programa_;
  ventanas::Form1 form1_;
};

// The shown top-level widget of a form, or null when it is not loaded.
QWidget* Forma(const char* nombre);
// A control of a shown form by its name, "Texto(4)"; fails the test when missing.
template <typename T = QWidget>
T* Control(const char* forma, const char* nombre) {
  QWidget* superior = Forma(forma);
  return superior ? superior->findChild<T*>(QString::fromLatin1(nombre)) : nullptr;
}

// Answers the modal windows that open, in turn, each with its action. One still open at the
// limit is closed, so a test that misses a window fails instead of hanging; a window beyond the
// actions is closed at once.
class Modales final : public QObject {
 public:
  using Accion = std::function<void(QWidget&)>;
  explicit Modales(std::vector<Accion> acciones, int limiteMs = 10000);

  // Every action ran, no window was left open and none came beyond them.
  bool Bien() const { return siguiente_ == acciones_.size() && !caducado_ && !sobrante_; }
  bool Sobrante() const { return sobrante_; }

 private:
  void Sondear();

  std::vector<Accion> acciones_;
  std::size_t siguiente_ = 0;
  int limiteMs_;
  QTimer sondeo_;
  QElapsedTimer reloj_;
  QPointer<QWidget> ultima_;
  bool caducado_ = false;
  bool sobrante_ = false;
};

// Presses Form1's Examinar(0) and runs the action on the open-file dialog that opens; false when
// the dialog was missing or stayed open.
bool Examinar(const std::function<void(QFileDialog&)>& accion);

// What a message box shows.
struct Caja {
  QString titulo, texto;
  int icono = 0;        // QMessageBox::Icon
  QStringList botones;  // captions without the "&" of access keys
};
Caja Leer(QWidget& caja);
// Clicks the button of a message box with this caption (no "&").
void Pulsar(QWidget& caja, const QString& boton);

}  // namespace tildora::prueba
