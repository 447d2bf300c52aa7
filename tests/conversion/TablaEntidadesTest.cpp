/*
 * Pins down the entity table from both sides: its rows, byte by byte and in order, and what
 * BuscarEntidad answers for all 256 byte values. A byte with a row must give that row's reference,
 * and a byte without one must give an empty result.
 */
#include "TablaEntidades.h"

#include <gtest/gtest.h>

#include <set>

namespace tildora {
namespace {

TEST(TablaEntidades, CadaFilaDaSuReferencia) {
  std::set<unsigned char> vistos;
  for (const Entidad& e : TablaEntidades) {
    EXPECT_EQ(BuscarEntidad(e.caracter), e.referencia);
    EXPECT_EQ(e.referencia.size(), 8u);
    EXPECT_EQ(e.referencia.front(), '&');
    EXPECT_EQ(e.referencia.back(), ';');
    EXPECT_TRUE(vistos.insert(e.caracter).second) << "repeated row";
  }
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int c = 0; c < 256; ++c) {
    if (!vistos.count(static_cast<unsigned char>(c))) {
      EXPECT_FALSE(BuscarEntidad(static_cast<unsigned char>(c))) << "byte " << c;
    }
  }
}

TEST(TablaEntidades, OrdenYFilasExactas) {
  // The ampersand is no hex digit and so ends the escape: "\xE1&aacute;" is the byte 0xE1 followed
  // by the reference.
  const char* const kEsperado[] = {"\xE1&aacute;", "\xE9&eacute;", "\xED&iacute;", "\xF3&oacute;",
                                   "\xFA&uacute;", "\xC1&Aacute;", "\xC9&Eacute;", "\xCD&Iacute;",
                                   "\xD3&Oacute;", "\xDA&Uacute;", "\xE0&agrave;", "\xE8&egrave;",
                                   "\xEC&igrave;", "\xF2&ograve;", "\xF9&ugrave;", "\xC0&Agrave;",
                                   "\xC8&Egrave;", "\xCC&Igrave;", "\xD2&Ograve;", "\xD9&Ugrave;",
                                   "\xE7&ccedil;", "\xC7&Ccedil;", "\xF1&ntilde;", "\xD1&Ntilde;"};
  // Fatal, since the loop below indexes kEsperado by the table's size.
  ASSERT_EQ(std::size(kEsperado), TablaEntidades.size());
  for (std::size_t i = 0; i < TablaEntidades.size(); ++i) {
    const std::string fila = std::string(1, static_cast<char>(TablaEntidades[i].caracter)) +
                             std::string(TablaEntidades[i].referencia);
    EXPECT_EQ(fila, kEsperado[i]) << "row " << i + 1;
  }
}

TEST(TablaEntidades, SinReemplazo) {
  for (int c : std::initializer_list<int>{0xE2, 0xEA, 0xFC, 0xDC, 0xAA, 0xBA, 0xBF, 0xA1, '&', '<',
                                          '>', '"', '\'', 'a', 'A', 'n', 'N', 'c', 'C'}) {
    EXPECT_FALSE(BuscarEntidad(static_cast<unsigned char>(c))) << "byte " << c;
  }
}

TEST(TablaEntidades, ReferenciasSinCaracteresDeLaTabla) {
  // If a reference held a byte of the table, converting a converted page would change it again.
  for (const Entidad& e : TablaEntidades) {
    for (char c : e.referencia) EXPECT_FALSE(BuscarEntidad(static_cast<unsigned char>(c)));
  }
}

}  // namespace
}  // namespace tildora
