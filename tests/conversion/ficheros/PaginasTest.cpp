// Whole pages through ConvertirFichero, each read in its own encoding: the byte order mark, the
// declaration, the detection or the encoding given; and the pages refused. Real files, on Linux
// and under Wine alike.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Apoyo.h"
#include "ConversionFichero.h"

namespace tildora {
namespace {

using Tipo = TipoFallo;

// One page and what converting it must give. The rows fill the fields by position, so their order
// is part of the table; a row for a page that goes through stops at salida and leaves the last two
// fields at their defaults.
struct CasoPagina {
  const char* nombre;
  // A std::string, since some pages hold NUL bytes. Those rows give the length or append the NUL
  // on its own, because a bare literal would end at its first zero: the PNG row passes 16, which
  // is 8 bytes of signature, 4 of length and 4 of IHDR.
  std::string pagina;
  // Empty leaves the choice to the page: a byte order mark wins over a declaration, and a page
  // with no known declaration has its bytes detected. A value here wins over the declaration, so
  // \xE1 in a page that declares koi8-r becomes &aacute; when Windows-1252 is given.
  std::optional<Codificacion> forzada;
  Alcance alcance;
  // Compared byte for byte, so UTF-16 rows spell out each unit and the total length. In utf16le, 2
  // bytes of mark, 6 of tag, 16 for the eight units of &aacute; and 4 of line end make 28. Before
  // a digit the zero byte is written \000, as an octal escape takes up to three digits and \01
  // would be a single byte.
  std::string salida;             // when it goes through
  // Having a value is what marks the row as a refusal; salida is then left empty.
  std::optional<Tipo> tipo = {};  // when it fails
  // The label expected in the failure, in lower case even where the page writes it in capitals:
  // ISO-2022-KR is reported as iso-2022-kr. It stays empty for NoEsTexto, and the test checks that
  // too.
  std::string declarada = {};     // when Ilegible
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of CasoPagina.
// Without it a failure would dump the raw bytes of the struct instead of the name of the row.
void PrintTo(const CasoPagina& caso, std::ostream* os) {
  *os << caso.nombre;
}

// With this scope the expected output ends in CR LF even if the page does not: a missing line end
// is added, a lone final CR is completed and an existing CR LF is not doubled.
constexpr Alcance kLetras = Alcance::Letras;
// With this scope no line end is added. Characters take their HTML name where the row shows one,
// such as &epsilon;, and a number otherwise. A page that opens with an XML declaration gets
// numbers even for accented letters, &#225; and not &aacute;, since XML does not define those
// names.
constexpr Alcance kTodo = Alcance::Todo;
// Must stay above kCasos: both are built at run time, in the order they are defined in this file,
// and rows of the table append to this string.
const std::string kMetaUtf8 = "<meta charset=\"utf-8\">";

const CasoPagina kCasos[] = {
    // As before: no declaration, or one of the encodings the detection already knew.
    {"sin_declaracion_1252", "<p>Canci\xF3n</p>", {}, kLetras, "<p>Canci&oacute;n</p>\r\n"},
    {"sin_declaracion_utf8", "<p>Canción</p>", {}, kLetras, "<p>Canci&oacute;n</p>\r\n"},
    {"declara_iso_8859_1",
     "<meta charset=iso-8859-1>Canci\xF3n \x80",
     {},
     kTodo,
     "<meta charset=iso-8859-1>Canci&oacute;n &euro;"},
    {"declara_us_ascii_es_1252",
     "<meta charset=US-ASCII>\xE1",
     {},
     kLetras,
     "<meta charset=US-ASCII>&aacute;\r\n"},
    // Declared: the letters of each single-byte encoding where they are, and nothing else.
    {"iso_8859_2_checo",
     "<meta charset=\"iso-8859-2\"><p>Za\xE8\xEDn\xE1me</p>",
     {},
     kLetras,
     "<meta charset=\"iso-8859-2\"><p>Za\xE8&iacute;n&aacute;me</p>\r\n"},
    {"iso_8859_2_todo",
     "<meta charset=\"iso-8859-2\"><p>Za\xE8\xEDn\xE1me</p>",
     {},
     kTodo,
     "<meta charset=\"iso-8859-2\"><p>Za&#269;&iacute;n&aacute;me</p>"},
    {"koi8_r_sin_letras",
     "<meta charset=koi8-r>\xF2\xD5\xCB\xCF\xD7\xCF\xC4\xD3\xD4\xD7\xCF",
     {},
     kLetras,
     "<meta charset=koi8-r>\xF2\xD5\xCB\xCF\xD7\xCF\xC4\xD3\xD4\xD7\xCF\r\n"},
    {"koi8_r_todo",
     "<meta charset=koi8-r>\xF2\xD5\xCB",
     {},
     kTodo,
     "<meta charset=koi8-r>&#1056;&#1091;&#1082;"},
    {"koi8_u_como_el_navegador",
     "<meta charset=koi8-u>\xAE\xBE",
     {},
     kTodo,
     "<meta charset=koi8-u>&#1118;&#1038;"},
    {"windows_1251_ruso",
     "<meta charset=windows-1251>\xD0\xF3\xEA",
     {},
     kTodo,
     "<meta charset=windows-1251>&#1056;&#1091;&#1082;"},
    {"iso_8859_15_euro",
     "<meta charset=l9>\xA4 \xE9",
     {},
     kTodo,
     "<meta charset=l9>&euro; &eacute;"},
    {"iso_8859_7_nombres_largos",
     "<meta charset=greek>\xE5\xF5",
     {},
     kTodo,
     "<meta charset=greek>&epsilon;&upsilon;"},
    {"iso_8859_9_es_1254",
     "<meta charset=iso-8859-9>\xFD\xE1",
     {},
     kTodo,
     "<meta charset=iso-8859-9>&#305;&aacute;"},
    {"tis_620_es_874", "<meta charset=tis-620>\xA1", {}, kTodo, "<meta charset=tis-620>&#3585;"},
    {"byte_sin_caracter_pasa",
     "<meta charset=iso-8859-3>\xA5\xE1",
     {},
     kTodo,
     "<meta charset=iso-8859-3>\xA5&aacute;"},
    {"x_user_defined_declarado_es_1252",
     "<meta charset=x-user-defined>\xE1",
     {},
     kLetras,
     "<meta charset=x-user-defined>&aacute;\r\n"},
    {"x_user_defined_forzado", "\xE1", Codificacion::XUserDefined, kTodo, "&#63457;"},
    {"atributos_tambien",
     "<meta charset=koi8-r><a title=\"\xC1\">\xC1</a>",
     {},
     kTodo,
     "<meta charset=koi8-r><a title=\"&#1072;\">&#1072;</a>"},
    // Multi-byte: lead bytes are never letters of another charset, trail bytes never tags.
    {"euc_kr_sin_cambios",
     "<meta charset=euc-kr><p>\xC7\xD1\xB1\xDB \xE1\xE8</p>\r\n",
     {},
     kLetras,
     "<meta charset=euc-kr><p>\xC7\xD1\xB1\xDB \xE1\xE8</p>\r\n"},
    {"euc_kr_todo",
     "<meta charset=euc-kr>\xC7\xD1\xB1\xDB",
     {},
     kTodo,
     "<meta charset=euc-kr>&#54620;&#44544;"},
    {"shift_jis_sin_cambios",
     "<meta charset=x-sjis>\x93\xFA\x96\x7B\x8C\xEA\x5C",
     {},
     kLetras,
     "<meta charset=x-sjis>\x93\xFA\x96\x7B\x8C\xEA\x5C\r\n"},
    {"shift_jis_todo_barra_ascii",
     "<meta charset=shift_jis>\x93\xFA\x5C\xB1",
     {},
     kTodo,
     "<meta charset=shift_jis>&#26085;\\&#65393;"},
    {"gb18030_pinyin_y_cuatro_bytes",
     "<meta charset=gb2312>\xA8\xA2\x81\x30\x87\x37\xD6\xD0",
     {},
     kLetras,
     "<meta charset=gb2312>&aacute;&Eacute;\xD6\xD0\r\n"},
    {"gb18030_todo",
     "<meta charset=gb18030>\xD6\xD0\x80",
     {},
     kTodo,
     "<meta charset=gb18030>&#20013;&euro;"},
    {"gbk_letra_no_desde_un_segundo_byte",
     "<meta charset=gbk>\xB0\xA8\xA2",
     {},
     kLetras,
     "<meta charset=gbk>\xB0\xA8\xA2\r\n"},
    {"big5_hkscs",
     "<meta charset=big5>\x88\x68\xA4\xA4",
     {},
     kLetras,
     "<meta charset=big5>&aacute;\xA4\xA4\r\n"},
    {"euc_jp_jis_x_0212",
     "<meta charset=euc-jp>\x8F\xAB\xA1\xC6\xFC",
     {},
     kLetras,
     "<meta charset=euc-jp>&aacute;\xC6\xFC\r\n"},
    {"euc_jp_todo",
     "<meta charset=euc-jp>\xC6\xFC\x8E\xB1",
     {},
     kTodo,
     "<meta charset=euc-jp>&#26085;&#65393;"},
    {"invalido_pasa_y_el_ascii_se_lee",
     "<meta charset=euc-kr>\xC7<b>\xE1",
     {},
     kLetras,
     "<meta charset=euc-kr>\xC7<b>\xE1\r\n"},
    // ISO-2022-JP: "<" and ">" inside kanji are no tags.
    {"iso_2022_jp_menor_en_kanji",
     "<meta charset=iso-2022-jp>\x1B$B<<CB\x1B(B<b>\r\n",
     {},
     kLetras,
     "<meta charset=iso-2022-jp>\x1B$B<<CB\x1B(B<b>\r\n"},
    {"iso_2022_jp_todo",
     "<meta charset=iso-2022-jp>\x1B$BF|\x1B(B<b t=\"\x1B$BF|\x1B(B\">",
     {},
     kTodo,
     "<meta charset=iso-2022-jp>&#26085;<b t=\"&#26085;\">"},
    // UTF-16 by its byte order mark: units throughout, the mark kept.
    {"utf16le",
     std::string("\xFF\xFE<\0b\0>\0\xE1\0\r\0", 12),
     {},
     kLetras,
     std::string("\xFF\xFE<\0b\0>\0&\0a\0a\0c\0u\0t\0e\0;\0\r\0\n\0", 28)},
    {"utf16be_todo_par_sustituto",
     std::string("\xFE\xFF\xD8\x3D\xDE\x00\0\xE1", 8),
     {},
     kTodo,
     std::string("\xFE\xFF\0&\0#\0001\0002\0008\0005\0001\0002\0;\0&\0a\0a\0c\0u\0t\0e\0;", 36)},
    {"utf16le_sustituto_solo_pasa",
     std::string("\xFF\xFE\x00\xDC", 4),
     {},
     kTodo,
     std::string("\xFF\xFE\x00\xDC", 4)},
    {"utf16_declarado_es_utf8",
     "<meta charset=utf-16>Canción",
     {},
     kLetras,
     "<meta charset=utf-16>Canci&oacute;n\r\n"},
    // Never guessed against the page.
    {"utf8_declarado_con_byte_invalido",
     kMetaUtf8 + "caf\xE9 Canción",
     {},
     kTodo,
     kMetaUtf8 + "caf\xE9 Canci&oacute;n"},
    {"bom_decide_sobre_meta",
     "\xEF\xBB\xBF<meta charset=koi8-r>ñ",
     {},
     kLetras,
     "\xEF\xBB\xBF<meta charset=koi8-r>&ntilde;\r\n"},
    {"forzada_decide_sobre_meta", "<meta charset=koi8-r>\xE1", Codificacion::Windows1252, kLetras,
     "<meta charset=koi8-r>&aacute;\r\n"},
    {"xml",
     "<?xml version=\"1.0\" encoding='ISO-8859-2'?><p>\xE8\xE1</p>",
     {},
     kTodo,
     "<?xml version=\"1.0\" encoding='ISO-8859-2'?><p>&#269;&#225;</p>"},
    {"etiqueta_desconocida_se_detecta",
     "<meta charset=klingon>Canci\xF3n",
     {},
     kLetras,
     "<meta charset=klingon>Canci&oacute;n\r\n"},
    // Refused.
    {"reemplazo",
     "<meta charset=\"ISO-2022-KR\">x",
     {},
     kLetras,
     "",
     Tipo::Ilegible,
     "iso-2022-kr"},
    {"reemplazo_por_content",
     "<meta http-equiv=content-type content=\"text/html; charset=hz-gb-2312\">",
     {},
     kLetras,
     "",
     Tipo::Ilegible,
     "hz-gb-2312"},
    {"png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), {}, kLetras, "", Tipo::NoEsTexto},
    {"nulo_lejos",
     "<p>" + std::string(200000, 'a') + std::string(1, '\0'),
     {},
     kLetras,
     "",
     Tipo::NoEsTexto},
    // Inside runs of plain windows, which the vector loop copies whole.
    {"nulo_en_medio_de_texto_llano",
     "<p>" + std::string(100000, 'a') + std::string(1, '\0') + std::string(100000, 'a'),
     {},
     kLetras,
     "",
     Tipo::NoEsTexto},
    {"nulo_forzado_utf8", std::string("a\0", 2), Codificacion::Utf8, kTodo, "", Tipo::NoEsTexto},
    {"nulo_en_euc_kr",
     "<meta charset=euc-kr>" + std::string(2000, 'a') + std::string(1, '\0'),
     {},
     kTodo,
     "",
     Tipo::NoEsTexto},
};

// Holds no state of its own; every row runs as a separate test with a fresh fixture, so one
// failing page does not hide the rest.
class Paginas : public testing::TestWithParam<CasoPagina> {};

TEST_P(Paginas, EnSuCodificacion) {
  const CasoPagina& caso = GetParam();
  // Declared before origen and therefore destroyed after it.
  prueba::DirectorioTemporal dir;
  prueba::Escribir(dir / "p.html", caso.pagina);
  FicheroLectura origen;
  // Abrir gives a value that tests false on success. The assertion ends the test here, as
  // converting a file that did not open would say nothing about the page.
  ASSERT_FALSE(origen.Abrir(dir / "p.html"));
  prueba::DestinoTexto salida;
  // An empty result means the page went through; otherwise it holds the reason for the refusal.
  const std::optional<Fallo> fallo = ConvertirFichero(origen, caso.forzada, salida, caso.alcance);
  // Has to be an ASSERT: past this point both optionals agree, which is what allows *caso.tipo to
  // be read in the refusal branch.
  ASSERT_EQ(fallo.has_value(), caso.tipo.has_value());
  if (!fallo) {
    EXPECT_EQ(salida.texto, caso.salida);
  } else {
    EXPECT_EQ(fallo->tipo, *caso.tipo);
    // A NUL as far as here is met before the first output block is written.
    EXPECT_TRUE(salida.texto.empty()) << "nothing written for a page refused";
    EXPECT_EQ(fallo->etiqueta, caso.declarada);
  }
}

// The names become part of the test names, as in Tabla/Paginas.EnSuCodificacion/koi8_r_todo, so
// each must be unique and use only ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tabla, Paginas, testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace tildora
