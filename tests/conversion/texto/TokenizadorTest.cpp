/*
 * Runs the tokenizer over small pages and compares, as a string of letters, the context it reports
 * for each character beyond ASCII. One helper drives it as a converter would: ASCII runs are
 * consumed first, then the context is asked for at the character that stopped them. The same table
 * of cases is run whole, in other unit widths, cut at every pair of points and with the text skip
 * on. Random pages then compare the vector loops with the scalar one. A tokenizer carries its
 * state from block to block, so reusing one for a new page needs Reiniciar.
 */
#include "Tokenizador.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CasosTokenizador.h"

namespace tildora {
namespace {

using prueba::CasoTokenizador;
using prueba::LetraDe;
using prueba::Puntos;

std::u16string Utf16(std::u32string_view puntos) {
  std::u16string unidades;
  for (const char32_t c : puntos) {
    if (c > 0xFFFF) {
      // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten,
      // 0x200, give DE00.
      unidades += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      unidades += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unidades += static_cast<char16_t>(c);
    }
  }
  return unidades;
}

// Units a character beyond ASCII takes from its first.
std::size_t Largo(const unsigned char* p) {
  // Needs the first byte of a valid UTF-8 sequence: C3, as in "é", gives 2 and F0, as in an emoji,
  // gives 4.
  return *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
}
std::size_t Largo(const char16_t* p) {
  // A high surrogate takes the low one with it.
  return *p >= 0xD800 && *p < 0xDC00 ? 2 : 1;
}
std::size_t Largo(const char32_t*) {
  return 1;
}

// Feeds the units in blocks cut at the given points (a character beyond ASCII is never cut: the
// converter decodes it whole) and notes each such character's context. With `saltar`, runs of
// text go through SaltarTexto, whose characters are all noted as text.
template <typename Unidad>
std::string Contextos(Tokenizador& t, const std::basic_string<Unidad>& texto,
                      std::vector<std::size_t> cortes, bool saltar = false) {
  // The end of the text is the last cut, so an empty list means a single block.
  cortes.push_back(texto.size());
  std::string contextos;
  const Unidad* p = texto.data();
  const Unidad* const fin = p + texto.size();
  for (const std::size_t corte : cortes) {
    // A cut inside a character has already been passed when that character was stepped over whole.
    // Taking the larger pointer makes the next block empty instead of going backwards.
    const Unidad* const hasta = std::max(p, texto.data() + corte);
    while (p < hasta) {
      // Just the byte version uses the skip; for wider units this branch is not even compiled.
      if constexpr (sizeof(Unidad) == 1) {
        if (saltar) {
          const Unidad* const q = t.SaltarTexto(p, hasta);
          // A byte from C0 up begins a character and adds one letter; continuation bytes and ASCII
          // add none. The skip may stop before the block's end, and the normal reading goes on
          // from there.
          for (; p < q; ++p) contextos += *p >= 0xC0 ? "T" : "";
          if (p == hasta) break;
        }
      }
      p = t.LeerAscii(p, hasta);
      // The block ended on ASCII, so there is no character here to ask about.
      if (p == hasta) break;
      const Contexto contexto = t.LeerOtro();
      const bool escapa = contexto == Contexto::Guion || contexto == Contexto::Estilo ||
                          contexto == Contexto::AtributoEstilo;
      // In these three contexts a character for which TrasBarra holds gets its letter in lower
      // case: setting bit 0x20 turns an ASCII capital into its small letter.
      contextos +=
          escapa && t.TrasBarra() ? static_cast<char>(LetraDe(contexto) | 0x20) : LetraDe(contexto);
      // Keeps the pointer inside the text if its last character is incomplete.
      p = std::min(fin, p + Largo(p));
    }
  }
  return contextos;
}

class TokenizadorCasos : public testing::TestWithParam<CasoTokenizador> {};

TEST_P(TokenizadorCasos, UnBloque) {
  const CasoTokenizador& caso = GetParam();
  Tokenizador t;
  // Unsigned bytes, because comparisons such as "below E0" would go wrong with a signed char.
  const std::basic_string<unsigned char> bytes(caso.html.begin(), caso.html.end());
  EXPECT_EQ(Contextos(t, bytes, {}), caso.contextos);
}

// UTF-16 code units and code points, as other charsets are read.
TEST_P(TokenizadorCasos, OtrasUnidades) {
  const CasoTokenizador& caso = GetParam();
  const std::u32string puntos = Puntos(caso.html);
  Tokenizador t;
  EXPECT_EQ(Contextos(t, puntos, {}), caso.contextos);
  // The second reading must begin from the state of a new page, whatever context the first one
  // ended in.
  t.Reiniciar();
  EXPECT_EQ(Contextos(t, Utf16(puntos), {}), caso.contextos);
}

TEST_P(TokenizadorCasos, CortadoEnCualquierPunto) {
  const CasoTokenizador& caso = GetParam();
  const std::basic_string<unsigned char> bytes(caso.html.begin(), caso.html.end());
  Tokenizador t;
  // Cuts at 0, at the end and twice at one point are included, which gives empty blocks too. A
  // case of 10 bytes is read 66 times, so the cases' pages need to stay short.
  for (std::size_t a = 0; a <= bytes.size(); ++a) {
    for (std::size_t b = a; b <= bytes.size(); ++b) {
      t.Reiniciar();
      ASSERT_EQ(Contextos(t, bytes, {a, b}), caso.contextos) << "cortes " << a << ", " << b;
    }
  }
}

// How each context is written: attribute values and title take references as text does.
std::string Escritura(std::string contextos) {
  // The skip notes a T where normal reading may note an A or an R; folding them keeps the
  // comparison to what changes the output.
  for (char& c : contextos) c = c == 'A' || c == 'R' ? 'T' : c;
  return contextos;
}

// With text around it, long enough for the skip over text and plain tags: each character is
// written as without the skip.
TEST_P(TokenizadorCasos, SaltandoTexto) {
  const CasoTokenizador& caso = GetParam();
  const std::string relleno(150, 'x');
  const std::string html = relleno + "é<b>é</b>" + relleno + caso.html + relleno + "<p>é" + relleno;
  const std::basic_string<unsigned char> bytes(html.begin(), html.end());
  Tokenizador t;
  const std::string contextos = Contextos(t, bytes, {});
  // The two letters before the case are known. What follows it is not compared here, as a case may
  // leave a tag or a script open and so change the context of the last "é".
  EXPECT_EQ(contextos.substr(0, 2 + caso.contextos.size()), "TT" + caso.contextos);
  t.Reiniciar();
  EXPECT_EQ(Escritura(Contextos(t, bytes, {}, true)), Escritura(contextos));
}

// The case's name becomes part of the test's name, so names must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tabla, TokenizadorCasos, testing::ValuesIn(prueba::CasosTokenizador()),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Tokenizador, DeclaracionXml) {
  struct Declaracion {
    std::string html;
    bool xml;
  };
  // It counts at the first byte, in lower case and once white space follows the name: "<?xml"
  // alone is still undecided and so false.
  const Declaracion casos[] = {
      {"<?xml version=\"1.0\"?><p>", true},
      {"<?xml\n", true},
      {"<?xml", false},
      {"<?xmlns x?>", false},
      {"<?XML version=\"1.0\"?>", false},
      {" <?xml version=\"1.0\"?>", false},
      {"<p><?xml version=\"1.0\"?>", false},
      {"<?xmlé", false},
  };
  for (const Declaracion& caso : casos) {
    // The mark must be recognized even when its bytes are split between two blocks.
    for (std::size_t corte = 0; corte <= caso.html.size(); ++corte) {
      const std::basic_string<unsigned char> bytes(caso.html.begin(), caso.html.end());
      Tokenizador t;
      // The contexts are of no interest here; the call is made to bring the tokenizer to its final
      // state.
      Contextos(t, bytes, {corte});
      EXPECT_EQ(t.Xml(), caso.xml) << caso.html << " cut at " << corte;
    }
  }
}

// The skip over text and plain tags, and the vector loops, find what the scalar loop finds, at
// every offset of long stretches.
TEST(Tokenizador, SaltosComoEscalar) {
  // Many pieces open something they don't close, so the context a piece meets depends on those
  // before it.
  const std::string piezas[] = {
      "<p>",
      "</p>",
      "é",
      "<a title=\"",
      "\">",
      "'",
      "<!--",
      "-->",
      "<script>",
      "</script>",
      "<style>",
      "</style>",
      "<svg>",
      "<![CDATA[",
      "]]>",
      "\\",
      "<",
      ">",
      "-",
      "<!DOCTYPE ",
      "<?x ",
      "<title>",
      "\"",
      "😀",
      "<strong>",
      "</strong>",
      "<a href=\"/x/1.html\" title=\"Más información\">",
      R"(<p class='a"b' id="c'd">)",
      "<a b=\"c\"d=\"é\">",
      "<a style=\"color:é\">",
      "<a data-style=\"é\">",
      "<img alt=\"x>y<z\" />",
      "<a b= \"é\">",
      "<a b=é>",
      "<a =\"é\">",
      "<a b\"c=\"é\">",
      "<x-y>",
      "<STYLE>",
      "<Script type=text/template>",
      "<plaintext>",
      "<TextArea>",
      "<math>",
      "</math>",
      "<br/>",
      "<aé>",
      "<a é=\"x\">",
      "</a b=\"é\">",
      "<a\r\nhref=\"x\"\ttitle='é'>",
      "<?xml version=\"1.0\"?>",
  };
  // A fixed seed gives the same pages in every run, so a failure can be repeated.
  std::mt19937 azar(20);
  for (int i = 0; i < 3000; ++i) {
    std::string html;
    while (html.size() < 600) {
      // About a third of the pieces are runs of 0 to 59 letters, which shift what follows to other
      // offsets within a vector.
      html += azar() % 3 == 0 ? std::string(azar() % 60, 'x') : piezas[azar() % std::size(piezas)];
    }
    const std::basic_string<unsigned char> bytes(html.begin(), html.end());
    // Where the processor's maximum is the scalar level both run the same loop, and just the skip
    // and the cut are tested.
    Tokenizador escalar(NivelSimd::Escalar), vectores(NivelSimdMaximo());
    const std::string esperado = Escritura(Contextos(escalar, bytes, {}));
    const std::size_t corte = azar() % bytes.size();
    ASSERT_EQ(Escritura(Contextos(vectores, bytes, {corte})), esperado)
        << html << " cut at " << corte;
    // The page may have ended inside a tag or a script, and that state must not reach the second
    // reading.
    vectores.Reiniciar();
    ASSERT_EQ(Escritura(Contextos(vectores, bytes, {corte}, true)), esperado)
        << html << " cut at " << corte << ", skipping text";
  }
}

}  // namespace
}  // namespace tildora
