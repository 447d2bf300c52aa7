// The main window on real widgets: layout, texts, focus, GUARDAR and the end of the program.
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <optional>

#include "Apoyo.h"
#include "Banco.h"
#include "MensajesForm1.h"
#include "TablaForm1.h"
#include "TextoQt.h"

using namespace tildora::prueba;
using tildora::qt::Texto;
using tildora::ventanas::kMensajeConfirmar;
using tildora::ventanas::kMensajeOrigen;
using tildora::ventanas::kMensajeRutaVacia;
using tildora::ventanas::kTituloError;

// The tests compare the live widgets with the tables the window is described by, and drive it with
// real key and mouse events. Tests that touch files keep them in the temporary folder, which is
// made before the window and removed after it.
class Form1Test : public QObject {
  Q_OBJECT

 private:
  std::optional<DirectorioTemporal> directorio_;
  std::unique_ptr<Banco> banco_;

  QLineEdit* cuadro() { return Control<QLineEdit>("Form1", "Cuadro(0)"); }
  QPushButton* boton(const char* nombre) { return Control<QPushButton>("Form1", nombre); }

  // Presses GUARDAR and answers the boxes it shows in turn; returns what they showed.
  std::vector<Caja> Guardar(const QStringList& respuestas) {
    // The actions write into this vector by reference. That holds because the vector is declared
    // before Modales and the click is over before the function returns.
    std::vector<Caja> cajas;
    std::vector<Modales::Accion> acciones;
    acciones.reserve(respuestas.size());
    for (const QString& respuesta : respuestas) {
      // The answer is captured by copy and the vector by reference, so each action keeps its own
      // caption while all of them fill one list.
      acciones.emplace_back([&cajas, respuesta](QWidget& caja) {
        cajas.push_back(Leer(caja));
        Pulsar(caja, respuesta);
      });
    }
    // Built before the click, since the boxes hold up the click until something answers them.
    Modales modales(acciones);
    QTest::mouseClick(boton("GUARDAR"), Qt::LeftButton);
    // Catches a box that never came and one beyond the answers. The boxes read so far are still
    // returned, and the callers check how many there are before they index them.
    if (!modales.Bien()) QTest::qFail("the boxes were not the ones expected", __FILE__, __LINE__);
    return cajas;
  }

 private slots:
  void init() {
    directorio_.emplace();
    banco_ = std::make_unique<Banco>();
  }
  void cleanup() {
    banco_.reset();
    directorio_.reset();
  }

