// The path a pasted text stands for, in the forms users' tools copy paths in, on both systems.
#include <QObject>
#include <QTest>
#include <string>

#include "RutaPegada.h"

using tildora::ventanas::RutaPegada;

class RutaPegadaTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives the pasted text, whether Windows rules apply, and the path expected. The system
  // is an argument, so both sets of rules are tested wherever this runs.
  void formas_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("ruta");
    // Windows: "Copy as path", the address of Explorer and of a browser.
    QTest::newRow("entre comillas") << R"("C:\web\x.html")" << true << R"(C:\web\x.html)";
    // Spaces go both outside the quotes and just inside them, while the one within "mi web" stays.
    QTest::newRow("comillas y espacios")
        << "  \" C:\\mi web\\x.html\"\t" << true << "C:\\mi web\\x.html";
    // The slash before the drive goes, the others turn into backslashes, and %C3%A1 is decoded as
    // the two UTF-8 bytes of "á".
    QTest::newRow("file de una unidad")
        << "file:///C:/mi%20web/p%C3%A1gina.html" << true << "C:\\mi web\\página.html";
    // The scheme and the host match in any case, but the drive letter keeps the case it came in.
    QTest::newRow("file de localhost") << "FILE://LocalHost/d:/x.htm" << true << "d:\\x.htm";
    // A host other than localhost becomes the server of a network path; under Linux rules the same
    // kind of address is left whole.
    QTest::newRow("file de otro equipo")
        << "file://servidor/recurso/x.html" << true << R"(\\servidor\recurso\x.html)";
    QTest::newRow("~ no es nada en Windows") << "~/x.html" << true << "~/x.html";
    // Linux: a file manager's and a browser's address, the shell's home folder.
    QTest::newRow("file local") << "file:///home/ana/p%C3%A1gina%20ñ.html" << false
                                << "/home/ana/página ñ.html";
    QTest::newRow("file de localhost, linux") << "file://localhost/tmp/x" << false << "/tmp/x";
    QTest::newRow("file de otro equipo, linux")
        << "file://servidor/x.html" << false << "file://servidor/x.html";
    QTest::newRow("casa") << "~/web/x.html" << false << "/home/ana/web/x.html";
    QTest::newRow("casa entre comillas") << " \"~/x.html\" " << false << "/home/ana/x.html";
    // Only "~" followed by a slash stands for the home folder.
    QTest::newRow("~ de otro usuario") << "~luis/x.html" << false << "~luis/x.html";
    QTest::newRow("espacios alrededor") << "  /web/x.html\t" << false << "/web/x.html";
    // What is in no such form stays as it is.
    QTest::newRow("tal cual") << "/web/x y.html" << false << "/web/x y.html";
    QTest::newRow("una comilla") << "\"/web/x.html" << false << "\"/web/x.html";
    QTest::newRow("comillas dentro") << "/web/\"x\".html" << false << "/web/\"x\".html";
    // "%.h" is no pair of hexadecimal digits, so the whole address stays, scheme included.
    QTest::newRow("porcentaje roto") << "file:///web/100%.html" << false << "file:///web/100%.html";
    QTest::newRow("file sin ruta") << "file://servidor" << true << "file://servidor";
    QTest::newRow("solo espacios") << "   " << false << "";
    QTest::newRow("comillas vacías") << "\"\"" << true << "";
  }
  void formas() {
    QFETCH(QString, texto);
    QFETCH(bool, windows);
    QFETCH(QString, ruta);
    // The home folder is passed in, so the results don't depend on who runs the test.
    QCOMPARE(QString::fromStdString(RutaPegada(texto.toStdString(), windows, "/home/ana")), ruta);
  }

  void casaConBarraOVacia() {
    // The slash that ends the home folder is not doubled.
    QCOMPARE(RutaPegada("~/x", false, "/home/ana/"), std::string("/home/ana/x"));
    QCOMPARE(RutaPegada("~/x", false, ""), std::string("~/x"));
  }
};

QTEST_APPLESS_MAIN(RutaPegadaTest)
#include "RutaPegadaTest.moc"
