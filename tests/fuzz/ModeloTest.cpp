// The model itself, held to the defined behaviour, so that agreeing with it means something.
#include "Modelo.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CasosConversion.h"
#include "Lectores.h"

namespace tildora {
namespace {

class ModeloCasos : public testing::TestWithParam<prueba::CasoConversion> {};

TEST_P(ModeloCasos, Convierte) {
  const prueba::CasoConversion& caso = GetParam();
  const auto r = modelo::Convertir(caso.entrada, caso.codificacion, caso.alcance);
  EXPECT_TRUE(r.correcto);
  if (r.visto) {
    EXPECT_EQ(*r.visto, modelo::Visto(caso.salida, caso.codificacion));
  } else {
    EXPECT_EQ(r.texto, caso.salida);
  }
  EXPECT_EQ(r.nivel, caso.nivel);
  EXPECT_EQ(r.quedan, caso.quedan);
}

INSTANTIATE_TEST_SUITE_P(Tabla, ModeloCasos, testing::ValuesIn(prueba::CasosConversion()),
                         [](const auto& info) { return info.param.nombre; });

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

// Long texts mostly of ASCII and two-byte letters, which the detector skips a vector at a time,
// broken now and then by other characters and invalid bytes, and fed in random cuts.
TEST(Modelo, DetectorComoElModeloEnTextosLargos) {
  const std::string trozos[] = {
      "texto sin acentos ", "<p>",          "canción ",    "ÁÉÍÓÚ ñÑçÇ", "中文",
      "\xF0\x9F\x98\x80",   "\xC3",         "\xA1",        "\xE0\x80",   "\xFF",
      "\xC0\xAF",           "\xED\xA0\x80", "\xEF\xBB\xBF"};
  std::mt19937 azar(1975);
  for (int i = 0; i < 20000; ++i) {
    std::string texto;
    const std::size_t largo = azar() % 200;
    while (texto.size() < largo) {
      // The valid pieces far more often than the rest.
      const std::size_t j = azar() % 8 < 7 ? azar() % 5 : azar() % std::size(trozos);
      texto += trozos[j];
    }
    const std::size_t corte = texto.empty() ? 0 : azar() % texto.size();
    DetectorCodificacion detector;
    detector.Alimentar(std::string_view(texto).substr(0, corte));
    detector.Alimentar(std::string_view(texto).substr(corte));
    ASSERT_EQ(detector.Resultado(), modelo::Detectar(texto)) << testing::PrintToString(texto);
  }
}

}  // namespace
}  // namespace tildora
