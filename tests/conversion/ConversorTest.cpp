/*
 * Feeds text to the converter that turns accented letters outside tags into HTML references, and
 * compares the exact output bytes and the final tag level. One table of cases runs through four
 * parameterized tests, which differ in how the input is split or feed the expected output back in.
 * Separate tests cover long blocks, line-wise input, reset, level limits and write failures. A run
 * builds a Conversor over a sink, feeds it, calls Terminar and then compares, because a missing
 * last line end is added at Terminar.
 */
#include "Conversor.h"

#include <gtest/gtest.h>

#include <string>

#include "Apoyo.h"
#include "TablaEntidades.h"

namespace tildora {
namespace {

using prueba::Latin1;

// Sink that keeps the output in memory. Bytes are appended even when fallar makes the call report
// failure, so the size of texto also reveals writes attempted after an error.
class Memoria final : public Destino {
 public:
  bool Escribir(const char* datos, std::size_t n) override {
    texto.append(datos, n);
    return !fallar;
  }
  std::string texto;
  bool fallar = false;
};

struct Caso {
  const char* nombre;
  Codificacion codificacion;
  std::string entrada;
  std::string salida;
  // Openings minus closings at the end of the input. Letters are converted at level 0 or below: in
  // cierre_suelto_y_etiqueta_despues the first '>' gives -1 and the next '<' brings it to 0, so
  // the á in the title is converted too.
  int nivel;
};

void PrintTo(const Caso& caso, std::ostream* os) {
  *os << caso.nombre;
}

// One byte per table row; TodasLasReferencias walks the rows in the same order, so the two strings
// pair up as input and expected output. The case utf8_todas_las_filas spells the letters by hand
// and must follow any change to the table.
std::string TodaLaTabla() {
  std::string texto;
  for (const Entidad& e : TablaEntidades) texto += static_cast<char>(e.caracter);
  return texto;
}

std::string TodasLasReferencias() {
  std::string texto;
  for (const Entidad& e : TablaEntidades) texto += e.referencia;
  return texto;
}

// A CR, with or without an LF after it, ends a line and comes out as CRLF; an LF with no CR before
// it is an ordinary character; a last line without an end gains one. So "a\n\rb" is the two lines
// "a\n" and "b". Empty input has no line and yields nothing. Strings with a NUL need the explicit
// length, since a plain literal would stop at the zero byte.
const Caso kCasos[] = {
    // Windows-1252
    {"texto_entre_etiquetas", Codificacion::Windows1252, Latin1("<p>café</p>"),
     "<p>caf&eacute;</p>\r\n", 0},
    {"atributo_sin_cambiar", Codificacion::Windows1252, Latin1("<img alt=\"ñ\">ñ"),
     Latin1("<img alt=\"ñ\">") + "&ntilde;\r\n", 0},
    {"cierre_suelto", Codificacion::Windows1252, Latin1(">á"), ">&aacute;\r\n", -1},
    {"cierre_suelto_y_etiqueta_despues", Codificacion::Windows1252,
     Latin1(">á\r\n<a title=\"á\">Á"), ">&aacute;\r\n<a title=\"&aacute;\">&Aacute;\r\n", -1},
    {"apertura_suelta_sigue_en_la_linea_siguiente", Codificacion::Windows1252,
     Latin1("1 < 2 á\r\né"), Latin1("1 < 2 á\r\né\r\n"), 1},
    {"apertura_suelta_hasta_un_cierre", Codificacion::Windows1252, Latin1("<á\r\né>é"),
     Latin1("<á\r\né>") + "&eacute;\r\n", 0},
    {"etiqueta_en_varias_lineas", Codificacion::Windows1252,
     Latin1("<a\r\nhref='á'\rtitle=ñ\r\n>á"),
     Latin1("<a\r\nhref='á'\r\ntitle=ñ\r\n>") + "&aacute;\r\n", 0},
    {"anidadas", Codificacion::Windows1252, Latin1("<<a>á>á"), Latin1("<<a>á>") + "&aacute;\r\n",
     0},
    {"sin_reemplazo", Codificacion::Windows1252, Latin1("âêüÜªº¿¡&\"'"),
     Latin1("âêüÜªº¿¡&\"'") + "\r\n", 0},
    {"todas_las_filas", Codificacion::Windows1252, TodaLaTabla(), TodasLasReferencias() + "\r\n",
     0},
    {"nul_y_80_9f", Codificacion::Windows1252, std::string("\0\x80\x9F\x81", 4),
     std::string("\0\x80\x9F\x81\r\n", 6), 0},
    {"ya_convertido", Codificacion::Windows1252, "&aacute; &Ntilde;\r\n", "&aacute; &Ntilde;\r\n",
     0},
    {"fichero_vacio", Codificacion::Windows1252, "", "", 0},
    {"linea_vacia", Codificacion::Windows1252, "\r\n", "\r\n", 0},
    {"cr_solo_en_medio", Codificacion::Windows1252, Latin1("á\rb\r\rc"),
     "&aacute;\r\nb\r\n\r\nc\r\n", 0},
    {"solo_lf_es_una_linea", Codificacion::Windows1252, Latin1("á\nb\n"), "&aacute;\nb\n\r\n", 0},
    {"lf_antes_de_cr", Codificacion::Windows1252, "a\n\rb", "a\n\r\nb\r\n", 0},
    {"ultima_linea_sin_fin", Codificacion::Windows1252, "x\r\ny", "x\r\ny\r\n", 0},
    {"cr_al_final", Codificacion::Windows1252, "x\r", "x\r\n", 0},
    {"bytes_utf8_como_1252", Codificacion::Windows1252, "\xC3\xA1", "\xC3\xA1\r\n", 0},
    // UTF-8
    {"utf8_espanol_y_chino", Codificacion::Utf8, "Canción 中文 語 韓 <b title=\"é\">ñ</b>\r\n",
     "Canci&oacute;n 中文 語 韓 <b title=\"é\">&ntilde;</b>\r\n", 0},
    {"utf8_bom_pasa", Codificacion::Utf8,
     "\xEF\xBB\xBF"
     "á",
     "\xEF\xBB\xBF&aacute;\r\n", 0},
    {"utf8_todas_las_filas", Codificacion::Utf8, "áéíóúÁÉÍÓÚàèìòùÀÈÌÒÙçÇñÑ",
     TodasLasReferencias() + "\r\n", 0},
    {"utf8_sin_reemplazo", Codificacion::Utf8, "âêüÜªº¿¡ÿ", "âêüÜªº¿¡ÿ\r\n", 0},
    {"utf8_bytes_1252_pasan", Codificacion::Utf8, Latin1("á"), Latin1("á") + "\r\n", 0},
    {"utf8_lider_al_final", Codificacion::Utf8, "a\xC3", "a\xC3\r\n", 0},
    {"utf8_lider_antes_de_etiqueta", Codificacion::Utf8, "\xC3<b>\xC3\r\n\xC3\xC3\xA1",
     "\xC3<b>\xC3\r\n\xC3&aacute;\r\n", 0},
    {"utf8_dentro_de_etiqueta", Codificacion::Utf8, "<a é\nñ>é", "<a é\nñ>&eacute;\r\n", 0},
    {"utf8_cierre_suelto", Codificacion::Utf8, ">á\r<i>á", ">&aacute;\r\n<i>&aacute;\r\n", -1},
};

// Needs corte1 <= corte2 <= size: a larger corte1 would wrap the unsigned subtraction, and a cut
// past the end makes substr throw. Equal cuts give an empty block, which must change nothing.
// ASSERT cannot be used here because it needs a void function.
std::string ConvertirEnBloques(const Caso& caso, std::size_t corte1, std::size_t corte2,
                               int& nivel) {
  Memoria salida;
  Conversor conversor(caso.codificacion, salida);
  const std::string_view entrada = caso.entrada;
  EXPECT_TRUE(conversor.ConvertirBloque(entrada.substr(0, corte1)));
  EXPECT_TRUE(conversor.ConvertirBloque(entrada.substr(corte1, corte2 - corte1)));
  EXPECT_TRUE(conversor.ConvertirBloque(entrada.substr(corte2)));
  EXPECT_TRUE(conversor.Terminar());
  nivel = conversor.Nivel();
  return salida.texto;
}

class ConversorCasos : public testing::TestWithParam<Caso> {};

// Both cuts at the end send the whole input first and two empty blocks after it.
TEST_P(ConversorCasos, UnBloque) {
  const Caso& caso = GetParam();
  int nivel = 0;
  EXPECT_EQ(ConvertirEnBloques(caso, caso.entrada.size(), caso.entrada.size(), nivel), caso.salida);
  EXPECT_EQ(nivel, caso.nivel);
}

// Blocks cut at every pair of points: between CR and LF, inside a UTF-8 letter, after "<".
TEST_P(ConversorCasos, CortadoEnCualquierPunto) {
  const Caso& caso = GetParam();
  // Starting b at a keeps the cuts ordered. An input of n bytes takes (n+1)(n+2)/2 conversions, 6
  // for the 2 bytes of "x\r", so long table entries get expensive quickly.
  for (std::size_t a = 0; a <= caso.entrada.size(); ++a) {
    for (std::size_t b = a; b <= caso.entrada.size(); ++b) {
      int nivel = 0;
      ASSERT_EQ(ConvertirEnBloques(caso, a, b, nivel), caso.salida) << "cortes " << a << ", " << b;
      ASSERT_EQ(nivel, caso.nivel) << "cortes " << a << ", " << b;
    }
  }
}

TEST_P(ConversorCasos, ByteAByte) {
  const Caso& caso = GetParam();
  Memoria salida;
  Conversor conversor(caso.codificacion, salida);
  for (char c : caso.entrada) ASSERT_TRUE(conversor.ConvertirBloque({&c, 1}));
  ASSERT_TRUE(conversor.Terminar());
  EXPECT_EQ(salida.texto, caso.salida);
  EXPECT_EQ(conversor.Nivel(), caso.nivel);
}

// Converting the output again changes nothing.
TEST_P(ConversorCasos, SegundaPasadaIgual) {
  const Caso& caso = GetParam();
  if (caso.nivel != 0) GTEST_SKIP() << "unbalanced tags shift on a second pass";
  Memoria salida;
  Conversor conversor(caso.codificacion, salida);
  ASSERT_TRUE(conversor.ConvertirBloque(caso.salida));
  ASSERT_TRUE(conversor.Terminar());
  EXPECT_EQ(salida.texto, caso.salida);
}

// nombre becomes part of the test name, so it must be unique in the table and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tabla, ConversorCasos, testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

std::string Convertir(Codificacion codificacion, std::string_view entrada, bool byteAByte) {
  Memoria salida;
  Conversor conversor(codificacion, salida);
  if (byteAByte) {
    for (char c : entrada) conversor.ConvertirBloque({&c, 1});
  } else {
    conversor.ConvertirBloque(entrada);
  }
  conversor.Terminar();
  return salida.texto;
}

// Long blocks take the converter's wide path; the same text byte by byte never does. A letter,
// a line end or a tag at every offset, across the edges of the wide windows and the block.
TEST(Conversor, BloquesLargosComoByteAByte) {
  struct Pieza {
    Codificacion codificacion;
    std::string texto;
  };
  const Pieza piezas[] = {
      {Codificacion::Utf8, "á"},           {Codificacion::Utf8, "\xC3"},
      {Codificacion::Utf8, "ñ\r\n"},       {Codificacion::Windows1252, Latin1("á")},
      {Codificacion::Windows1252, "\r\n"}, {Codificacion::Windows1252, "<b>"},
      {Codificacion::Windows1252, "\r"},   {Codificacion::Utf8, "<i>é</i>"},
  };
  for (const Pieza& pieza : piezas) {
    for (std::size_t longitud : {127u, 128u, 129u, 200u}) {
      // The piece slides up to the last offset where it fits: 2 bytes in 127 give offsets 0 to
      // 125. replace overwrites as many bytes as it inserts, so entrada keeps its length.
      for (std::size_t en = 0; en + pieza.texto.size() <= longitud; ++en) {
        std::string entrada(longitud, 'x');
        entrada.replace(en, pieza.texto.size(), pieza.texto);
        ASSERT_EQ(Convertir(pieza.codificacion, entrada, false),
                  Convertir(pieza.codificacion, entrada, true))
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
  // Level 1 carries over from the previous line, so the first é is still inside the tag and stays;
  // after '>' the second é and the ñ are converted. The empty line that follows comes out as a
  // bare CRLF.
  EXPECT_TRUE(conversor.ConvertirLinea(Latin1("é>é\nñ")));  // an LF in a line is ordinary
  EXPECT_TRUE(conversor.ConvertirLinea(""));
  EXPECT_TRUE(conversor.Terminar());
  EXPECT_EQ(salida.texto, Latin1("&aacute;<b\r\né>") + "&eacute;\n&ntilde;\r\n\r\n");
  EXPECT_EQ(conversor.Nivel(), 0);
}

// At level 2 the á would stay as it is, so its conversion shows the reset. The expected text also
// lacks the two '<': Reiniciar has to drop input not yet written.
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

// The level has the range of a signed 16-bit integer. cabe characters reach the limit and are
// accepted; one more is refused, leaves the level where it was and makes Terminar fail too.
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

// A long line without CR is written as it goes, never held whole.
TEST(Conversor, LineaLargaNoSeRetiene) {
  Memoria salida;
  Conversor conversor(Codificacion::Windows1252, salida);
  const std::string trozo(1 << 20, 'a');
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(conversor.ConvertirBloque(trozo));
  // At least 4194304 - 65536 = 4128768 bytes must have reached the sink before Terminar, so the
  // converter may hold back 64 KiB at most. The 2 bytes added at the end are the CRLF of the
  // unfinished line.
  EXPECT_GE(salida.texto.size(), 4 * trozo.size() - 64 * 1024);
  ASSERT_TRUE(conversor.Terminar());
  EXPECT_EQ(salida.texto.size(), 4 * trozo.size() + 2);
}

}  // namespace
}  // namespace tildora
