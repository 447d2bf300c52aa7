// The window program's arguments: a file for Origen, help, version, and what is bad usage.
#include <QObject>
#include <QStringList>
#include <QTest>
#include <string>
#include <vector>

#include "Arranque.h"

using tildora::ventanas::Arranque;
using tildora::ventanas::LeerArgumentos;

// Lets the enum travel in a test column, which Qt stores as a QVariant; it must stand outside any
// namespace.
Q_DECLARE_METATYPE(Arranque::Accion)

class ArranqueTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before `argumentos` and then runs that once for each row. The values of a
  // row follow the order of the columns.
  void argumentos_data() {
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<Arranque::Accion>("accion");
    QTest::addColumn<QString>("fichero");
    QTest::addColumn<QString>("mensaje");  // how it begins
    using A = Arranque::Accion;
    // An empty `mensaje` is the start of any text, so for these rows it is the last check of the
    // test that demands no message.
    QTest::newRow("nada") << QStringList{} << A::Ventana << ""
                          << "";
    QTest::newRow("un fichero") << QStringList{"/web/página.html"} << A::Ventana
                                << "/web/página.html"
                                << "";
    QTest::newRow("relativo, con espacios")
        << QStringList{" mi página.htm "} << A::Ventana << " mi página.htm "
        << "";
    // A lone "-" is a file name, not an option.
    QTest::newRow("guion solo") << QStringList{"-"} << A::Ventana << "-"
                                << "";
    // After "--" even "--help" is a file name.
    QTest::newRow("tras --") << QStringList{"--", "--help"} << A::Ventana << "--help"
                             << "";
    QTest::newRow("/? fuera de Windows") << QStringList{"/?"} << A::Ventana << "/?"
                                         << "";
    QTest::newRow("-h") << QStringList{"-h"} << A::Ayuda << ""
                        << "Uso: tildora [FICHERO]\n";
    // Help wins even when a file comes first.
    QTest::newRow("--help tras un fichero") << QStringList{"p.html", "--help"} << A::Ayuda << ""
                                            << "Uso: tildora [FICHERO]\n";
    QTest::newRow("--version") << QStringList{"--version"} << A::Version << ""
                               << "Tildora 1.0\n";
    QTest::newRow("opción desconocida")
        << QStringList{"-x"} << A::Uso << ""
        << "tildora: opción desconocida: -x\nPrueba «tildora --help» para más información.\n";
    QTest::newRow("dos ficheros")
        << QStringList{"a.html", "b.html"} << A::Uso << ""
        << "tildora: la ventana abre un solo fichero; para convertir varios, usa tildora-cli\n";
    // An empty argument is an error, unlike no argument at all.
    QTest::newRow("nombre vacío") << QStringList{""} << A::Uso << ""
                                  << "tildora: el nombre del fichero está vacío\n";
  }
  void argumentos() {
    QFETCH(QStringList, argumentos);
    QFETCH(Arranque::Accion, accion);
    QFETCH(QString, fichero);
    QFETCH(QString, mensaje);
    std::vector<std::string> textos;
    // Both conversions go through UTF-8, so "página" comes back unchanged.
    for (const QString& argumento : argumentos) textos.push_back(argumento.toStdString());
    const Arranque arranque = LeerArgumentos(textos);
    QCOMPARE(arranque.accion, accion);
    QCOMPARE(QString::fromStdString(arranque.fichero), fichero);
    // Only the beginning is compared, as the help and version texts may go on; a failure prints
    // the whole message.
    QVERIFY2(QString::fromStdString(arranque.mensaje).startsWith(mensaje),
             arranque.mensaje.c_str());
    // There is a message exactly when the window is not to open.
    QCOMPARE(arranque.mensaje.empty(), accion == Arranque::Accion::Ventana);
  }
};

// Reading arguments needs no application object, so none is created.
QTEST_APPLESS_MAIN(ArranqueTest)
#include "ArranqueTest.moc"
