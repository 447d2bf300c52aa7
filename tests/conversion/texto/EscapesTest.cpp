/*
 * Checks the exact text written for a character that its page's charset can't hold, in scripts,
 * style sheets, CDATA sections and plain markup. Each writer fills a caller's buffer and returns a
 * length without relying on a terminator, so the tests build a view from the two. The size
 * constants are held against the longest forms, and the last test fixes which code points may
 * stand as a numeric reference.
 */
#include "Escapes.h"

#include <gtest/gtest.h>

#include <string>

#include "Referencias.h"

namespace tildora {
namespace {

// The expected forms of one code point; the last two differ in whether the section belongs to an
// HTML or an XML page.
struct Caso {
  char32_t codigo;
  std::string_view js, css, cdata, cdataXml;
};

TEST(Escapes, CadaForma) {
  // References aren't read inside CDATA, so the section is closed, the reference written and the
  // section opened again. HTML knows names such as &eacute; but XML predefines just five, so there
  // the number is used. The space after a CSS escape ends it, or a following hex digit would join
  // the number.
  const Caso casos[] = {
      {0x80, "\\u0080", "\\80 ", "]]>&#128;<![CDATA[", "]]>&#128;<![CDATA["},
      {0xE9, "\\u00E9", "\\E9 ", "]]>&eacute;<![CDATA[", "]]>&#233;<![CDATA["},
      {0x3D1, "\\u03D1", "\\3D1 ", "]]>&thetasym;<![CDATA[", "]]>&#977;<![CDATA["},
      {0x20AC, "\\u20AC", "\\20AC ", "]]>&euro;<![CDATA[", "]]>&#8364;<![CDATA["},
      {0xFFFF, "\\uFFFF", "\\FFFF ", "]]>&#65535;<![CDATA[", "]]>&#65535;<![CDATA["},
      {0x10000, "\\uD800\\uDC00", "\\10000 ", "]]>&#65536;<![CDATA[", "]]>&#65536;<![CDATA["},
      {0x1F600, "\\uD83D\\uDE00", "\\1F600 ", "]]>&#128512;<![CDATA[", "]]>&#128512;<![CDATA["},
      {0x10FFFF, "\\uDBFF\\uDFFF", "\\10FFFF ", "]]>&#1114111;<![CDATA[", "]]>&#1114111;<![CDATA["},
  };
  for (const Caso& caso : casos) {
    // One buffer serves the four writers; each result is compared before the next call overwrites
    // it.
    char texto[kEscapeMaximo];
    EXPECT_EQ(std::string_view(texto, EscribirEscapeJs(caso.codigo, texto)), caso.js);
    EXPECT_EQ(std::string_view(texto, EscribirEscapeCss(caso.codigo, texto)), caso.css);
    EXPECT_EQ(std::string_view(texto, EscribirEnCdata(caso.codigo, false, texto)), caso.cdata);
    EXPECT_EQ(std::string_view(texto, EscribirEnCdata(caso.codigo, true, texto)), caso.cdataXml);
  }
}

TEST(Escapes, LosMasLargosCaben) {
  char texto[kEscapeMaximo];
  EXPECT_EQ(EscribirEscapeJs(0x10FFFF, texto), 12u);
  EXPECT_EQ(EscribirEscapeCss(0x10FFFF, texto), 8u);
  // "]]>" is 3 bytes, "&thetasym;" 10 and "<![CDATA[" 9, so 22: equality keeps the constant from
  // being too small or needlessly large.
  EXPECT_EQ(EscribirEnCdata(0x3D1, false, texto), kEscapeMaximo);
  EXPECT_LE(EscribirEnCdata(0x10FFFF, true, texto), kEscapeMaximo);
}

TEST(Referencias, Numericas) {
  char texto[kHuecoReferencia];
  // U+00E9 has a name in HTML, but this writer stays with decimal numbers.
  EXPECT_EQ(std::string_view(texto, EscribirReferenciaNumerica(0xE9, texto)), "&#233;");
  EXPECT_EQ(std::string_view(texto, EscribirReferenciaNumerica(0xA0, texto)), "&#160;");
  EXPECT_EQ(std::string_view(texto, EscribirReferenciaNumerica(0x10FFFF, texto)), "&#1114111;");
}

// HTML reads "&#128;" as "€", and the other C1 controls and noncharacters as parse errors.
TEST(Referencias, CualesCabenEnUna) {
  struct Caracter {
    char32_t codigo;
    bool cabe;
  };
  // The rows sit on both sides of each edge: C1 controls, surrogates, FDD0 to FDEF, and the last
  // two code points of a plane.
  const Caracter casos[] = {
      {0x7F, true},      {0x80, false},   {0x81, false},    {0x9F, false},    {0xA0, true},
      {0xD7FF, true},    {0xD800, false}, {0xDFFF, false},  {0xE000, true},   {0xFDCF, true},
      {0xFDD0, false},   {0xFDEF, false}, {0xFDF0, true},   {0xFFFD, true},   {0xFFFE, false},
      {0xFFFF, false},   {0x10000, true}, {0x1FFFE, false}, {0x1FFFF, false}, {0x10FFFD, true},
      {0x10FFFF, false},
  };
  for (const Caracter& c : casos)
    EXPECT_EQ(CabeEnReferencia(c.codigo), c.cabe) << std::hex << c.codigo;
}

}  // namespace
}  // namespace tildora
