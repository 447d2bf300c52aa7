/*
 * Checks which context the tokenizer reports for characters beyond ASCII, by turning a page into a
 * string of one letter per such character and comparing it with the expected letters. Contextos is
 * the driver: LeerAscii advances to the next character beyond ASCII, LeerOtro gives its context,
 * and the driver itself steps over the character. The case table goes through it in one block, in
 * wider units, cut at all pairs of points and with text skipped; random pages then compare the
 * scalar and vector loops. The tokenizer carries its state from block to block, so one that is
 * reused needs Reiniciar between pages.
 */
#include "Tokenizador.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tildora {
namespace {

// One letter for each context, in a case's expected string; lowercase where, in a script or a
// style, the character follows an escaping backslash.
char Letra(Contexto contexto) {
  // Indexed by the enumerator's value, so the letters must stay in the order in which Contexto
  // declares its members, and a new context needs its letter at the same position here.
  constexpr char kLetras[] = "TARDJESCMOPG";
  return kLetras[static_cast<int>(contexto)];
}

// The code points of a UTF-8 literal.
std::u32string Puntos(std::string_view utf8) {
  std::u32string puntos;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length, and the mask keeps its payload bits: 0x1F for two bytes,
    // 0x0F for three, 0x07 for four. For é, C3 A9, the length is 2, C3 & 0x1F is 3, and 3 << 6 |
    // 0x29 is 0xE9. Nothing is validated, so the literal must be well-formed UTF-8.
    const std::size_t largo = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t punto = largo == 1 ? c : c & (0x3F >> (largo - 1));
    for (std::size_t k = 1; k < largo; ++k) punto = punto << 6 | (utf8[i + k] & 0x3F);
    puntos += punto;
    i += largo;
  }
  return puntos;
}

