// Qt's open-file dialog as the program shows it under the C locale: its words, sizes, dates and
// file types in Spanish; and nothing of it kept on disk or taken from another program's dialog.
// The test runs with LC_ALL=C and HOME (and XDG_CONFIG_HOME) in a fresh folder of its own.
#include <fcntl.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <ctime>
#include <memory>
#include <optional>

#include "Apoyo.h"
#include "Banco.h"

using namespace tildora::prueba;

namespace {

// Sets a file's or folder's modification time to this local time.
bool Fechar(const QString& ruta, int anio, int mes, int dia, int hora, int minuto) {
  // A tm counts years from 1900 and months from 0, so 24 December 2001 is stored as year 101 and
  // month 11.
  std::tm tiempo{};
  tiempo.tm_year = anio - 1900;
  tiempo.tm_mon = mes - 1;
  tiempo.tm_mday = dia;
  tiempo.tm_hour = hora;
  tiempo.tm_min = minuto;
  // A negative value makes mktime work out whether summer time applies on that date, so the hour
  // given is the hour a clock would show.
  tiempo.tm_isdst = -1;
  // The first entry is the access time and the second the modification time; both get the same
  // second, with no fraction.
  const timespec veces[2] = {{std::mktime(&tiempo), 0}, {std::mktime(&tiempo), 0}};
  return ::utimensat(AT_FDCWD, QFile::encodeName(ruta).constData(), veces, 0) == 0;
}

// What a model shows: its headings and every cell below the root, row by row.
void TextosDelModelo(const QAbstractItemModel& modelo, const QModelIndex& raiz,
                     QStringList& textos) {
  // Headings are read even when the model has no rows under the root.
  for (int columna = 0; columna < modelo.columnCount(raiz); ++columna) {
    textos << modelo.headerData(columna, Qt::Horizontal).toString();
  }
  // Only the direct children of the root are read; what lies inside a subfolder is not visited.
  for (int fila = 0; fila < modelo.rowCount(raiz); ++fila) {
    for (int columna = 0; columna < modelo.columnCount(raiz); ++columna) {
      textos << modelo.index(fila, columna, raiz).data().toString()
             << modelo.index(fila, columna, raiz).data(Qt::ToolTipRole).toString();
    }
  }
}

// Every text the dialog shows or gives to a screen reader.
QStringList Textos(QFileDialog& dialogo) {
  // Starts with the window's own title, because findChildren leaves out the dialog itself.
  QStringList textos{dialogo.windowTitle()};
  // The search goes through every depth and includes hidden widgets, so a text counts even while
  // its widget is not on view.
  for (QWidget* widget : dialogo.findChildren<QWidget*>()) {
    textos << widget->toolTip() << widget->accessibleName() << widget->whatsThis();
    if (auto* etiqueta = qobject_cast<QLabel*>(widget)) textos << etiqueta->text();
    if (auto* boton = qobject_cast<QAbstractButton*>(widget)) textos << boton->text();
    if (auto* campo = qobject_cast<QLineEdit*>(widget)) textos << campo->placeholderText();
    if (auto* lista = qobject_cast<QComboBox*>(widget)) {
      for (int i = 0; i < lista->count(); ++i) textos << lista->itemText(i);
    }
    // Reading from the view's root index limits a file view to the folder it shows, instead of the
    // top of the file system.
    if (auto* vista = qobject_cast<QAbstractItemView*>(widget); vista && vista->model()) {
      TextosDelModelo(*vista->model(), vista->rootIndex(), textos);
    }
  }
  for (QAction* accion : dialogo.findChildren<QAction*>()) {
    textos << accion->text() << accion->toolTip();
  }
  // Widgets without a tooltip or accessible name add empty strings, which carry nothing to check.
  textos.removeAll(QString());
  return textos;
}

// Gives the cells of the first row whose first column shows exactly this name. A missing name
// gives an empty list, which fails the comparison in the caller instead of stopping it here.
QStringList Fila(const QAbstractItemModel& modelo, const QModelIndex& raiz, const QString& nombre) {
  for (int fila = 0; fila < modelo.rowCount(raiz); ++fila) {
    if (modelo.index(fila, 0, raiz).data().toString() != nombre) continue;
    QStringList celdas;
    for (int columna = 0; columna < modelo.columnCount(raiz); ++columna) {
      celdas << modelo.index(fila, columna, raiz).data().toString();
    }
    return celdas;
  }
  return {};
}

// Everything below a folder, as paths relative to it.
QStringList Contenido(const QString& carpeta) {
  // Hidden entries have to be listed, since the settings live under ".config". The result is
  // sorted because the iterator promises no order, and two listings are later compared as lists.
  QStringList rutas;
  QDirIterator recorrido(carpeta, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
  while (recorrido.hasNext()) rutas << QDir(carpeta).relativeFilePath(recorrido.next());
  rutas.sort();
  return rutas;
}

}  // namespace

// Each test gets a new folder, a new window and an empty home, so that neither settings nor the
// working directory pass from one test to the next.
class DialogoEspanolTest : public QObject {
  Q_OBJECT

