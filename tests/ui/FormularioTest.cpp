// The form layer's own checks: a table whose ids or containers are wrong, or a handler for an
// array the form lacks, fails as the form is built; typed ids reach their own controls.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "Banco.h"
#include "Formulario.h"
#include "PlataformaQt.h"
#include "Programa.h"

using namespace tildora;
using namespace tildora::capa;

namespace {

// The values double as row numbers: each one equals the position of its control in the table Buena
// returns.
enum Id : int { kMarco, kEtiqueta, kCuadro, kBoton };

DefinicionFormulario Prueba(std::vector<Control> controles) {
  DefinicionFormulario forma;
  forma.nombre = "Prueba";
  forma.titulo = "Prueba";
  forma.ancho = 3000;
  forma.alto = 2000;
  forma.controles = std::move(controles);
  return forma;
}

// A table with nothing wrong in it. The array indices differ from the ids (Boton has id 3 and
// index 2, Texto has id 1 and index 3), so a form that took one for the other would fail
// idsTipados.
DefinicionFormulario Buena() {
  return Prueba({
      Marco(kMarco, "Marco").Lugar(0, 0, 2000, 1500),
      Etiqueta(kEtiqueta, "Texto", 3).En(kMarco).Texto("uno").Lugar(60, 60, 900, 255),
      Cuadro(kCuadro, "Cuadro", 0).En(kMarco).Lugar(60, 400, 900, 285),
      Boton(kBoton, "Boton", 2).Texto("dos").Lugar(60, 1600, 900, 300),
  });
}

}  // namespace

class FormularioTest : public QObject {
  Q_OBJECT

 private slots:
  void tablaMal_data() {
    // The cells hold functions, so each table is made inside the checked expression of tablaMal.
    // QTest compares a cell's type with its column's, and a bare lambda would not match: hence the
    // std::function around each one.
    QTest::addColumn<std::function<DefinicionFormulario()>>("tabla");
    // Row 1 carries id 2.
    QTest::newRow("fuera de orden") << std::function([] {
      return Prueba({Marco(kMarco, "Marco"), Cuadro(kCuadro, "Cuadro")});
    });
    QTest::newRow("fila repetida") << std::function([] {
      return Prueba({Marco(kMarco, "Marco"), Etiqueta(kMarco, "Texto", 0)});
    });
    QTest::newRow("contenedor que no es marco") << std::function([] {
      return Prueba({Marco(kMarco, "Marco"), Etiqueta(kEtiqueta, "Texto", 0),
                     Cuadro(kCuadro, "Cuadro").En(kEtiqueta)});
    });
    // Both rows are frames and both ids match their places; what is wrong is that row 0 names row
    // 1, which comes after it, as its container.
    QTest::newRow("marco por debajo") << std::function([] {
      return Prueba({Marco(kMarco, "Marco").En(kEtiqueta), Marco(kEtiqueta, "Otro")});
    });
    QTest::newRow("el propio control")
        << std::function([] { return Prueba({Marco(kMarco, "Marco").En(kMarco)}); });
  }
  void tablaMal() {
    QFETCH(std::function<DefinicionFormulario()>, tabla);
    qt::PlataformaQt plataforma;
    Programa programa(plataforma, "Tildora");
    QVERIFY_THROWS_EXCEPTION(std::logic_error, Formulario(programa, tabla()));
  }

  void manejadorMal_data() {
    QTest::addColumn<std::function<void(Formulario&)>>("conectar");
    const auto nada = [](int) {};
    const auto raton = [](int) {};
    QTest::newRow("click sin arreglo")
        << std::function([nada](Formulario& f) { f.AlClick("Botones", nada); });
    QTest::newRow("click en etiqueta")
        << std::function([nada](Formulario& f) { f.AlClick("Texto", nada); });
    QTest::newRow("foco en boton")
        << std::function([nada](Formulario& f) { f.AlRecibirFoco("Boton", nada); });
    QTest::newRow("raton en cuadro")
        << std::function([raton](Formulario& f) { f.AlBajarRaton("Cuadro", raton); });
    // The array is "Texto": a name that differs only in case is not found.
    QTest::newRow("raton sin arreglo")
        << std::function([raton](Formulario& f) { f.AlSubirRaton("texto", raton); });
  }
  void manejadorMal() {
    QFETCH(std::function<void(Formulario&)>, conectar);
    qt::PlataformaQt plataforma;
    Programa programa(plataforma, "Tildora");
    // Built outside the checked expression, so that a throw from the table itself cannot pass for
    // the one expected from the handler.
    Formulario forma(programa, Buena());
    QVERIFY_THROWS_EXCEPTION(std::logic_error, conectar(forma));
  }

  void idsTipados() {
    qt::PlataformaQt plataforma;
    Programa programa(plataforma, "Tildora");
    FormularioDe<Id> forma(programa, Buena());
    QCOMPARE(forma.Texto(kCuadro), std::string());  // not loaded: empty, and nothing breaks
    forma.PonerTexto(kCuadro, "antes");

    int pulsado = -1;
    forma.AlClick("Boton", [&pulsado](int indice) { pulsado = indice; });
    forma.AlRecibirFoco("Cuadro", [](int) {});
    forma.AlBajarRaton("Texto", [](int) {});
    forma.Mostrar();
    QCOMPARE(forma.Indice(kEtiqueta), 3);
    // Marco was given no index in the table.
    QCOMPARE(forma.Indice(kMarco), kSinIndice);
    forma.PonerTexto(kCuadro, "ruta ñ");
    QCOMPARE(forma.Texto(kCuadro), std::string("ruta ñ"));
    // The widget's object name is the array name with the index in brackets; a control without an
    // index, such as Marco below, has the bare name.
    auto* cuadro = prueba::Control<QLineEdit>("Prueba", "Cuadro(0)");
    QVERIFY(cuadro);
    QCOMPARE(cuadro->text(), QString("ruta ñ"));
    // En(kMarco) makes the frame the real parent widget, not just a neighbour on the form.
    QCOMPARE(cuadro->parentWidget()->objectName(), QString("Marco"));
    // The handler gets the array index, 2, and not the id, 3; the initial -1 would show that it
    // never ran.
    QTest::mouseClick(prueba::Control<QPushButton>("Prueba", "Boton(2)"), Qt::LeftButton);
    QCOMPARE(pulsado, 2);
    forma.Descargar();
  }
};

QTEST_MAIN(FormularioTest)
#include "FormularioTest.moc"
