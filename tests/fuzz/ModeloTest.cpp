// The model itself, held to the defined behaviour, so that agreeing with it means something.
#include "Modelo.h"

#include <gtest/gtest.h>

#include <string>

#include "Apoyo.h"

namespace tildora {
namespace {

using prueba::Latin1;

struct Caso {
  const char* nombre;
  Codificacion codificacion;
  std::string entrada;
  std::string salida;
  int nivel;
};

void PrintTo(const Caso& caso, std::ostream* os) {
  *os << caso.nombre;
}

const Caso kCasos[] = {
    {"texto", Codificacion::Windows1252, Latin1("<p>café</p>"), "<p>caf&eacute;</p>\r\n", 0},
    {"las_24_letras", Codificacion::Windows1252, Latin1("áéíóúÁÉÍÓÚàèìòùÀÈÌÒÙçÇñÑ"),
     "&aacute;&eacute;&iacute;&oacute;&uacute;&Aacute;&Eacute;&Iacute;&Oacute;&Uacute;"
     "&agrave;&egrave;&igrave;&ograve;&ugrave;&Agrave;&Egrave;&Igrave;&Ograve;&Ugrave;"
     "&ccedil;&Ccedil;&ntilde;&Ntilde;\r\n",
     0},
    {"otras_letras", Codificacion::Windows1252, Latin1("âüÜªº¿¡&ÃÐ×ß÷ÿ\x80\x9F"),
     Latin1("âüÜªº¿¡&ÃÐ×ß÷ÿ\x80\x9F\r\n"), 0},
    {"cierre_suelto", Codificacion::Windows1252, Latin1(">á\r\n<a title=\"á\">Á"),
     ">&aacute;\r\n<a title=\"&aacute;\">&Aacute;\r\n", -1},
    {"apertura_suelta", Codificacion::Windows1252, Latin1("1 < 2 á\r\né"),
     Latin1("1 < 2 á\r\né\r\n"), 1},
    {"finales_de_linea", Codificacion::Windows1252, "a\rb\r\n\r\nc\nd\n",
     "a\r\nb\r\n\r\nc\nd\n\r\n", 0},
    {"termina_en_cr", Codificacion::Windows1252, "a\r", "a\r\n", 0},
    {"vacio", Codificacion::Windows1252, "", "", 0},
    {"utf8", Codificacion::Utf8, "\xEF\xBB\xBF<p title=\"ñ\">Canción ü</p>",
     "\xEF\xBB\xBF<p title=\"ñ\">Canci&oacute;n ü</p>\r\n", 0},
    {"utf8_bytes_1252_pasan", Codificacion::Utf8, Latin1("é") + "\xC3\r\xA9\xC3\xC3\xA9",
     Latin1("é") + "\xC3\r\n\xA9\xC3&eacute;\r\n", 0},
};

class ModeloCasos : public testing::TestWithParam<Caso> {};

TEST_P(ModeloCasos, Convierte) {
  const Caso& caso = GetParam();
  const auto r = modelo::Convertir(caso.entrada, caso.codificacion);
  EXPECT_TRUE(r.correcto);
  EXPECT_EQ(r.texto, caso.salida);
  EXPECT_EQ(r.nivel, caso.nivel);
}

INSTANTIATE_TEST_SUITE_P(Tabla, ModeloCasos, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<Caso>& info) {
                           return info.param.nombre;
                         });

TEST(Modelo, NivelFueraDeRangoFalla) {
  struct Limite {
    char caracter;
    int veces;
    bool correcto;
  };
  for (const Limite& l : {Limite{'<', 32767, true}, Limite{'<', 32768, false},
                          Limite{'>', 32768, true}, Limite{'>', 32769, false}}) {
    const auto r = modelo::Convertir(std::string(l.veces, l.caracter), Codificacion::Windows1252);
    EXPECT_EQ(r.correcto, l.correcto) << l.veces << " x " << l.caracter;
  }
}

TEST(Modelo, Detectar) {
  struct Deteccion {
    const char* texto;
    Codificacion codificacion;
  };
  const Deteccion casos[] = {
      {"", Codificacion::Windows1252},
      {"solo ascii", Codificacion::Windows1252},
      {"caf\xC3\xA9", Codificacion::Utf8},
      {"\xF0\x9F\x98\x80", Codificacion::Utf8},
      {"\xEF\xBB\xBF", Codificacion::Utf8},
      {"\xEF\xBB\xBF\xE9", Codificacion::Utf8},  // the mark decides even before invalid bytes
      {"caf\xE9", Codificacion::Windows1252},
      {"caf\xC3", Codificacion::Windows1252},           // cut short
      {"\xC0\x80", Codificacion::Windows1252},          // overlong
      {"\xED\xA0\x80", Codificacion::Windows1252},      // surrogate
      {"\xF4\x90\x80\x80", Codificacion::Windows1252},  // past U+10FFFF
  };
  for (const Deteccion& d : casos) {
    EXPECT_EQ(modelo::Detectar(d.texto), d.codificacion) << testing::PrintToString(d.texto);
  }
}

}  // namespace
}  // namespace tildora
