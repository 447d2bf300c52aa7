/*
 * Checks how DetectorCodificacion tells UTF-8 from Windows-1252, and that the answer does not
 * depend on how the bytes are split between calls. One table of byte strings feeds two
 * parameterized tests: the first gives each string alone, cut at every point, and the second
 * buries it in a long page, where the expected answer may differ from the table's. A last test
 * covers when the detector can answer before the end of the input.
 */
#include "Codificacion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tildora {
namespace {

struct Caso {
  const char* nombre;
  std::string bytes;
  Codificacion esperada;
};

// Makes failures show the name of the row, not a dump of its bytes.
void PrintTo(const Caso& caso, std::ostream* os) {
  *os << caso.nombre;
}

// Text with no byte above 0x7F, empty included, counts as Windows-1252. A leading mark settles on
// UTF-8 even if invalid bytes follow. \xEF\xBB\x80 only resembles a mark but is a valid character,
// U+FEC0. Some literals are split in two because a hexadecimal escape would swallow a following
// letter from a to f.
const Caso kCasos[] = {
    {"vacio", "", Codificacion::Windows1252},
    {"solo_ascii", "<p>hola</p>\r\n", Codificacion::Windows1252},
    {"latin1", "canci\xF3n", Codificacion::Windows1252},
    {"utf8_dos_bytes", "canción", Codificacion::Utf8},
    {"utf8_chino", "<p>中文</p>", Codificacion::Utf8},
    {"utf8_cuatro_bytes", "emoji \xF0\x9F\x98\x80", Codificacion::Utf8},
    {"bom_solo", "\xEF\xBB\xBF", Codificacion::Utf8},
    {"bom_y_ascii", "\xEF\xBB\xBFhola", Codificacion::Utf8},
    {"bom_y_latin1_invalido",
     "\xEF\xBB\xBF"
     "canci\xF3n",
     Codificacion::Utf8},
    {"bom_a_medias_valido", "\xEF\xBB\x80", Codificacion::Utf8},
    {"bom_a_medias_invalido", "\xEF\xBB", Codificacion::Windows1252},
    {"utf8_y_luego_latin1", "canción y canci\xF3n", Codificacion::Windows1252},
    {"truncado_al_final", "canci\xC3", Codificacion::Windows1252},
    {"sobrelargo", "\xC0\xAF", Codificacion::Windows1252},
    {"sobrelargo_c1", "\xC1\xBF", Codificacion::Windows1252},
    {"sobrelargo_tres", "\xE0\x80\xAF", Codificacion::Windows1252},
    {"sobrelargo_cuatro", "\xF0\x8F\xBF\xBF", Codificacion::Windows1252},
    {"surrogado", "\xED\xA0\x80", Codificacion::Windows1252},
    {"mas_alla_de_10ffff", "\xF4\x90\x80\x80", Codificacion::Windows1252},
    {"f5", "\xF5\x80\x80\x80", Codificacion::Windows1252},
    {"continuacion_suelta", "a\x80", Codificacion::Windows1252},
    {"continuacion_de_mas", "ñ\x80", Codificacion::Windows1252},
    {"ff", "\xFF", Codificacion::Windows1252},
    {"tres_bytes_sin_el_ultimo",
     "\xE4\xB8"
     "a",
     Codificacion::Windows1252},
    {"lider_sin_continuacion",
     "\xC3"
     "a",
     Codificacion::Windows1252},
    {"bom_en_medio", "a\xEF\xBB\xBF", Codificacion::Utf8},
};

class DetectorCasos : public testing::TestWithParam<Caso> {};

TEST_P(DetectorCasos, EnCualquierCorte) {
  const Caso& caso = GetParam();
  const std::string_view bytes = caso.bytes;
  // Includes both ends, so one of the pieces may be empty. Cuts inside a character require the
  // detector to remember an unfinished sequence between calls.
  for (std::size_t corte = 0; corte <= bytes.size(); ++corte) {
    DetectorCodificacion detector;
    detector.Alimentar(bytes.substr(0, corte));
    detector.Alimentar(bytes.substr(corte));
    EXPECT_EQ(detector.Resultado(), caso.esperada) << "corte " << corte;
  }
  DetectorCodificacion porBytes;
  for (char c : bytes) porBytes.Alimentar({&c, 1});
  EXPECT_EQ(porBytes.Resultado(), caso.esperada);
}

// Inside a long page, where the bytes are checked many at a time, each case at every offset
// across two windows of 64 bytes: a valid one leaves the page UTF-8 and an invalid one makes it
// Windows-1252, also fed in two pieces.
TEST_P(DetectorCasos, EnMedioDeUnaPaginaLarga) {
  const Caso& caso = GetParam();
  // rfind limited to position 0 is a test for a prefix.
  if (caso.bytes.rfind("\xEF\xBB\xBF", 0) == 0) GTEST_SKIP() << "a mark counts only at the start";
  const bool ascii = std::all_of(caso.bytes.begin(), caso.bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // The page opens with ñ in UTF-8, so an ASCII case, which the table gives as Windows-1252,
  // leaves this page UTF-8.
  const Codificacion esperada =
      ascii || caso.esperada == Codificacion::Utf8 ? Codificacion::Utf8 : Codificacion::Windows1252;
  for (std::size_t desde = 0; desde <= 140; ++desde) {
    const std::string pagina = "ñ" + std::string(desde, 'a') + caso.bytes + std::string(200, 'b');
    // The ñ takes two bytes, so the case starts at desde + 2: the last two cuts fall one byte
    // before it and just after its first byte. The first cut leaves the second piece empty.
    for (const std::size_t corte : {pagina.size(), std::size_t{64}, desde + 1, desde + 3}) {
      DetectorCodificacion detector;
      detector.Alimentar(std::string_view(pagina).substr(0, corte));
      detector.Alimentar(std::string_view(pagina).substr(corte));
      EXPECT_EQ(detector.Resultado(), esperada) << "at " << desde << ", cut at " << corte;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tabla, DetectorCasos, testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(DetectorCodificacion, DecideSinLeerTodo) {
  DetectorCodificacion conBom;
  conBom.Alimentar("\xEF\xBB\xBF");
  EXPECT_TRUE(conBom.Decidido());

  DetectorCodificacion invalido;
  // \xF3 could start a four-byte character, but the n after it is no continuation byte, and
  // nothing later can repair that.
  invalido.Alimentar("canci\xF3n");
  EXPECT_TRUE(invalido.Decidido());

  DetectorCodificacion valido;
  valido.Alimentar("canción");
  EXPECT_FALSE(valido.Decidido()) << "a later byte may still make it invalid";
}

}  // namespace
}  // namespace tildora
