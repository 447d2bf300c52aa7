// The source file browser: Qt's open-file dialog driven for real, with the settings of the
// Windows one, and what reaches Cuadro(0).
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>

#include "Apoyo.h"
#include "Banco.h"

using namespace tildora::prueba;

class ExaminarTest : public QObject {
  Q_OBJECT

 private:
  std::optional<DirectorioTemporal> directorio_;
  std::unique_ptr<Banco> banco_;
  QString inicial_;

  QLineEdit* cuadro() { return Control<QLineEdit>("Form1", "Cuadro(0)"); }

  static void Examinar(const std::function<void(QFileDialog&)>& accion) {
    if (!tildora::prueba::Examinar(accion)) {
      QTest::qFail("the dialog was missing or stayed open", __FILE__, __LINE__);
    }
  }

  // Types a name into the dialog and presses Enter.
  static void Elegir(QFileDialog& dialogo, const QString& nombre) {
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
    cuadro()->setText("antes.html");
  }
  void cleanup() {
    banco_.reset();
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
      QCOMPARE(dialogo.fileMode(), QFileDialog::AnyFile);
      QCOMPARE(dialogo.acceptMode(), QFileDialog::AcceptOpen);
      auto* tipos = dialogo.findChild<QComboBox*>("fileTypeCombo");
      QVERIFY(tipos);
      QCOMPARE(tipos->count(), 2);
      QCOMPARE(tipos->itemText(0), QString("Página Web (*.htm, *.html)"));
      QCOMPARE(tipos->itemText(1), QString("Todos los archivos"));
      QCOMPARE(tipos->currentIndex(), 0);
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
    Examinar([](QFileDialog& dialogo) { QTest::keyClick(&dialogo, Qt::Key_Escape); });
    QCOMPARE(cuadro()->text(), QString("antes.html"));
  }

  void elegirPoneLaRutaYMueveElDirectorio() {
    const QString carpeta = QString::fromStdString(*directorio_ / "sub carpeta");
    QVERIFY(QDir().mkpath(carpeta));
    Escribir((carpeta + "/página.htm").toStdString(), "x");
    Examinar([&](QFileDialog& dialogo) { Elegir(dialogo, carpeta + "/página.htm"); });
    QCOMPARE(cuadro()->text(), carpeta + "/página.htm");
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
    QCOMPARE(cuadro()->text(), QString::fromStdString(*directorio_ / "nueva.html"));
  }

  void largoMaximo_data() {
    QTest::addColumn<int>("largo");
    QTest::addColumn<bool>("cabe");
    QTest::newRow("254") << 254 << true;
    QTest::newRow("255") << 255 << false;
    QTest::newRow("300") << 300 << false;
  }
  void largoMaximo() {
    QFETCH(int, largo);
    QFETCH(bool, cabe);
    // Folders of 100 characters, then a file name that makes up the length.
    QString ruta = QString::fromStdString(directorio_->Ruta());
    while (largo - ruta.size() > 120) ruta += "/" + QString(99, u'c');
    QVERIFY(QDir().mkpath(ruta));
    ruta += "/" + QString(largo - ruta.size() - 1 - 4, u'f') + ".htm";
    QCOMPARE(ruta.size(), largo);
    const QString antes = QDir::currentPath();
    Examinar([&](QFileDialog& dialogo) { Elegir(dialogo, ruta); });
    QCOMPARE(cuadro()->text(), cabe ? ruta : QString("antes.html"));
    QCOMPARE(QDir::currentPath(), cabe ? QFileInfo(ruta).absolutePath() : antes);
  }
};

QTEST_MAIN(ExaminarTest)
#include "ExaminarTest.moc"
