// The help window on real widgets: layout, texts, opening, Esc and its close box.
#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>
#include <optional>

#include "Apoyo.h"
#include "Banco.h"

using namespace tildora::prueba;

// Each test, and each data row, starts with a new Banco and the help window already open. The
// tests count on Forma giving null once a window is closed.
class AyudaTest : public QObject {
  Q_OBJECT

 private:
  std::optional<DirectorioTemporal> directorio_;
  std::unique_ptr<Banco> banco_;

  // Goes through a mouse click on the main window's button, so the button's own wiring is tested
  // too.
  void Abrir() { QTest::mouseClick(Control<QPushButton>("Form1", "Boton(0)"), Qt::LeftButton); }

  // Centred on the screen, give or take the window's frame.
  static bool Centrada(const QWidget& ventana) {
    const QPoint centro = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The sum of both offsets: 5 across and 3 down passes, 5 and 4 does not.
    return (ventana.frameGeometry().center() - centro).manhattanLength() <= 8;
  }

  static int Visibles(const char* nombre) {
    int cuantas = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // Adds 1 for each window that is both visible and of that name; hidden ones do not count.
      cuantas += widget->isVisible() && widget->objectName() == QLatin1String(nombre);
    }
    return cuantas;
  }

 private slots:
  void init() {
    // The directory comes before the Banco and, in cleanup, goes after it, so it exists for as
    // long as the windows do.
    directorio_.emplace();
    banco_ = std::make_unique<Banco>();
    Abrir();
    // If this fails, Qt Test skips the test function, so the tests can use the window without
    // checking it first.
    QVERIFY(Forma("Ayuda"));
  }
  void cleanup() {
    banco_.reset();
    directorio_.reset();
  }

  void ventana() {
    QWidget* ayuda = Forma("Ayuda");
    QCOMPARE(ayuda->windowTitle(), QString("Sobre Tildora"));
    QCOMPARE(ayuda->size(), QSize(504, 413));
    // Equal limits mean that the window cannot be resized.
    QCOMPARE(ayuda->minimumSize(), ayuda->maximumSize());
    const Qt::WindowFlags marcos = ayuda->windowFlags();
    // The mask keeps only the window type, as the hints share the same flags.
    QCOMPARE(marcos & Qt::WindowType_Mask, Qt::Tool);  // no taskbar entry
    QVERIFY(marcos & Qt::WindowCloseButtonHint);
    QVERIFY(!(marcos & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!ayuda->windowIcon().isNull());
    QVERIFY(Centrada(*ayuda));
  }

  // The row names are also the labels' object names, by which `etiquetas` finds them.
  void etiquetas_data() {
    QTest::addColumn<QRect>("pixeles");  // at 96 DPI, 15 twips a pixel
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("fuente");
    QTest::addColumn<double>("puntos");
    QTest::addColumn<QColor>("color");
    // Taken from the running application, so these rows follow the system's text colour instead of
    // a fixed one.
    const QColor normal = QApplication::palette().color(QPalette::WindowText);
    QTest::newRow("Texto(0)") << QRect(16, 16, 89, 17) << "Versión 1.0"
                              << "Liberation Sans" << 12.0 << QColor(0x40, 0x40, 0x40);
    QTest::newRow("Texto(1)") << QRect(16, 48, 65, 17) << "(Julio 2001)"
                              << "Liberation Sans" << 8.0 << normal;
    QTest::newRow("Texto(8)") << QRect(16, 80, 65, 17) << "Freeware"
                              << "Liberation Sans" << 8.0 << QColor(0xC0, 0x40, 0x00);
    QTest::newRow("Texto(2)") << QRect(8, 104, 113, 33) << "Programado en C++ por Quelmar."
                              << "Liberation Sans" << 8.0 << normal;
    QTest::newRow("Texto(3)") << QRect(8, 152, 113, 25) << "Bugs, críticas, comentarios, etc a: "
                              << "Liberation Sans" << 8.0 << normal;
    QTest::newRow("Texto(4)") << QRect(8, 192, 113, 17) << "quelmar@tildora.example"
                              << "Liberation Sans" << 8.0 << QColor(0, 0, 0xFF);
    QTest::newRow("Texto(5)") << QRect(8, 224, 113, 33) << "Gracias por utilizar este programa."
                              << "Liberation Sans" << 8.0 << normal;
    QTest::newRow("Texto(6)") << QRect(24, 288, 465, 25)
                              << "¿Qué es, qué hace, y para qué sirve Tildora?"
                              << "Liberation Sans" << 14.25 << normal;
    QTest::newRow("Texto(7)")
        << QRect(16, 320, 465, 81)
        << "   Su función es muy simple: hacer que los caracteres especiales de una página web "
           "sean visibles en cualquier país y navegador. Lo que hace es transformar las vocales "
           "con acento, eñes y ces con cedilla (ç) a su equivalente ISO Latin-1: la á pasa a "
           "&aacute; , la È a &Egrave; , la ñ a &ntilde; , etc."
        << "Liberation Sans" << 9.75 << normal;
  }
  void etiquetas() {
    QFETCH(QRect, pixeles);
    QFETCH(QString, texto);
    QFETCH(QString, fuente);
    QFETCH(double, puntos);
    QFETCH(QColor, color);
    // A row whose tag names no label fails at the next check.
    auto* etiqueta = Control<QLabel>("Ayuda", QTest::currentDataTag());
    QVERIFY(etiqueta);
    QCOMPARE(etiqueta->parentWidget(), Forma("Ayuda"));
    QCOMPARE(etiqueta->geometry(), pixeles);
    QCOMPARE(etiqueta->text(), texto);
    QCOMPARE(etiqueta->textFormat(), Qt::PlainText);  // "&" and "<" as written
    QVERIFY(!etiqueta->buddy());                      // so no access key either
    // QFontInfo tells the font really in use, so a missing family that was replaced by another
    // fails here.
    QCOMPARE(QFontInfo(etiqueta->font()).family(), fuente);
    QCOMPARE(etiqueta->font().pointSizeF(), puntos);
    QCOMPARE(etiqueta->palette().color(QPalette::WindowText), color);
    QVERIFY(!etiqueta->autoFillBackground());
    // The whole text shows within the label: no word is cut, no line lost, at most the tail
    // of a descender.
    const QFontMetrics medidas = etiqueta->fontMetrics();
    // Word wrap breaks at spaces, so a single word wider than the label would be cut. The three
    // spaces that open Texto(7) yield no empty words.
    for (const QString& palabra : texto.split(u' ', Qt::SkipEmptyParts)) {
      QVERIFY2(medidas.tightBoundingRect(palabra).width() <= pixeles.width(), qPrintable(palabra));
    }
    // Wraps at the label's width; the height of 1000 is just ample room.
    const QRect necesario =
        medidas.boundingRect(QRect(0, 0, pixeles.width(), 1000), Qt::TextWordWrap, texto);
    // One descent is forgiven: text 19 pixels high with a descent of 3 counts as 16 and fits a
    // label of 17.
    QVERIFY2(necesario.height() - medidas.descent() <= pixeles.height(), qPrintable(texto));
  }

  void imagen() {
    auto* imagen = Control<QLabel>("Ayuda", "Imagen");
    QVERIFY(imagen);
    // The picture plus a frame of 2 on each side: 350 + 4 by 262 + 4.
    QCOMPARE(imagen->geometry(), QRect(144, 8, 354, 266));
    QCOMPARE(imagen->pixmap().size(), QSize(350, 262));
    QCOMPARE(imagen->frameWidth(), 2);
    QCOMPARE(imagen->contentsRect(), QRect(2, 2, 350, 262));
  }

  void dosVecesUnaVentanaAlFrente() {
    QWidget* primera = Forma("Ayuda");
    // Puts the main window in front first, so that the second click has to bring the help forward
    // again.
    QApplication::setActiveWindow(Forma("Form1"));
    Abrir();
    QCOMPARE(Visibles("Ayuda"), 1);
    // The same widget, not a new one that took its place.
    QCOMPARE(Forma("Ayuda"), primera);
    QVERIFY(QTest::qWaitForWindowActive(primera));
    QVERIFY(Forma("Form1"));  // both stay usable
  }

  void teclas_data() {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<bool>("cierra");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << false;
    QTest::newRow("Intro del teclado numérico") << int(Qt::Key_Enter) << false;
    QTest::newRow("espacio") << int(Qt::Key_Space) << false;
    QTest::newRow("letra") << int(Qt::Key_A) << false;
  }
  void teclas() {
    QFETCH(int, tecla);
    QFETCH(bool, cierra);
    QWidget* ayuda = Forma("Ayuda");
    // Keys go to the active window, so the test waits until the help is that.
    QVERIFY(QTest::qWaitForWindowActive(ayuda));
    // Sent to the window handle instead of a widget, so Qt itself picks the receiver, as with a
    // real key.
    QTest::keyClick(ayuda->windowHandle(), Qt::Key(tecla));
    // One comparison for both outcomes: the window is gone exactly when the row says that the key
    // closes it.
    QCOMPARE(Forma("Ayuda") == nullptr, cierra);
    QVERIFY(Forma("Form1"));
  }

  void cajaDeCierreCierraSoloAyuda() {
    // Sends the same close event as the close box.
    Forma("Ayuda")->close();
    QVERIFY(!Forma("Ayuda"));
    QVERIFY(Forma("Form1"));
    // Shown again, loaded afresh and centred.
    Abrir();
    // Looked up again, as the pointer to the closed window must not be used.
    QWidget* ayuda = Forma("Ayuda");
    QVERIFY(ayuda);
    QVERIFY(Centrada(*ayuda));
    // Esc has to work on the reopened window too.
    QTest::keyClick(ayuda->windowHandle(), Qt::Key_Escape);
    QVERIFY(!Forma("Ayuda"));
  }
};

// Creates the QApplication that the widgets and the palette need.
QTEST_MAIN(AyudaTest)
#include "AyudaTest.moc"