 public:
  explicit DialogoEspanolTest(QString casa) : casa_(std::move(casa)) {}

 private:
  QString casa_;
  std::optional<DirectorioTemporal> directorio_;
  std::unique_ptr<Banco> banco_;
  QString inicial_;

  QString Carpeta() const { return QString::fromStdString(directorio_->Ruta()); }

 private slots:
  void initTestCase() {
    inicial_ = QDir::currentPath();
    // Guards the setup made in main: under another system locale the Spanish texts could come from
    // the environment and the test would prove nothing.
    QCOMPARE(QLocale::system().name(), QString("C"));
  }
  void init() {
    directorio_.emplace();
    // The working directory moves before the window is built, and the dialog is expected to open
    // in it.
    QVERIFY(QDir::setCurrent(Carpeta()));
    banco_ = std::make_unique<Banco>();
  }
  void cleanup() {
    // The window goes first, then the working directory leaves the temporary folder, and only then
    // is that folder deleted.
    banco_.reset();
    QDir::setCurrent(inicial_);
    directorio_.reset();
    // The home folder is emptied by deleting it and making it again at the same path, so HOME and
    // casa_ remain valid for the next test.
    QVERIFY(QDir(casa_).removeRecursively());
    QVERIFY(QDir().mkpath(casa_));
  }

  void enEspanol() {
    QVERIFY(QDir().mkdir(Carpeta() + "/carpeta"));
    // The two lengths fall on either side of 1024 bytes: 5 is shown as "5 bytes", and 1536 / 1024
    // = 1.5 as "1,50 KiB" with a decimal comma.
    Escribir(*directorio_ / "corta.html", std::string(5, 'x'));
    Escribir(*directorio_ / "larga.HTM", std::string(1536, 'x'));
    for (const char* nombre : {"carpeta", "corta.html", "larga.HTM"}) {
      // The dates are set after the contents are written, since writing would set them again. The
      // hour 9 and minute 5 show that the hour has no leading zero and the minute has one.
      QVERIFY(Fechar(Carpeta() + "/" + nombre, 2001, 12, 24, 9, 5));
    }
    QVERIFY2(
        Examinar([&](QFileDialog& dialogo) {
          auto* vista = dialogo.findChild<QTreeView*>("treeView");
          QVERIFY(vista && vista->model());
          const QAbstractItemModel& modelo = *vista->model();
          // Qt fills the file model from another thread, so the rows arrive while events are
          // processed. The checks below rely on this wait for all three entries.
          QTRY_COMPARE(modelo.rowCount(vista->rootIndex()), 3);
          QStringList cabeceras;
          for (int columna = 0; columna < modelo.columnCount(); ++columna) {
            cabeceras << modelo.headerData(columna, Qt::Horizontal).toString();
          }
          QCOMPARE(cabeceras, (QStringList{"Nombre", "Tamaño", "Tipo", "Última modificación"}));
          QCOMPARE(Fila(modelo, vista->rootIndex(), "carpeta"),
                   (QStringList{"carpeta", "", "Carpeta", "24/12/01 9:05"}));
          QCOMPARE(Fila(modelo, vista->rootIndex(), "corta.html"),
                   (QStringList{"corta.html", "5 bytes", "Fichero HTML", "24/12/01 9:05"}));
          QCOMPARE(Fila(modelo, vista->rootIndex(), "larga.HTM"),
                   (QStringList{"larga.HTM", "1,50 KiB", "Fichero HTM", "24/12/01 9:05"}));

          // No English word anywhere: Qt's own texts with no Spanish translation would show.
          static const QRegularExpression ingles(
              "\\b(Folder|File|Files|Look|Open|Cancel|Name|Size|Type|Date|Modified|Back|Forward|"
              "Parent|Create|New|Detail|List|View|Computer|Drive|Show|Hidden|Rename|Delete|Recent|"
              "Directory|Unknown|Jan|Apr|Aug|Dec|AM|PM)\\b");
          // The names of the test's own files pass through here too, so a new file must not
          // contain one of these words as a whole word.
          for (const QString& texto : Textos(dialogo)) {
            QVERIFY2(!ingles.match(texto).hasMatch(), qPrintable("in English: " + texto));
          }
          // Closes the dialog once every check has passed. A check that fails returns before this
          // line; the dialog then stays open until the limit of Modales, and Examinar gives false.
          dialogo.reject();
        }),
        "no dialog, or it stayed open");
  }