  void ventana() {
    QWidget* forma = Forma("Form1");
    QVERIFY(forma);
    QCOMPARE(forma->windowTitle(), QString("Tildora 1.0, por Quelmar"));
    QCOMPARE(forma->size(), QSize(413, 234));
    // Equal limits mean that the window cannot be resized.
    QCOMPARE(forma->minimumSize(), forma->maximumSize());
    const Qt::WindowFlags marcos = forma->windowFlags();
    // The mask isolates the window type from the hint bits, so a dialog or tool window would fail
    // here.
    QCOMPARE(marcos & Qt::WindowType_Mask, Qt::Window);  // in the taskbar
    QVERIFY(marcos & Qt::WindowCloseButtonHint);
    QVERIFY(!(marcos & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!forma->windowIcon().isNull());
  }

  void geometria_data() {
    QTest::addColumn<QString>("contenedor");
    QTest::addColumn<QRect>("pixeles");
    // At 96 DPI, 15 twips a pixel.
    for (const ControlForm1& c : kForm1) {
      // The divisions drop any remainder, so 100 twips would become 6 pixels. The row takes the
      // control's own name, which the test later uses to find the widget.
      QTest::newRow(c.nombre) << c.contenedor
                              << QRect(c.x / 15, c.y / 15, c.ancho / 15, c.alto / 15);
    }
  }
  void geometria() {
    QFETCH(QString, contenedor);
    QFETCH(QRect, pixeles);
    QWidget* control = Control("Form1", QTest::currentDataTag());
    QVERIFY(control);
    // Positions are relative to the parent, so the right container has to be confirmed before the
    // rectangle means anything.
    QCOMPARE(control->parentWidget()->objectName(), contenedor);
    QCOMPARE(control->geometry(), pixeles);
    QVERIFY(control->isVisible());
  }

  void textosYFuentes_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("fuente");
    QTest::addColumn<double>("puntos");
    QTest::addColumn<bool>("subrayada");
    for (const ControlForm1& c : kForm1) {
      // The lists are text boxes with their own table of texts and are compared elsewhere.
      if (c.tipo == TipoControl::Lista) continue;  // see listas
      // Debian's faces for the window's: Liberation Sans for MS Sans Serif, Comic Neue for
      // Comic Sans MS.
      const QString fuente =
          std::string_view(c.fuente) == kComic ? "Comic Neue" : "Liberation Sans";
      // The size and the underline come straight from the table; only the font family is
      // translated.
      QTest::newRow(c.nombre) << QString::fromUtf8(c.texto) << fuente << c.puntos << c.subrayada;
    }
  }
  void textosYFuentes() {
    QFETCH(QString, texto);
    QFETCH(QString, fuente);
    QFETCH(double, puntos);
    QFETCH(bool, subrayada);
    QWidget* control = Control("Form1", QTest::currentDataTag());
    QVERIFY(control);
    // Stays empty when the control is none of the four kinds below, so a control of the wrong
    // class fails as soon as its text is not empty.
    QString leido;
    if (auto* marco = qobject_cast<QGroupBox*>(control)) leido = marco->title();
    if (auto* etiqueta = qobject_cast<QLabel*>(control)) leido = etiqueta->text();
    if (auto* boton = qobject_cast<QPushButton*>(control)) leido = boton->text();
    if (auto* linea = qobject_cast<QLineEdit*>(control)) leido = linea->text();
    QCOMPARE(leido, texto);
    // QFontInfo tells which font was really found, while font() only repeats what was asked for.
    // Without the expected family installed, this check fails even though the request was right.
    const QFontInfo info(control->font());
    QCOMPARE(info.family(), fuente);
    QCOMPARE(control->font().pointSizeF(), puntos);
    QCOMPARE(control->font().underline(), subrayada);
    QCOMPARE(control->font().weight(), QFont::Normal);
  }

  void etiquetas() {
    for (const char* nombre : {"Texto(0)", "Texto(2)", "Texto(3)", "Texto(4)"}) {
      auto* etiqueta = Control<QLabel>("Form1", nombre);
      QVERIFY(etiqueta);
      QVERIFY2(!etiqueta->autoFillBackground(), nombre);  // transparent
      // A label that took focus would also add a stop to the Tab order.
      QCOMPARE(etiqueta->focusPolicy(), Qt::NoFocus);
    }
    QCOMPARE(Control<QLabel>("Form1", "Texto(4)")->palette().color(QPalette::WindowText),
             QColor(0, 0, 255));
  }

