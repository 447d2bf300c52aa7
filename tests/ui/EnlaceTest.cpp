// The homepage link: its colours while pressed, what it hands to the launcher, and the real
// launcher starting xdg-open without a shell.
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "Apoyo.h"
#include "Banco.h"
#include "LanzadorQt.h"

using namespace tildora::prueba;

namespace {

const QColor kAzul(0, 0, 255);
const QColor kRojo(255, 0, 0);

// Reads the colour from the label's palette, not from drawn pixels, so no repaint has to be
// awaited. The label must exist, since the lookup is used directly.
QColor Color(const char* etiqueta) {
  return Control<QLabel>("Form1", etiqueta)->palette().color(QPalette::WindowText);
}

}  // namespace

// Each test has its own window and therefore its own recording launcher, so the launches counted
// belong to that test alone.
class EnlaceTest : public QObject {
  Q_OBJECT

 private:
  std::optional<DirectorioTemporal> directorio_;
  std::unique_ptr<Banco> banco_;

 private slots:
  void init() {
    directorio_.emplace();
    banco_ = std::make_unique<Banco>();
  }
  void cleanup() {
    // The window is torn down before the folder it was built over.
    banco_.reset();
    directorio_.reset();
  }

  void pulsarYSoltar_data() {
    // Buttons and modifiers travel as plain int columns and are turned back into Qt types in the
    // test.
    QTest::addColumn<int>("boton");
    QTest::addColumn<int>("teclas");
    QTest::newRow("izquierdo") << int(Qt::LeftButton) << int(Qt::NoModifier);
    QTest::newRow("derecho") << int(Qt::RightButton) << int(Qt::NoModifier);
    QTest::newRow("central") << int(Qt::MiddleButton) << int(Qt::NoModifier);
    QTest::newRow("con mayúsculas y control")
        << int(Qt::LeftButton) << int(Qt::ShiftModifier | Qt::ControlModifier);
  }
  void pulsarYSoltar() {
    QFETCH(int, boton);
    QFETCH(int, teclas);
    auto* enlace = Control<QLabel>("Form1", "Texto(4)");
    QVERIFY(enlace);
    // The resting colour is checked first, so that the red seen after the press is known to be a
    // change.
    QCOMPARE(Color("Texto(4)"), kAzul);
    const auto b = Qt::MouseButton(boton);
    const auto m = Qt::KeyboardModifiers(teclas);
    QTest::mousePress(enlace, b, m, QPoint(20, 8));
    QCOMPARE(Color("Texto(4)"), kRojo);
    QVERIFY(banco_->lanzador().lanzamientos.empty());  // nothing until the release
    QTest::mouseRelease(enlace, b, m, QPoint(20, 8));
    QCOMPARE(Color("Texto(4)"), kAzul);
    // One press and release must give exactly one launch, whichever button or modifier was used.
    QCOMPARE(banco_->lanzador().lanzamientos.size(), 1u);
    QCOMPARE(banco_->lanzador().lanzamientos[0].linea,
             std::string("EXPLORER https://tildora.example/"));
    // The recorder keeps the line and the state as they were handed over, before any launcher
    // interprets them.
    QCOMPARE(banco_->lanzador().lanzamientos[0].estado, 2);
  }

  void soltarFueraTambienLanza() {
    // The label that took the press gets the release, wherever it happens.
    auto* enlace = Control<QLabel>("Form1", "Texto(4)");
    QTest::mousePress(enlace, Qt::LeftButton, {}, QPoint(5, 5));
    // The coordinates are relative to the label, so this point lies above it and to its left.
    QTest::mouseRelease(enlace, Qt::LeftButton, {}, QPoint(-150, -100));
    QCOMPARE(Color("Texto(4)"), kAzul);
    QCOMPARE(banco_->lanzador().lanzamientos.size(), 1u);
  }

  void otrasEtiquetasNoHacenNada() {
    for (const char* nombre : {"Texto(0)", "Texto(2)", "Texto(3)"}) {
      auto* etiqueta = Control<QLabel>("Form1", nombre);
      const QColor antes = Color(nombre);
      QTest::mousePress(etiqueta, Qt::LeftButton, {}, QPoint(3, 3));
      // The colour is read while the button is still down, the moment at which the link would be
      // red.
      QCOMPARE(Color(nombre), antes);
      QTest::mouseRelease(etiqueta, Qt::LeftButton, {}, QPoint(3, 3));
      // A right click follows because the link answers to that button as well, and these labels
      // must not.
      QTest::mouseClick(etiqueta, Qt::RightButton, {}, QPoint(3, 3));
      QCOMPARE(Color(nombre), antes);
    }
    QCOMPARE(Color("Texto(4)"), kAzul);
    QVERIFY(banco_->lanzador().lanzamientos.empty());
  }

  void cursorDeMano() {
    const QCursor cursor = Control<QLabel>("Form1", "Texto(4)")->cursor();
    // BitmapCursor means that the shape comes from a picture and not from the system's set; the
    // hot spot is the pixel that does the pointing.
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), QPoint(6, 0));
    QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
    QCOMPARE(Control<QLabel>("Form1", "Texto(0)")->cursor().shape(), Qt::ArrowCursor);
  }

  void lanzadorAbreConXdgOpenSinShell() {
    // A stand-in xdg-open on PATH writes down each argument it receives, one a line.
    QTemporaryDir bin;
    const QString registro = bin.filePath("argumentos");
    QFile guion(bin.filePath("xdg-open"));
    QVERIFY(guion.open(QIODevice::WriteOnly));
    // The script writes to a temporary name and then renames it. The test waits for the final name
    // to appear, so it can never read a half-written list.
    guion.write(
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
        "mv \"$0.tmp\" \"" +
        QFile::encodeName(registro) + "\"\n");
    guion.close();
    // Without the execute permission the search through PATH would pass over this file.
    guion.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray camino = qgetenv("PATH");
    // The folder goes in front of the old PATH, so this script is found before an installed
    // xdg-open, while sh's own tools such as mv are still found.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + camino);

    tildora::qt::LanzadorQt lanzador;
    // A shell would split this text at the space, end the command at the semicolon, and expand
    // $HOME and the backquotes. The line also starts with EXPLORER, which must not reach xdg-open.
    lanzador.Lanzar("EXPLORER https://tildora.example/?a=1&b=2;touch $HOME/x `id`", 2);
    qputenv("PATH", camino);
    // The program runs as a separate process, so its file may appear some time after Lanzar has
    // returned.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(registro), 10000);
    QFile leido(registro);
    QVERIFY(leido.open(QIODevice::ReadOnly));
    // A single line means a single argument: had the text been split at the space, the script
    // would have written two lines.
    QCOMPARE(leido.readAll(), QByteArray("https://tildora.example/?a=1&b=2;touch $HOME/x `id`\n"));
  }
};

QTEST_MAIN(EnlaceTest)
#include "EnlaceTest.moc"
