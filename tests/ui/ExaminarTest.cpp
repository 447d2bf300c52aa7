// The source file browser: Qt's open-file dialog driven for real, with the settings of the
// Windows one, and what reaches Cuadro(0).
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>

#include "Apoyo.h"
#include "Banco.h"

using namespace tildora::prueba;

// Each test types into or closes the real dialog and then looks at Cuadro(0) and, where a file was
// chosen, at the working directory, which follows the choice.
class ExaminarTest : public QObject {
  Q_OBJECT

 private:
  std::optional<DirectorioTemporal> directorio_;
  std::unique_ptr<Banco> banco_;
  QString inicial_;

  // Looked up on each call, since the window is built anew for every test.
  QLineEdit* cuadro() { return Control<QLineEdit>("Form1", "Cuadro(0)"); }

  // A path of this many characters in the test's folder: folders of 100 characters, then a file
  // name that makes up the length.
  QString Larga(int largo) const {
    // With a folder of 20 characters and a length of 254, the loop adds two folders and reaches
    // 220. The file name then gets 254 - 220 - 1 - 4 = 29 letters, and 220 + 1 + 29 + 4 is 254
    // again. Stopping at 120 leaves room for the name and keeps each part of the path well under
    // the usual 255-byte limit.
    QString ruta = QString::fromStdString(directorio_->Ruta());
    while (largo - ruta.size() > 120) ruta += "/" + QString(99, u'c');
    ruta += "/" + QString(largo - ruta.size() - 1 - 4, u'f') + ".htm";
    return ruta;
  }

  // Hides the function of the same name and turns its false into a test failure. The failure is
  // recorded, but the calling test goes on to its next line.
  static void Examinar(const std::function<void(QFileDialog&)>& accion) {
    if (!tildora::prueba::Examinar(accion)) {
      QTest::qFail("the dialog was missing or stayed open", __FILE__, __LINE__);
    }
  }

  // Types a name into the dialog and presses Enter.
  static void Elegir(QFileDialog& dialogo, const QString& nombre) {
    // Qt gives this object name to the name box of its own dialog, so the lookup works only with
    // that dialog and not with a native one.
    auto* campo = dialogo.findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(campo);
    campo->setText(nombre);
    QTest::keyClick(campo, Qt::Key_Return);
  }

 private slots:
  void initTestCase() { inicial_ = QDir::currentPath(); }
  void init() {
    directorio_.emplace();
    QVERIFY(QDir::setCurrent(QString::fromStdString(directorio_->Ruta())));
    banco_ = std::make_unique<Banco>();
    // A known text to start from: the tests that cancel or fail expect to find it untouched.
    cuadro()->setText("antes.html");
  }
  void cleanup() {
    banco_.reset();
    // A chosen file moves the working directory, sometimes into a subfolder of the temporary
    // folder, so it is taken back before that folder is deleted.
    QDir::setCurrent(inicial_);
    directorio_.reset();
  }

  void ajustesDelDialogo() {
    Examinar([&](QFileDialog& dialogo) {
      QCOMPARE(dialogo.windowTitle(), QString("Abrir fichero"));
      QVERIFY(dialogo.isModal());
      QCOMPARE(dialogo.parentWidget(), Forma("Form1"));
      QCOMPARE(QDir(dialogo.directory()).canonicalPath(),
               QDir(QString::fromStdString(directorio_->Ruta())).canonicalPath());
      // AnyFile lets a name through that is not on disk, which aceptaUnNombreQueNoExiste relies
      // on.
      QCOMPARE(dialogo.fileMode(), QFileDialog::AnyFile);
      QCOMPARE(dialogo.acceptMode(), QFileDialog::AcceptOpen);
      auto* tipos = dialogo.findChild<QComboBox*>("fileTypeCombo");
      QVERIFY(tipos);
      QCOMPARE(tipos->count(), 2);
      QCOMPARE(tipos->itemText(0), QString("Página Web (*.htm, *.html)"));
      QCOMPARE(tipos->itemText(1), QString("Todos los archivos"));
      QCOMPARE(tipos->currentIndex(), 0);
      // The last parenthesis of each filter holds the patterns that Qt applies. The list above
      // shows the same filters without it, so the label's own "(*.htm, *.html)" is plain text.
      QCOMPARE(dialogo.nameFilters(),
               (QStringList{"Página Web (*.htm, *.html) (*.htm *.HTM *.html *.HTML)",
                            "Todos los archivos (*)"}));
      // In Spanish.
      QCOMPARE(dialogo.labelText(QFileDialog::LookIn), QString("Ver en:"));
      QCOMPARE(dialogo.labelText(QFileDialog::FileName), QString("&Nombre de fichero:"));
      QCOMPARE(dialogo.labelText(QFileDialog::FileType), QString("Ficheros de tipo:"));
      QCOMPARE(dialogo.labelText(QFileDialog::Accept), QString("&Abrir"));
      QCOMPARE(dialogo.labelText(QFileDialog::Reject), QString("Cancelar"));
      dialogo.reject();
    });
  }