  void listas_data() {
    QTest::addColumn<QString>("texto");
    for (int i = 0; i < 3; ++i) {
      // The row is named after the widget, as in "Lista(0)", and the test takes both the lookup
      // name and the index from it.
      QTest::newRow(("Lista(" + std::to_string(i) + ")").c_str())
          << QString::fromUtf8(kListasForm1[i]);
    }
  }
  void listas() {
    QFETCH(QString, texto);
    // In "Lista(1)" the digit is at position 6, counting from 0, right after the parenthesis.
    const int indice = QString(QTest::currentDataTag()).mid(6, 1).toInt();
    using namespace tildora::ventanas::form1;
    const Id ids[] = {kLista0, kLista1, kLista2};
    // The form's own copy of the text keeps its CR LF pairs, while the widget gives each line
    // break as a single LF, hence the replacement further down.
    QCOMPARE(QString::fromStdString(banco_->form1().formulario().Texto(ids[indice])), texto);
    auto* lista = Control<QPlainTextEdit>("Form1", QTest::currentDataTag());
    QVERIFY(lista);
    QCOMPARE(lista->toPlainText(), QString(texto).replace("\r\n", "\n"));
    QVERIFY(lista->isReadOnly());
    QCOMPARE(lista->frameShape(), QFrame::NoFrame);
    QCOMPARE(lista->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(lista->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(lista->palette().color(QPalette::Base),
             Forma("Form1")->palette().color(QPalette::Window));  // the menu background
    // Every line fits its width and the box's height: nothing wraps or hides.
    QCOMPARE(lista->document()->lineCount(), lista->document()->blockCount());
    QVERIFY(lista->document()->size().height() <= lista->viewport()->height());

    // Readable and selectable, not editable.
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_A, Qt::ControlModifier);
    // Only the lengths are compared, because a Qt selection marks its line breaks with another
    // character than toPlainText does.
    QCOMPARE(lista->textCursor().selectedText().size(), lista->toPlainText().size());
    // With everything selected, one key that got through would replace the whole text, which makes
    // the final comparison a strict one.
    QTest::keyClicks(lista, "xyz");
    QTest::keyClick(lista, Qt::Key_Delete);
    QTest::keyClick(lista, Qt::Key_Backspace);
    QCOMPARE(lista->toPlainText(), QString(texto).replace("\r\n", "\n"));
  }

  void ordenDeTabulacion() {
    // The first stop is where the focus is when the window opens; the list below ends on the same
    // button, which shows that the order closes its circle.
    QCOMPARE(QApplication::focusWidget(), boton("Examinar(0)"));
    for (const char* siguiente : {"Cuadro(0)", "GUARDAR", "Boton(0)", "Boton(1)", "Lista(0)",
                                  "Lista(1)", "Lista(2)", "Examinar(0)"}) {
      // The key goes to whichever widget has the focus, so each step starts from the result of the
      // one before.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), Control("Form1", siguiente));
    }
  }

  void cuadroSeleccionaTodo_data() {
    QTest::addColumn<QString>("texto");
    QTest::newRow("ascii") << "/tmp/pagina.html";
    QTest::newRow("acentos") << "/tmp/página de ñandú.html";
    // With an empty box there is nothing to select, and the comparison is with an empty string.
    QTest::newRow("vacio") << "";
  }
  void cuadroSeleccionaTodo() {
    QFETCH(QString, texto);
    cuadro()->setText(texto);
    // Clears any selection left by setting the text, so the one found later can only come from the
    // box getting the focus.
    cuadro()->deselect();
    QCOMPARE(QApplication::focusWidget(), boton("Examinar(0)"));
    QTest::keyClick(boton("Examinar(0)"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cuadro());
    QCOMPARE(cuadro()->selectedText(), texto);
    // Back from elsewhere, after the selection was lost, by Tab and by the program.
    cuadro()->deselect();
    // Shift and Tab move back to the button before the box, and the following Tab enters the box
    // again.
    QTest::keyClick(cuadro(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(cuadro()->selectedText(), texto);
    // The focus has to leave first: setFocus on a widget that already has it sends no focus event,
    // and nothing would be selected.
    boton("GUARDAR")->setFocus();
    cuadro()->deselect();
    cuadro()->setFocus(Qt::OtherFocusReason);
    QCOMPARE(cuadro()->selectedText(), texto);
  }

  void enterPulsaSoloElBotonConFoco() {
    // On a button, Enter presses it.
    boton("Boton(0)")->setFocus();
    QTest::keyClick(boton("Boton(0)"), Qt::Key_Return);
    QVERIFY(Forma("Ayuda"));
    // The help window is unloaded here, so that finding none at the end shows that Enter in the
    // box opened nothing.
    banco_->form1().ayuda().Descargar();
    // In the box it presses nothing: no default button, so no GUARDAR and no box.
    cuadro()->setFocus();
    // With no actions to run, the first modal window of any kind is closed at once and sets
    // Sobrante.
    Modales ninguno({});
    QTest::keyClick(cuadro(), Qt::Key_Return);
    // The watcher looks every 20 ms and only while events are processed, so the wait gives it time
    // to see a box that opened.
    QTest::qWait(300);
    QVERIFY(!ninguno.Sobrante());
    QVERIFY(!Forma("Ayuda"));
  }

  void escNoHaceNada() {
    cuadro()->setText("abc");
    // The box and a button are both tried, because either one could pass the key on to the window.
    for (QWidget* foco :
         {static_cast<QWidget*>(cuadro()), static_cast<QWidget*>(boton("GUARDAR"))}) {
      foco->setFocus();
      QTest::keyClick(foco, Qt::Key_Escape);
      QVERIFY(Forma("Form1"));
      QCOMPARE(cuadro()->text(), QString("abc"));
    }
  }

  void rutaVacia() {
    // Nothing was typed, so the box is still empty as the window opened, and a single message is
    // expected with no confirmation before it.
    const std::vector<Caja> cajas = Guardar({"Aceptar"});
    QCOMPARE(cajas.size(), 1u);
    QCOMPARE(cajas[0].texto, Texto(kMensajeRutaVacia));
    QCOMPARE(cajas[0].titulo, Texto(kTituloError));
    QCOMPARE(cajas[0].icono, int(QMessageBox::Critical));
    QCOMPARE(cajas[0].botones, QStringList{"Aceptar"});
  }

  void confirmacion_data() {
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QByteArray>("despues");
    QTest::addColumn<bool>("quedaTemporal");  // the scratch file of a killed run
    // The byte E1 is "á" in Latin-1. With "No" the file keeps its exact bytes.
    QTest::newRow("no") << "No" << QByteArray("<p title=\"\xE1\">\xE1rbol</p>") << true;
    // With "Sí" the letter in the text becomes an entity, the one inside the title attribute stays
    // a byte, and the file ends with CR LF.
    QTest::newRow("si") << "Sí" << QByteArray("<p title=\"\xE1\">&aacute;rbol</p>\r\n") << false;
  }
  void confirmacion() {
    QFETCH(QString, respuesta);
    QFETCH(QByteArray, despues);
    QFETCH(bool, quedaTemporal);
    const std::string ruta = *directorio_ / "página.html";
    Escribir(ruta, "<p title=\"\xE1\">\xE1rbol</p>");
    const std::string temporal = directorio_->Unidad() + "/WINDOWS/TEMP/temp.web";
    std::filesystem::create_directories(directorio_->Unidad() + "/WINDOWS/TEMP");
    // An old scratch file with known contents shows whether the run touched it: it is gone after
    // "Sí" and unchanged after "No".
    Escribir(temporal, "viejo");
    cuadro()->setText(QString::fromStdString(ruta));
    const std::vector<Caja> cajas = Guardar({respuesta});
    QCOMPARE(cajas.size(), 1u);
    // Qt breaks the line at an LF, where Windows breaks it at the lone CR.
    QCOMPARE(cajas[0].texto, Texto(kMensajeConfirmar).replace('\r', '\n'));
    QCOMPARE(cajas[0].titulo, QString("Tildora"));
    QCOMPARE(cajas[0].icono, int(QMessageBox::Question));
    QStringList botones = cajas[0].botones;
    // Sorted so that the test does not depend on the order in which the message box lists its
    // buttons.
    botones.sort();
    QCOMPARE(botones, (QStringList{"No", "Sí"}));
    QCOMPARE(QByteArray::fromStdString(Leer(ruta)), despues);
    QCOMPARE(Existe(temporal), quedaTemporal);
    // Being there is not enough: a file rewritten with other contents must fail too.
    if (quedaTemporal) QCOMPARE(Leer(temporal), std::string("viejo"));
  }

  void rutaTalCual() {
    // A name that exists as typed is that file: spaces around it are part of the name.
    const std::string ruta = *directorio_ / "a.html";
    Escribir(ruta, "\xF1");
    // Two files differ only in the final space. If the program trimmed the name, it would convert
    // the other one.
    Escribir(ruta + " ", "\xF1");
    cuadro()->setText(QString::fromStdString(ruta + " "));
    const std::vector<Caja> cajas = Guardar({"Sí"});
    QCOMPARE(cajas.size(), 1u);
    QCOMPARE(Leer(ruta + " "), std::string("&ntilde;\r\n"));
    // The neighbour keeps its single byte F1, "ñ" in Latin-1, so only the file that was named has
    // changed.
    QCOMPARE(Leer(ruta), std::string("\xF1"));
  }

  void origenPegado_data() {
    QTest::addColumn<QString>("texto");  // "DIR" stands for the test's folder, also HOME
    QTest::addColumn<QString>("fichero");
    QTest::newRow("entre comillas") << "\"DIR/p.html\""
                                    << "p.html";
    // Spaces in front and a space with a tab behind, as may come along with copied text; no file
    // has that exact name, so the trimmed one is used.
    QTest::newRow("espacios alrededor") << "  DIR/p.html \t"
                                        << "p.html";
    // %20 stands for a space and %C3%A1 for the two UTF-8 bytes of "á", which together give the
    // file name in the second column.
    QTest::newRow("file") << "file://DIR/mi%20p%C3%A1gina.html"
                          << "mi página.html";
    QTest::newRow("file de localhost") << "file://localhostDIR/p.html"
                                       << "p.html";
    QTest::newRow("casa") << "~/p.html"
                          << "p.html";
  }
  void origenPegado() {
    QFETCH(QString, texto);
    QFETCH(QString, fichero);
    const QByteArray casa = qgetenv("HOME");
    // The "~" row needs the home folder to be the test's own, where the file is written.
    qputenv("HOME", QByteArray::fromStdString(directorio_->Ruta()));
    const std::string ruta = *directorio_ / fichero.toStdString();
    Escribir(ruta, "\xF1");
    // The replacement changes texto itself, so the comparison at the end is with the full text
    // that was put in the box, not with the "DIR" form.
    cuadro()->setText(texto.replace("DIR", QString::fromStdString(directorio_->Ruta())));
    const std::vector<Caja> cajas = Guardar({"Sí"});
    // Restored before the checks, because a failed check returns from the test at once and would
    // leave HOME changed for the following ones.
    qputenv("HOME", casa);
    QCOMPARE(cajas.size(), 1u);
    QCOMPARE(Leer(ruta), std::string("&ntilde;\r\n"));
    QCOMPARE(cuadro()->text(), texto);  // the box keeps what was pasted
  }

  void origenPegadoQueNoExiste_data() {
    QTest::addColumn<QString>("texto");
    // These texts differ from an empty box, which is refused before any confirmation: here the
    // question comes first and the error after it.
    QTest::newRow("solo espacios") << "   ";
    QTest::newRow("comillas vacías") << "\"\"";
    QTest::newRow("entre comillas") << "\"/no/existe.html\"";
  }
  void origenPegadoQueNoExiste() {
    // Not empty: the confirmation, then the source cannot be opened.
    QFETCH(QString, texto);
    cuadro()->setText(texto);
    // The answers are given in this order: "Sí" to the question and "Aceptar" to the error.
    const std::vector<Caja> cajas = Guardar({"Sí", "Aceptar"});
    QCOMPARE(cajas.size(), 2u);
    QCOMPARE(cajas[1].texto, Texto(kMensajeOrigen));
  }

  void soltarFichero() {
    // The file is never created, since a drop only puts its path in the box and does not open it.
    const QString ruta = QString::fromStdString(*directorio_ / "soltado ñ.html");
    QMimeData datos;
    datos.setUrls({QUrl::fromLocalFile(ruta)});
    QWidget* forma = Forma("Form1");
    // The events are built by hand and sent straight to the window, with no real drag. The data
    // must outlive both of them, as they only point to it.
    QDragEnterEvent entrada(QPoint(50, 50), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(forma, &entrada);
    // Qt offers a drop only where the entry was accepted, so a refusal here would make the feature
    // useless with a real drag.
    QVERIFY(entrada.isAccepted());
    QDropEvent soltar(QPointF(50, 50), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(forma, &soltar);
    QCOMPARE(cuadro()->text(), ruta);
  }

  void salirTerminaConAyudaAbierta() {
    QTest::mouseClick(boton("Boton(0)"), Qt::LeftButton);
    QVERIFY(Forma("Ayuda"));
    // A delay of zero puts the click inside exec. Made earlier, the order to quit would come
    // before there was an event loop to end.
    QTimer::singleShot(0, [this] { QTest::mouseClick(boton("Boton(1)"), Qt::LeftButton); });
    // Keeps the test from hanging: if nothing ends the loop, exec returns 1 after five seconds and
    // the comparison with 0 fails.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    // The loop ending is not enough; both windows must also be gone from the screen.
    QVERIFY(!Forma("Form1"));
    QVERIFY(!Forma("Ayuda"));
  }

  void cerrarForm1CierraAmbas() {
    QTest::mouseClick(boton("Boton(0)"), Qt::LeftButton);
    QVERIFY(Forma("Ayuda"));
    // This closes the window itself, as its frame's button would, where the test above uses the
    // program's own exit button. The form is looked up when the timer fires.
    QTimer::singleShot(0, [] { Forma("Form1")->close(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    // Leaving with 0 shows that closing the main window ended the loop by itself, although the
    // help window was open as well.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!Forma("Form1"));
    QVERIFY(!Forma("Ayuda"));
  }
};

QTEST_MAIN(Form1Test)
#include "Form1Test.moc"
