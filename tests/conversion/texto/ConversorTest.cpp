#include "Conversor.h"

#include <gtest/gtest.h>

#include <string>

#include "Apoyo.h"
#include "CasosConversion.h"

namespace tildora {
namespace {

using prueba::Latin1;

class Memoria final : public Destino {
 public:
  bool Escribir(const char* datos, std::size_t n) override {
    texto.append(datos, n);
    return !fallar;
  }
  std::string texto;
  bool fallar = false;
};

std::string ConvertirEnBloques(const prueba::CasoConversion& caso, std::size_t corte1,
                               std::size_t corte2, int& nivel) {
  Memoria salida;
  Conversor conversor(caso.codificacion, salida, Conversor::kBloqueSalida, caso.alcance);
  const std::string_view entrada = caso.entrada;
  EXPECT_TRUE(conversor.ConvertirBloque(entrada.substr(0, corte1)));
  EXPECT_TRUE(conversor.ConvertirBloque(entrada.substr(corte1, corte2 - corte1)));
  EXPECT_TRUE(conversor.ConvertirBloque(entrada.substr(corte2)));
  EXPECT_TRUE(conversor.Terminar());
  nivel = conversor.Nivel();
  return salida.texto;
}

class ConversorCasos : public testing::TestWithParam<prueba::CasoConversion> {};

TEST_P(ConversorCasos, UnBloque) {
  const prueba::CasoConversion& caso = GetParam();
  int nivel = 0;
  EXPECT_EQ(ConvertirEnBloques(caso, caso.entrada.size(), caso.entrada.size(), nivel), caso.salida);
  EXPECT_EQ(nivel, caso.nivel);
}

// Blocks cut at every pair of points: between CR and LF, inside a UTF-8 letter, after "<".
TEST_P(ConversorCasos, CortadoEnCualquierPunto) {
  const prueba::CasoConversion& caso = GetParam();
  for (std::size_t a = 0; a <= caso.entrada.size(); ++a) {
    for (std::size_t b = a; b <= caso.entrada.size(); ++b) {
      int nivel = 0;
      ASSERT_EQ(ConvertirEnBloques(caso, a, b, nivel), caso.salida) << "cortes " << a << ", " << b;
      ASSERT_EQ(nivel, caso.nivel) << "cortes " << a << ", " << b;
    }
  }
}

TEST_P(ConversorCasos, ByteAByte) {
  const prueba::CasoConversion& caso = GetParam();
  Memoria salida;
  Conversor conversor(caso.codificacion, salida, Conversor::kBloqueSalida, caso.alcance);
  for (char c : caso.entrada) ASSERT_TRUE(conversor.ConvertirBloque({&c, 1}));
  ASSERT_TRUE(conversor.Terminar());
  EXPECT_EQ(salida.texto, caso.salida);
  EXPECT_EQ(conversor.Nivel(), caso.nivel);
}

// Converting the output again changes nothing, unbalanced tags included: a reference holds no
// "<" or ">", so every byte stands at the same depth in the output as in the input.
TEST_P(ConversorCasos, SegundaPasadaIgual) {
  const prueba::CasoConversion& caso = GetParam();
  Memoria salida;
  Conversor conversor(caso.codificacion, salida, Conversor::kBloqueSalida, caso.alcance);
  ASSERT_TRUE(conversor.ConvertirBloque(caso.salida));
  ASSERT_TRUE(conversor.Terminar());
  EXPECT_EQ(salida.texto, caso.salida);
}

INSTANTIATE_TEST_SUITE_P(Tabla, ConversorCasos, testing::ValuesIn(prueba::CasosConversion()),
                         [](const auto& info) { return std::string(info.param.nombre); });

std::string Convertir(Codificacion codificacion, Alcance alcance, std::string_view entrada,
                      bool byteAByte) {
  Memoria salida;
  Conversor conversor(codificacion, salida, Conversor::kBloqueSalida, alcance);
  if (byteAByte) {
    for (char c : entrada) conversor.ConvertirBloque({&c, 1});
  } else {
    conversor.ConvertirBloque(entrada);
  }
  conversor.Terminar();
  return salida.texto;
}

// Long blocks take the converter's wide path; the same text byte by byte never does. A letter,
// a line end or a tag at every offset, across the edges of the wide windows and the block, and
// at many offsets of a block long enough for runs of plain windows (a tag left open by a run
// keeps the letters after it unconverted). For the whole page, characters of every length, cut
// ones and the longest references, which may reach past a window's end.
TEST(Conversor, BloquesLargosComoByteAByte) {
  struct Pieza {
    Codificacion codificacion;
    std::string texto;
    Alcance alcance = Alcance::Letras;
  };
  const Pieza piezas[] = {
      {Codificacion::Utf8, "á"},
      {Codificacion::Utf8, "\xC3"},
      {Codificacion::Utf8, "ñ\r\n"},
      {Codificacion::Windows1252, Latin1("á")},
      {Codificacion::Windows1252, "\r\n"},
      {Codificacion::Windows1252, "<b>"},
      {Codificacion::Windows1252, "\r"},
      {Codificacion::Utf8, "<i>é</i>"},
      {Codificacion::Utf8, "<a title=\"" + std::string(150, 'x') + "ó\">ú"},
      {Codificacion::Windows1252, Latin1("<p " + std::string(300, 'x') + "ó>ú")},
      {Codificacion::Utf8, "😀ϑ", Alcance::Todo},
      {Codificacion::Utf8, "€\xF4\x8F\xBF\xBF", Alcance::Todo},
      {Codificacion::Utf8, "\xF0\x9F\x98\r\xE2\x82", Alcance::Todo},
      {Codificacion::Utf8, "\xEF\xBB\xBF«", Alcance::Todo},
      {Codificacion::Utf8, "<a title=\"" + std::string(150, 'x') + "«\">»", Alcance::Todo},
      {Codificacion::Windows1252, "\x80\xAB\x81\r", Alcance::Todo},
  };
  for (const Pieza& pieza : piezas) {
    for (std::size_t longitud : {127u, 128u, 129u, 200u, 2500u}) {
      const std::size_t paso = longitud > 1000 ? 7 : 1;
      for (std::size_t en = 0; en + pieza.texto.size() <= longitud; en += paso) {
        std::string entrada(longitud, 'x');
        entrada.replace(en, pieza.texto.size(), pieza.texto);
        ASSERT_EQ(Convertir(pieza.codificacion, pieza.alcance, entrada, false),
                  Convertir(pieza.codificacion, pieza.alcance, entrada, true))
            << "piece at " << en << " of " << longitud;
      }
    }
  }
}

TEST(Conversor, LineaALineaComoEnBloques) {
  Memoria salida;
  Conversor conversor(Codificacion::Windows1252, salida);
  EXPECT_TRUE(conversor.ConvertirLinea(Latin1("á<b")));
  EXPECT_EQ(conversor.Nivel(), 1);
  EXPECT_TRUE(conversor.ConvertirLinea(Latin1("é>é\nñ")));  // an LF in a line is ordinary
  EXPECT_TRUE(conversor.ConvertirLinea(""));
  EXPECT_TRUE(conversor.Terminar());
  EXPECT_EQ(salida.texto, Latin1("&aacute;<b\r\né>") + "&eacute;\n&ntilde;\r\n\r\n");
  EXPECT_EQ(conversor.Nivel(), 0);
}

TEST(Conversor, ReiniciarVuelveANivelCero) {
  Memoria salida;
  Conversor conversor(Codificacion::Windows1252, salida);
  conversor.ConvertirBloque("<<");
  conversor.Reiniciar();
  EXPECT_EQ(conversor.Nivel(), 0);
  conversor.ConvertirBloque(Latin1("á"));
  conversor.Terminar();
  EXPECT_EQ(salida.texto, "&aacute;\r\n");
}

TEST(Conversor, NivelFueraDeRangoFalla) {
  struct Limite {
    char caracter;
    std::size_t cabe;
    int nivel;
  };
  for (const Limite& limite : {Limite{'<', 32767, 32767}, Limite{'>', 32768, -32768}}) {
    Memoria salida;
    Conversor conversor(Codificacion::Windows1252, salida);
    EXPECT_TRUE(conversor.ConvertirBloque(std::string(limite.cabe, limite.caracter)));
    EXPECT_EQ(conversor.Nivel(), limite.nivel);
    EXPECT_FALSE(conversor.ConvertirBloque(std::string(1, limite.caracter)));
    EXPECT_FALSE(conversor.Terminar());
    EXPECT_EQ(conversor.Nivel(), limite.nivel);
  }
}

TEST(Conversor, FalloDeEscrituraSeInforma) {
  Memoria salida;
  salida.fallar = true;
  Conversor conversor(Codificacion::Windows1252, salida);
  conversor.ConvertirBloque("hola");
  EXPECT_FALSE(conversor.Terminar());
  const std::size_t escrito = salida.texto.size();
  EXPECT_FALSE(conversor.ConvertirBloque(std::string(200000, 'x')));
  EXPECT_EQ(salida.texto.size(), escrito) << "nothing is written after a failure";
}

// The whole page's longest references for the fewest bytes, a block much larger than the output
// buffer of them: nothing written past the room the converter keeps.
TEST(Conversor, TodaLaPaginaConLasReferenciasMasLargas) {
  struct Caso {
    Codificacion codificacion;
    std::string caracter, referencia;
  };
  const Caso casos[] = {
      {Codificacion::Utf8, "ϑ", "&thetasym;"},
      {Codificacion::Utf8, "\xF4\x8F\xBF\xBF", "&#1114111;"},
      {Codificacion::Windows1252, "\xB7", "&middot;"},
  };
  for (const Caso& caso : casos) {
    std::string entrada, esperada;
    while (entrada.size() < 300 * 1024) {
      entrada += caso.caracter;
      esperada += caso.referencia;
    }
    EXPECT_EQ(Convertir(caso.codificacion, Alcance::Todo, entrada, false), esperada + "\r\n")
        << caso.referencia;
  }
}

// A long line without CR is written as it goes, never held whole.
TEST(Conversor, LineaLargaNoSeRetiene) {
  Memoria salida;
  Conversor conversor(Codificacion::Windows1252, salida);
  const std::string trozo(1 << 20, 'a');
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(conversor.ConvertirBloque(trozo));
  EXPECT_GE(salida.texto.size(), 4 * trozo.size() - 64 * 1024);
  ASSERT_TRUE(conversor.Terminar());
  EXPECT_EQ(salida.texto.size(), 4 * trozo.size() + 2);
}

}  // namespace
}  // namespace tildora