  void cancelarDejaElCuadro() {
    // Escape goes to the dialog itself, as a user would cancel it, and not through reject.
    Examinar([](QFileDialog& dialogo) { QTest::keyClick(&dialogo, Qt::Key_Escape); });
    QCOMPARE(cuadro()->text(), QString("antes.html"));
  }

  void elegirPoneLaRutaYMueveElDirectorio() {
    // The space and the accent check that the path reaches the box unescaped and in the right
    // encoding.
    const QString carpeta = QString::fromStdString(*directorio_ / "sub carpeta");
    QVERIFY(QDir().mkpath(carpeta));
    Escribir((carpeta + "/página.htm").toStdString(), "x");
    Examinar([&](QFileDialog& dialogo) { Elegir(dialogo, carpeta + "/página.htm"); });
    QCOMPARE(cuadro()->text(), carpeta + "/página.htm");
    // The choice has a second effect besides the text: the process moves to the file's folder, and
    // the next dialog opens there.
    QCOMPARE(QDir::currentPath(), carpeta);
    // The next dialog starts there.
    Examinar([&](QFileDialog& dialogo) {
      QCOMPARE(dialogo.directory().absolutePath(), carpeta);
      dialogo.reject();
    });
    QCOMPARE(cuadro()->text(), carpeta + "/página.htm");
  }

  void aceptaUnNombreQueNoExiste() {
    Examinar([](QFileDialog& dialogo) { Elegir(dialogo, "nueva.html"); });
    // The short name is joined to the folder the dialog shows, so the box receives a full path.
    QCOMPARE(cuadro()->text(), QString::fromStdString(*directorio_ / "nueva.html"));
  }

  void largoMaximo_data() {
    QTest::addColumn<int>("largo");
    QTest::addColumn<bool>("existe");  // made on disk, or only typed
    // The lengths lie around 255 and at the upper limit, so a path cut at either point would
    // differ from the one typed.
    QTest::newRow("254") << 254 << true;
    QTest::newRow("255") << 255 << true;
    QTest::newRow("300") << 300 << true;
    QTest::newRow("32767") << 32767 << false;  // the longest path the system takes
  }
  void largoMaximo() {
    QFETCH(int, largo);
    QFETCH(bool, existe);
    const QString ruta = Larga(largo);
    if (existe) {
      // The folders are needed before the file can be written; Larga only composes the text of the
      // path.
      QVERIFY(QDir().mkpath(QFileInfo(ruta).absolutePath()));
      Escribir(ruta.toStdString(), "x");
    }
    Examinar([&](QFileDialog& dialogo) { Elegir(dialogo, ruta); });
    QCOMPARE(cuadro()->text(), ruta);
    // Checked only for real files, since the process cannot move into a folder that does not
    // exist.
    if (existe) QCOMPARE(QDir::currentPath(), QFileInfo(ruta).absolutePath());
  }

  void demasiadoLarga() {
    // A name typed relative to the dialog's folder makes a path beyond the system's limit: a
    // message says so, and Origen keeps its text, not a path cut short.
    const QString desde = QString::fromStdString(directorio_->Ruta()) + "/";
    // One character more than the longest path that largoMaximo accepts. Only the part after the
    // folder is typed: with a folder of 20 characters that is 32768 - 21 = 32747, so the name
    // alone is within the limit and the joined path is not.
    const QString ruta = Larga(32768);
    std::vector<Caja> cajas;
    // Two actions are needed here, the dialog and then the message. The Examinar helper has only
    // one, so it would count the message as a window too many.
    Modales modales({[&](QWidget& modal) {
                       auto* dialogo = qobject_cast<QFileDialog*>(&modal);
                       QVERIFY(dialogo);
                       Elegir(*dialogo, ruta.mid(desde.size()));
                     },
                     [&](QWidget& caja) {
                       cajas.push_back(Leer(caja));
                       Pulsar(caja, "Aceptar");
                     }});
    QTest::mouseClick(Control<QPushButton>("Form1", "Examinar(0)"), Qt::LeftButton);
    QVERIFY(modales.Bien());
    QCOMPARE(cajas.size(), 1u);
    QCOMPARE(cajas[0].texto, QString("La ruta del fichero elegido es demasiado larga. Elige un "
                                     "fichero con una ruta más corta."));
    QCOMPARE(cajas[0].titulo, QString("Tildora"));
    QCOMPARE(cajas[0].icono, int(QMessageBox::Critical));
    // The text set in init is still there, so the refused path was not copied even in part.
    QCOMPARE(cuadro()->text(), QString("antes.html"));
  }
};

QTEST_MAIN(ExaminarTest)
#include "ExaminarTest.moc"
