// The model of where characters lie, held to the tokenizer's cases, and the tokenizer held to
// the model on random pages.
#include "ModeloHtml.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CasosTokenizador.h"
#include "Tokenizador.h"

namespace tildora {
namespace {

using prueba::CasoTokenizador;
using prueba::LetraDe;

// The contexts where a backslash before the character shows in the result, as a lowercase letter.
bool Escapa(Contexto c) {
  return c == Contexto::Guion || c == Contexto::Estilo || c == Contexto::AtributoEstilo;
}

// The model's letters for the characters beyond ASCII.
std::string SegunElModelo(const std::string& html) {
  const std::u32string puntos = prueba::Puntos(html);
  const std::vector<modelo::Lugar> lugares = modelo::Lugares(puntos);
  std::string letras;
  for (std::size_t i = 0; i < puntos.size(); ++i) {
    // Lugares gives one entry for each code point, so the same index serves both.
    if (puntos[i] < 0x80) continue;
    const char letra = LetraDe(lugares[i].contexto);
    // Setting this bit turns an uppercase ASCII letter into its lowercase one, as 0x47 "G" into
    // 0x67 "g".
    letras += Escapa(lugares[i].contexto) && lugares[i].trasBarra ? static_cast<char>(letra | 0x20)
                                                                  : letra;
  }
  return letras;
}

// The tokenizer's, over the UTF-8 bytes in one block.
std::string SegunElTokenizador(const std::string& html) {
  Tokenizador t;
  std::string letras;
  const auto* p = reinterpret_cast<const unsigned char*>(html.data());
  const auto* const fin = p + html.size();
  while (p < fin) {
    p = t.LeerAscii(p, fin);
    if (p == fin) break;
    const Contexto c = t.LeerOtro();
    letras += Escapa(c) && t.TrasBarra() ? static_cast<char>(LetraDe(c) | 0x20) : LetraDe(c);
    // The lead byte tells the length: 0xC3 of "é" gives 2, 0xF0 of "😀" gives 4. This relies on
    // valid UTF-8; a sequence cut short would carry p past `fin`.
    p += *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
  }
  return letras;
}

class ModeloHtmlCasos : public testing::TestWithParam<CasoTokenizador> {};

// Holds the model itself to the table of cases, so that its agreement with the tokenizer below
// carries weight.
TEST_P(ModeloHtmlCasos, Lugares) {
  EXPECT_EQ(SegunElModelo(GetParam().html), GetParam().contextos);
}

// gtest wants these names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tabla, ModeloHtmlCasos, testing::ValuesIn(prueba::CasosTokenizador()),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(ModeloHtml, DeclaracionXml) {
  EXPECT_TRUE(modelo::DeclaracionXml(U"<?xml version=\"1.0\"?>"));
  EXPECT_TRUE(modelo::DeclaracionXml(U"<?xml\n"));
  // The three refusals: nothing after the name, a letter after it, and a space before it.
  EXPECT_FALSE(modelo::DeclaracionXml(U"<?xml"));
  EXPECT_FALSE(modelo::DeclaracionXml(U"<?xmlns?>"));
  EXPECT_FALSE(modelo::DeclaracionXml(U" <?xml ?>"));
}

// Pages made of the pieces where tokenization turns, in random order.
TEST(ModeloHtml, TokenizadorComoElModelo) {
  // Many pieces are left open, such as "</script" or "<a b", so that whatever follows completes or
  // spoils them. Only "é" and "😀" produce letters: a page without them compares two empty strings.
  const std::string piezas[] = {
      "<",
      ">",
      "/",
      "=",
      "\"",
      "'",
      " ",
      "\n",
      "-",
      "!",
      "?",
      "[",
      "]",
      "\\",
      "x",
      "é",
      "😀",
      "<p>",
      "</p>",
      "<a title=",
      "<a b",
      "<!--",
      "-->",
      "--!>",
      "<!",
      "</",
      "<?",
      "<!DOCTYPE ",
      "<![CDATA[",
      "]]>",
      "<script>",
      "</script",
      "<script",
      "script",
      "<style>",
      "</style",
      "<title>",
      "</title",
      "<textarea>",
      "<xmp>",
      "<plaintext>",
      "<svg>",
      "</svg>",
      "<math>",
      "</math>",
      "<svg/>",
      "<desc>",
      "</desc>",
      "<foreignObject>",
      "<mi>",
      "</mi>",
      "<b>",
      "<font color=red>",
      "<annotation-xml encoding=text/html>",
      "<script type=",
      "module",
      "text/template",
      "application/json",
      "<script language=",
      "javascript",
      ";",
      "style=",
      "<br/>",
      "</br>",
      "</p ",
      "<iframe>",
      "</iframe>",
      "<noscript>",
  };
  // A fixed seed, and plain remainders instead of library distributions, give the same pages on
  // each run.
  std::mt19937 azar(2024);
  for (int i = 0; i < 20000; ++i) {
    std::string html;
    // In bytes, from 0 to 119; the last piece may go beyond it, and 0 leaves the page empty.
    const std::size_t largo = azar() % 120;
    while (html.size() < largo) html += piezas[azar() % std::size(piezas)];
    // Stops at the first difference and prints the page that caused it.
    ASSERT_EQ(SegunElTokenizador(html), SegunElModelo(html)) << testing::PrintToString(html);
  }
}

}  // namespace
}  // namespace tildora