std::u16string Utf16(std::u32string_view puntos) {
  std::u16string unidades;
  for (const char32_t c : puntos) {
    if (c > 0xFFFF) {
      // A surrogate pair holds the 20 bits left after subtracting 0x10000, ten in each half.
      // U+1F600 leaves 0xF600, whose high bits 0x3D give D83D and low bits 0x200 give DE00.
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
  return *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
}
std::size_t Largo(const char16_t* p) {
  // A high surrogate means that a low one follows; any other unit is a character by itself.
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
  // The end of the text is the last cut, so an empty list means a single block. The cuts must come
  // in ascending order.
  cortes.push_back(texto.size());
  std::string contextos;
  const Unidad* p = texto.data();
  const Unidad* const fin = p + texto.size();
  for (const std::size_t corte : cortes) {
    // A cut may fall inside a character that the previous block has already stepped over. With
    // "é<p>" cut at 1, LeerOtro takes é and p moves to 2, past the block's end; the next block
    // then starts at 2, and a second cut at 1 gives an empty block instead of moving back.
    const Unidad* const hasta = std::max(p, texto.data() + corte);
    while (p < hasta) {
      if constexpr (sizeof(Unidad) == 1) {
        if (saltar) {
          const Unidad* const q = t.SaltarTexto(p, hasta);
          // Lead bytes are 0xC0 or more and continuation bytes 0x80 to 0xBF, so counting the
          // former notes a character of several bytes once.
          for (; p < q; ++p) contextos += *p >= 0xC0 ? "T" : "";
          if (p == hasta) break;
        }
      }
      p = t.LeerAscii(p, hasta);
      if (p == hasta) break;
      const Contexto contexto = t.LeerOtro();
      // These are the contexts in which a preceding backslash matters. TrasBarra is asked after
      // LeerOtro and before any further reading, while it still refers to this character. Setting
      // bit 0x20 makes the letter lowercase: J, 0x4A, becomes j, 0x6A.
      const bool escapa = contexto == Contexto::Guion || contexto == Contexto::Estilo ||
                          contexto == Contexto::AtributoEstilo;
      contextos +=
          escapa && t.TrasBarra() ? static_cast<char>(Letra(contexto) | 0x20) : Letra(contexto);
      p = std::min(fin, p + Largo(p));
    }
  }
  return contextos;
}

struct Caso {
  const char* nombre;
  std::string html;
  std::string contextos;
};

// GoogleTest finds this through the namespace of Caso and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const Caso& caso, std::ostream* os) {
  *os << caso.nombre;
}

// T text, A attribute, R title/textarea, D CDATA, J script, E style, S style attribute, C other
// raw text, M comment, O DOCTYPE, P processing instruction, G tag.
const Caso kCasos[] = {
    // Tags, and "<" that open none.
    {"texto_y_etiquetas", "é<p>é</p>é", "TTT"},
    {"menor_ante_espacio", "1 < 2 é", "T"},
    {"menor_ante_cifra", "a<2é>é", "TT"},
    {"menor_ante_no_ascii", "<é>é", "TT"},
    {"mayor_suelto", "é>é", "TT"},
    {"cierre_vacio", "</>é", "T"},
    {"cierre_ante_espacio_es_comentario", "</ é>é", "MT"},
    {"cierre_ante_no_ascii_es_comentario", "</é>é", "MT"},
    {"etiqueta_dentro_de_etiqueta", "<form action=x <p>é", "T"},
    {"etiqueta_en_varias_lineas", "<a\r\nhref=x\ttitle='é'\f>é", "AT"},
    {"nombre_de_etiqueta", "<pé>é</pé>é", "GTGT"},
    // Attributes.
    {"valor_con_menor_y_mayor", "<img title=\"<-\" alt=\"‹-\">é", "AT"},
    {"valor_con_comillas_simples", "<a title='é>\"'>é", "AT"},
    {"valor_sin_comillas", "<a title=é>é<a title=x\"é'<é>é", "ATAAT"},
    {"valor_tras_espacios", "<a title = \né>é", "AT"},
    {"valor_vacio_y_otro", "<a b= c=\"é\">", "A"},
    {"sin_valor", "<a title>é", "T"},
    {"nombres_de_atributo", "<a é=x bé tras=\"x\"é /é>", "GGGG"},
    {"igual_antes_del_nombre", "<a =é>é", "GT"},
    {"atributos_de_un_cierre", "</p title=\"é\">é", "AT"},
    {"autocierre", "<br/>é<img src=x />é", "TT"},
    {"estilo", "<p style=\"content:'é'\" STYLE=é data-style='é' title=é>é", "SSAAT"},
    // Comments, declarations and instructions.
    {"comentario", "<!-- é -->é", "MT"},
    {"comentario_con_mayor", "<!-- a > é -- > é -->é", "MMT"},
    {"comentario_vacio_abrupto", "<!-->é<!--->é", "TT"},
    {"comentario_fin_con_exclamacion", "<!-- é --!>é", "MT"},
    {"comentario_fin_con_exclamacion_sigue", "<!-- --!é -->é", "MT"},
    {"comentario_guiones", "<!---é--->é<!--é---é-->é", "MTMMT"},
    {"comentario_dentro_de_comentario", "<!-- <!-- é --> é", "MT"},
    {"comentario_falso", "<!é>é<!x é>é<!-x é>é", "MTMTMT"},
    {"instruccion", "<?xml version=\"1.0\" é?>é<?é>é", "PTPT"},
    {"doctype", "<!DOCTYPE html é>é<!doctype html \"é>\" é", "OTOT"},
    {"cdata_fuera_de_svg_es_comentario", "<![CDATA[é x>é]]>é", "MTT"},
    // Raw text.
    {"guion", "<script>é \"<p>é\" </scripx>é</script>é", "JJJT"},
    {"guion_fin_con_atributos", "<script>é</script é>é", "JGT"},
    {"guion_fin_en_mayusculas", "<script>é</SCRIPT\n>é", "JT"},
    {"guion_fin_cortado_por_no_ascii", "<script>\"</scripté\"</script>é", "JT"},
    {"guion_autocierre_no_cierra", "<script/>é</script>é", "JT"},
    {"guion_escapado", "<script><!--é<script>é</script>é--></script>é", "JJJT"},
    {"guion_doble_escape_no_termina", "<script><!--<script></script>é</script>é", "JT"},
    {"guion_escapado_termina", "<script><!--é</script>é", "JT"},
    {"guion_escapado_guiones", "<script><!-- -é --é <!-é <x>é --></script>é", "JJJJT"},
    {"guion_doble_escapado_guiones", "<script><!--<script>-é--é<é--></script>é", "JJJT"},
    {"guion_doble_escape_fin_no_script", "<script><!--<script></scripx>é</script>é", "JJ"},
    {"guion_menor_exclamacion_sin_guiones", "<script><!x</script>é", "T"},
    {"guion_tras_barras", "<script>\\é \\\\é \\\\\\é \"\\ é\"</script>", "jJjJ"},
    {"guion_json_ld", "<script type=\"application/ld+json\">{\"a\":\"é\"}</script>é", "JT"},
    {"guion_json_con_parametro", "<script type='application/json; charset=utf-8'>é</script>", "J"},
    {"guion_tipos", "<script type=module>é</script><script type=\" text/JavaScript \">é</script>",
     "JJ"},
    {"guion_tipos_json",
     "<script type=importmap>é</script><script type=speculationrules>é</script>", "JJ"},
    {"guion_tipo_vacio", "<script type>é</script><script type=\"\">é</script>", "JJ"},
    {"guion_lenguaje", "<script language=JavaScript1.2>é</script><script language=\"\">é</script>",
     "JJ"},
    {"guion_plantilla", "<script type=\"text/template\">é<p>é</p></script>é", "CCT"},
    {"guion_otros_tipos",
     "<script type=text/html>é</script><script language=vbscript>é</script>"
     "<script type=\"text/javascript; charset=utf-8\">é</script>",
     "CCC"},
    {"guion_tipo_antes_que_lenguaje", "<script language=javascript type=text/x-template>é</script>",
     "C"},
    {"guion_tipo_repetido", "<script type=text/javascript type=text/template>é</script>", "J"},
    {"guion_tipo_no_ascii", "<script type=\"text/é\">é</script>", "AC"},
    {"tipo_en_otro_elemento", "<a type=\"text/template\">é", "T"},
    {"estilo_elemento", "<style>é \"</style>é", "ET"},
    {"estilo_sin_escapes", "<style><!--</style>é", "T"},
    {"estilo_tras_barra", "<style>a{content:\"\\é\"}</style>", "e"},
    {"estilo_atributo_tras_barra", "<p style='content:\"\\é\"'>", "s"},
    {"titulo", "<title>é<b>é</b></title>é", "RRT"},
    {"area_de_texto", "<textarea>é</textarea>é<TEXTAREA>é</textarea x>é", "RTRT"},
    {"otros_crudos", "<xmp>é</xmp><iframe>é</iframe><noembed>é</noembed><noframes>é</noframes>é",
     "CCCCT"},
    {"plaintext_no_termina", "<plaintext>é</plaintext>é", "CC"},
    {"noscript_es_html", "<noscript><p title=é>é</noscript>é", "ATT"},
    {"menor_en_crudo", "<title>a<é</title>é", "RT"},
    // Foreign content.
    {"svg_cdata", "<svg><![CDATA[é>é]]>é</svg>é", "DDTT"},
    {"svg_cdata_corchetes", "<svg><![CDATA[]é]]é]]]>é", "DDT"},
    {"math_cdata", "<math><![CDATA[é]]></math><![CDATA[x>é", "DT"},
    {"svg_guion_y_estilo_son_texto",
     "<svg><style>é</style><script>é</script><title>é</title></svg><style>é</style>", "TTTE"},
    {"svg_autocerrado", "<svg/><style>é</style>", "E"},
    {"svg_anidado", "<svg><svg></svg><style>é</style></svg><style>é</style>", "TE"},
    {"svg_punto_de_integracion",
     "<svg><foreignObject><style>é</style></foreignObject><style>é</style></svg>", "ET"},
    {"svg_integracion_cdata", "<svg><desc><![CDATA[é]]><b><![CDATA[x>é</desc></svg>", "DT"},
    {"svg_roto_por_html", "<svg><p><style>é</style><svg></p><style>é</style>", "EE"},
    {"svg_roto_por_font", "<svg><font color=red><style>é</style><svg><font><style>é</style>", "ET"},
    {"math_integracion",
     "<math><mi><style>é</style></mi><style>é</style><annotation-xml encoding=\"Text/HTML\">"
     "<style>é</style></annotation-xml><annotation-xml><style>é</style>",
     "ETET"},
};

class TokenizadorCasos : public testing::TestWithParam<Caso> {};

TEST_P(TokenizadorCasos, UnBloque) {
  const Caso& caso = GetParam();
  Tokenizador t;
  // Unsigned bytes, because where plain char is signed a lead byte such as 0xC3 would be negative
  // and the comparisons in Largo and Contextos would go wrong.
  const std::basic_string<unsigned char> bytes(caso.html.begin(), caso.html.end());
  EXPECT_EQ(Contextos(t, bytes, {}), caso.contextos);
}

// UTF-16 code units and code points, as other charsets are read.
TEST_P(TokenizadorCasos, OtrasUnidades) {
  const Caso& caso = GetParam();
  const std::u32string puntos = Puntos(caso.html);
  Tokenizador t;
  EXPECT_EQ(Contextos(t, puntos, {}), caso.contextos);
  // Some cases end inside an open element or tag, such as the one with plaintext, and without this
  // the second run would start in that state.
  t.Reiniciar();
  EXPECT_EQ(Contextos(t, Utf16(puntos), {}), caso.contextos);
}

TEST_P(TokenizadorCasos, CortadoEnCualquierPunto) {
  const Caso& caso = GetParam();
  const std::basic_string<unsigned char> bytes(caso.html.begin(), caso.html.end());
  Tokenizador t;
  // All pairs with a <= b, both ends included, so empty first, middle and last blocks are tried
  // too. A page of n bytes takes (n + 1)(n + 2) / 2 runs: the 5 bytes of "</>é" take 21. The cost
  // grows with the square of the length, so cases should stay short.
  for (std::size_t a = 0; a <= bytes.size(); ++a) {
    for (std::size_t b = a; b <= bytes.size(); ++b) {
      t.Reiniciar();
      ASSERT_EQ(Contextos(t, bytes, {a, b}), caso.contextos) << "cortes " << a << ", " << b;
    }
  }
}

// How each context is written: attribute values and title take references as text does.
std::string Escritura(std::string contextos) {
  for (char& c : contextos) c = c == 'A' || c == 'R' ? 'T' : c;
  return contextos;
}

// With text around it, long enough for the skip over text and plain tags: each character is
// written as without the skip.
TEST_P(TokenizadorCasos, SaltandoTexto) {
  const Caso& caso = GetParam();
  const std::string relleno(150, 'x');
  // The filler holds ASCII letters alone and adds nothing to the contexts; the two é before the
  // case add "TT".
  const std::string html = relleno + "é<b>é</b>" + relleno + caso.html + relleno + "<p>é" + relleno;
  const std::basic_string<unsigned char> bytes(html.begin(), html.end());
  Tokenizador t;
  const std::string contextos = Contextos(t, bytes, {});
  // The é after the case is left out of this comparison, since its context depends on what the
  // case leaves open: text after a closed element, but raw text after plaintext.
  EXPECT_EQ(contextos.substr(0, 2 + caso.contextos.size()), "TT" + caso.contextos);
  t.Reiniciar();
  // Here the last é counts too. Both sides go through Escritura because the skip notes attribute
  // values as T, where the plain run gives A.
  EXPECT_EQ(Escritura(Contextos(t, bytes, {}, true)), Escritura(contextos));
}

// The case's name becomes the end of the test's name, so it must be unique in the table and made
// of ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tabla, TokenizadorCasos, testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Xml() must hold just when the page's very first bytes are a lowercase "<?xml" followed by white
// space. A space before it, another element before it, a longer name or the end of the page right
// after the name all give false.
TEST(Tokenizador, DeclaracionXml) {
  struct Declaracion {
    std::string html;
    bool xml;
  };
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
    for (std::size_t corte = 0; corte <= caso.html.size(); ++corte) {
      const std::basic_string<unsigned char> bytes(caso.html.begin(), caso.html.end());
      Tokenizador t;
      // The contexts are of no interest here; the call just feeds the page, cut once, to a new
      // tokenizer.
      Contextos(t, bytes, {corte});
      EXPECT_EQ(t.Xml(), caso.xml) << caso.html << " cut at " << corte;
    }
  }
}

