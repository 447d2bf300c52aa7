/*
 * Checks the table of accented letters against a written-out copy, against the converter's real
 * output for all 256 byte values, and against the larger HTML 4 table. The converter is driven
 * through a small in-memory destination, one byte at a time. The last test covers the writer that
 * picks a name when there is one and a decimal number otherwise.
 */
#include "TablaEntidades.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Conversor.h"
#include "Referencias.h"
#include "TablaHtml4.h"

namespace tildora {
namespace {

// What the converter makes of one byte outside a tag, the line end it gets left out.
std::string Convertido(unsigned char c) {
  // Collects the output in memory and accepts every write, so a failed write plays no part here.
  struct Texto final : Destino {
    bool Escribir(const char* datos, std::size_t n) override {
      texto.append(datos, n);
      return true;
    }
    std::string texto;
  } salida;
  Conversor conversor(Codificacion::Windows1252, salida);
  conversor.ConvertirLinea(std::string(1, static_cast<char>(c)));
  // The file has to be ended before the text is read, so that nothing is still held back in the
  // converter.
  conversor.Terminar();
  // Drops the CR LF that closes the line. For the byte CR the whole output is CR LF CR LF, and one
  // pair is left to compare.
  return salida.texto.substr(0, salida.texto.size() - 2);
}

// Every row's character becomes its reference, and every other byte stays as it is (a CR, a line
// end, gets its LF).
TEST(TablaEntidades, CadaFilaDaSuReferencia) {
  std::set<unsigned char> vistos;
  for (const Entidad& e : TablaEntidades) {
    // "&", six letters and ";": each name in this table has the same length.
    EXPECT_EQ(e.referencia.size(), 8u);
    EXPECT_EQ(e.referencia.front(), '&');
    EXPECT_EQ(e.referencia.back(), ';');
    // insert reports false for a character already seen; two rows for one character would leave
    // the lookup with two answers.
    EXPECT_TRUE(vistos.insert(e.caracter).second) << "repeated row";
  }
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    // The byte can be looked up as a code point because windows-1252 and Unicode agree from A0 to
    // FF, where the table's letters lie.
    const std::string_view reemplazo = BuscarEntidad(byte);
    const std::string igual = byte == '\r' ? "\r\n" : std::string(1, static_cast<char>(byte));
    EXPECT_EQ(Convertido(byte), reemplazo.empty() ? igual : std::string(reemplazo)) << "byte " << c;
  }
}

TEST(TablaEntidades, OrdenYFilasExactas) {
  // Each string is the letter's byte followed by its reference. A hex escape takes in every hex
  // digit after it, and the "&" is what ends it here.
  const char* const kEsperado[] = {"\xE1&aacute;", "\xE9&eacute;", "\xED&iacute;", "\xF3&oacute;",
                                   "\xFA&uacute;", "\xC1&Aacute;", "\xC9&Eacute;", "\xCD&Iacute;",
                                   "\xD3&Oacute;", "\xDA&Uacute;", "\xE0&agrave;", "\xE8&egrave;",
                                   "\xEC&igrave;", "\xF2&ograve;", "\xF9&ugrave;", "\xC0&Agrave;",
                                   "\xC8&Egrave;", "\xCC&Igrave;", "\xD2&Ograve;", "\xD9&Ugrave;",
                                   "\xE7&ccedil;", "\xC7&Ccedil;", "\xF1&ntilde;", "\xD1&Ntilde;"};
  // The loop indexes both tables by the same number, so a different size must stop the test first.
  ASSERT_EQ(std::size(kEsperado), TablaEntidades.size());
  for (std::size_t i = 0; i < TablaEntidades.size(); ++i) {
    const std::string fila = std::string(1, static_cast<char>(TablaEntidades[i].caracter)) +
                             std::string(TablaEntidades[i].referencia);
    EXPECT_EQ(fila, kEsperado[i]) << "row " << i + 1;
  }
}

TEST(TablaEntidades, SinReemplazo) {
  // Other accented letters, ordinals and opening punctuation have no row, nor do the characters of
  // markup, whose replacement would break the page's tags, nor the unaccented letters.
  for (int c : std::initializer_list<int>{0xE2, 0xEA, 0xFC, 0xDC, 0xAA, 0xBA, 0xBF, 0xA1, '&', '<',
                                          '>', '"', '\'', 'a', 'A', 'n', 'N', 'c', 'C'}) {
    EXPECT_TRUE(BuscarEntidad(static_cast<char32_t>(c)).empty()) << "byte " << c;
  }
}

TEST(TablaEntidades, ReferenciasSinCaracteresDeLaTabla) {
  for (const Entidad& e : TablaEntidades) {
    // No character of a reference is itself replaced, so text already converted passes through
    // again unchanged. The cast keeps a negative char from widening to a huge code point.
    for (char c : e.referencia)
      EXPECT_TRUE(BuscarEntidad(static_cast<unsigned char>(c)).empty()) << c;
  }
}

// The HTML 4 names: each code point once, in order, and the letters named as the window names
// them.
TEST(TablaHtml4, OrdenadaYConLasLetras) {
  // Comparing neighbours with a strict "less than" rules out both disorder and repeats.
  for (std::size_t i = 1; i < TablaHtml4.size(); ++i) {
    EXPECT_LT(TablaHtml4[i - 1].codigo, TablaHtml4[i].codigo) << TablaHtml4[i].referencia;
  }
  for (const Entidad& e : TablaEntidades) {
    const auto fila = std::find_if(TablaHtml4.begin(), TablaHtml4.end(),
                                   [&](const EntidadHtml4& h) { return h.codigo == e.caracter; });
    // A letter missing from the larger table must stop the test before the iterator is
    // dereferenced.
    ASSERT_NE(fila, TablaHtml4.end());
    EXPECT_EQ(fila->referencia, e.referencia);
  }
}

TEST(Referencias, NombreONumero) {
  struct Caso {
    char32_t codigo;
    std::string_view referencia;
  };
  // U+2666 has a name and its neighbour U+2667 has none, so a lookup that settles for the nearest
  // row would show. The longest name and the longest number both take 10 bytes.
  const Caso casos[] = {
      {0xA0, "&nbsp;"},       {0xE9, "&eacute;"},       {0x3D1, "&thetasym;"}, {0x20AC, "&euro;"},
      {0x2666, "&diams;"},    {0x80, "&#128;"},         {0x10C, "&#268;"},     {0x2667, "&#9831;"},
      {0x1F600, "&#128512;"}, {0x10FFFF, "&#1114111;"}, {0xFEFF, "&#65279;"},
  };
  for (const Caso& caso : casos) {
    char texto[kHuecoReferencia];
    const std::size_t n = EscribirReferencia(caso.codigo, texto);
    // The length is held against the declared maximum, not against the buffer, which is sized by
    // another constant.
    EXPECT_LE(n, kReferenciaMaxima);
    EXPECT_EQ(std::string_view(texto, n), caso.referencia) << std::hex << caso.codigo;
  }
}

}  // namespace
}  // namespace tildora