  // Qt's dialog would keep its history, last folder, view and column widths in
  // ~/.config/QtProject.conf, shared by every Qt program, and start from what another left.
  void nadaEnDisco_data() {
    // One row starts from an empty home, the other from settings that ask for a list view and the
    // root folder, both different from what the test expects to see.
    QTest::addColumn<bool>("habiaAjustes");
    QTest::newRow("sin ajustes") << false;
    QTest::newRow("con los de otro programa") << true;
  }
  void nadaEnDisco() {
    QFETCH(bool, habiaAjustes);
    const std::string ajustes = (casa_ + "/.config/QtProject.conf").toStdString();
    const std::string ajenos =
        "[FileDialog]\nlastVisited=file:///\nviewMode=List\nhistory=file:///\n";
    if (habiaAjustes) {
      QVERIFY(QDir().mkpath(casa_ + "/.config"));
      Escribir(ajustes, ajenos);
    }
    // Listed after the foreign settings are written, so they belong to the state that must be
    // found again at the end.
    const QStringList antes = Contenido(casa_);
    Escribir(*directorio_ / "pagina.html", "x");
    // The second round would show anything that the first dialog had kept, whether in memory or on
    // disk.
    for (int vez = 0; vez < 2; ++vez) {
      QVERIFY2(Examinar([&](QFileDialog& dialogo) {
                 QCOMPARE(dialogo.viewMode(), QFileDialog::Detail);
                 // Canonical paths are compared because the temporary folder may be reached
                 // through a symbolic link.
                 QCOMPARE(QDir(dialogo.directory()).canonicalPath(),
                          QDir(Carpeta()).canonicalPath());
                 auto* campo = dialogo.findChild<QLineEdit*>("fileNameEdit");
                 QVERIFY(campo);
                 campo->setText("pagina.html");
                 // Enter accepts the file, so the dialog ends with a real choice and not with a
                 // cancel.
                 QTest::keyClick(campo, Qt::Key_Return);
               }),
               "no dialog, or it stayed open");
    }
    // This compares names only. The contents of a settings file that was already there are
    // compared on the next line.
    QCOMPARE(Contenido(casa_), antes);
    if (habiaAjustes) QCOMPARE(Leer(ajustes), ajenos);
  }
};

int main(int argc, char** argv) {
  // Declared before the application, so it is destroyed after it and the home folder exists for as
  // long as Qt runs.
  QTemporaryDir casa;
  if (!casa.isValid()) return 1;
  // The environment has to be ready before QApplication is built, because Qt takes the locale from
  // it at that point. Setting it here also makes the result independent of the user's own
  // settings.
  qputenv("LC_ALL", "C");
  qputenv("HOME", QFile::encodeName(casa.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(casa.path() + "/.config"));
  QApplication aplicacion(argc, argv);
  DialogoEspanolTest prueba(casa.path());
  return QTest::qExec(&prueba, argc, argv);
}

#include "DialogoEspanolTest.moc"