// The skip over text and plain tags, and the vector loops, find what the scalar loop finds, at
// every offset of long stretches.
TEST(Tokenizador, SaltosComoEscalar) {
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
  // A fixed seed gives the same pages on each run, so a failure can be repeated.
  std::mt19937 azar(20);
  for (int i = 0; i < 3000; ++i) {
    std::string html;
    while (html.size() < 600) {
      // About one time in three a run of 0 to 59 letters, otherwise a piece picked at random. The
      // runs shift the pieces to varying offsets, and pages end up between 600 and 658 bytes long.
      html += azar() % 3 == 0 ? std::string(azar() % 60, 'x') : piezas[azar() % std::size(piezas)];
    }
    const std::basic_string<unsigned char> bytes(html.begin(), html.end());
    Tokenizador escalar(NivelSimd::Escalar), vectores(NivelSimdMaximo());
    // The reference is the scalar loop over a single block, without the skip.
    const std::string esperado = Escritura(Contextos(escalar, bytes, {}));
    // Pages are never empty here, so the remainder is defined; the cut falls from 0 to one before
    // the end.
    const std::size_t corte = azar() % bytes.size();
    ASSERT_EQ(Escritura(Contextos(vectores, bytes, {corte})), esperado)
        << html << " cut at " << corte;
    vectores.Reiniciar();
    // The same page and cut again, now with the skip. As Escritura folds A and R into T, a mix-up
    // among those three would pass here; the case table above tells them apart.
    ASSERT_EQ(Escritura(Contextos(vectores, bytes, {corte}, true)), esperado)
        << html << " cut at " << corte << ", skipping text";
  }
}

}  // namespace
}  // namespace tildora
