/*
 * Holds the table of inputs and expected outputs for the conversion, one row per edge case.
 * Builders in the unnamed namespace make the texts that follow from TablaEntidades, from a range
 * of bytes or from an encoding. CasosConversion calls them while it builds its table, once, and
 * then hands out the same rows. The input and the output of a row are built apart, so both sides
 * must keep the entity table's order, and a change to that table reaches the rows.
 */
#include "CasosConversion.h"

#include <string_view>

#include "Apoyo.h"
#include "TablaEntidades.h"

namespace tildora::prueba {
namespace {

// Joins the characters of the entity table, one byte per entry and with no separator, as
// Windows-1252 input. TodasLasReferencias walks the same table in the same way, so reference k of
// its text belongs to byte k of this one, and the rows that pair the two go on matching when the
// table grows.
std::string TodaLaTabla() {
  std::string texto;
  for (const Entidad& e : TablaEntidades) texto += static_cast<char>(e.caracter);
  return texto;
}

// Every byte from 0x80 up, in order.
std::string Altos() {
  std::string texto;
  // c is an int because an unsigned char could never reach 0x100 and the loop would not end. The
  // result has 128 bytes, in the order in which kAltosComoReferencias lists their references: euro
  // for 0x80 comes first and yuml for 0xFF last.
  for (int c = 0x80; c < 0x100; ++c) texto += static_cast<char>(c);
  return texto;
}

// What a browser reads in each of those bytes, as named or numbered for the whole page.
const std::string kAltosComoReferencias =
    "&euro;&#129;&sbquo;&fnof;&bdquo;&hellip;&dagger;&Dagger;&circ;&permil;&Scaron;&lsaquo;"
    "&OElig;&#141;&#381;&#143;&#144;&lsquo;&rsquo;&ldquo;&rdquo;&bull;&ndash;&mdash;&tilde;"
    "&trade;&scaron;&rsaquo;&oelig;&#157;&#382;&Yuml;&nbsp;&iexcl;&cent;&pound;&curren;&yen;"
    "&brvbar;&sect;&uml;&copy;&ordf;&laquo;&not;&shy;&reg;&macr;&deg;&plusmn;&sup2;&sup3;"
    "&acute;&micro;&para;&middot;&cedil;&sup1;&ordm;&raquo;&frac14;&frac12;&frac34;&iquest;"
    "&Agrave;&Aacute;&Acirc;&Atilde;&Auml;&Aring;&AElig;&Ccedil;&Egrave;&Eacute;&Ecirc;&Euml;"
    "&Igrave;&Iacute;&Icirc;&Iuml;&ETH;&Ntilde;&Ograve;&Oacute;&Ocirc;&Otilde;&Ouml;&times;"
    "&Oslash;&Ugrave;&Uacute;&Ucirc;&Uuml;&Yacute;&THORN;&szlig;&agrave;&aacute;&acirc;"
    "&atilde;&auml;&aring;&aelig;&ccedil;&egrave;&eacute;&ecirc;&euml;&igrave;&iacute;&icirc;"
    "&iuml;&eth;&ntilde;&ograve;&oacute;&ocirc;&otilde;&ouml;&divide;&oslash;&ugrave;&uacute;"
    "&ucirc;&uuml;&yacute;&thorn;&yuml;";

// The bytes of a text in UTF-16, little-endian or big-endian.
std::string Utf16(std::u16string_view texto, bool le) {
  std::string bytes;
  // Each unit is written by itself, with no pairing of surrogates, so a case can hold a lone
  // 0xD800 or 0xDC00 as well as a full pair. U+1F600 is already the units D83D DE00 in the
  // literal; it becomes 3D D8 00 DE in little-endian and D8 3D DE 00 in big-endian.
  for (const char16_t u : texto) {
    const char alto = static_cast<char>(u >> 8);
    const char bajo = static_cast<char>(u & 0xFF);
    // The braces choose the constructor that takes a list of characters and give two bytes;
    // parentheses would mean a count and a fill character. Zero bytes are kept: é, unit 00E9,
    // becomes E9 00 with le and 00 E9 without. No byte order mark is added: a row that wants one
    // puts U+FEFF in its literal, which comes out as FF FE or FE FF.
    bytes += le ? std::string{bajo, alto} : std::string{alto, bajo};
  }
  return bytes;
}

// The C1 controls of the same number as the five bytes Windows-1252 leaves unassigned stay as
// those bytes on the whole page.
std::string ConControles(std::string referencias) {
  for (const char byte : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
    // The cast comes first because char may be signed: 0x81 would then be printed as -127, a
    // number the text does not have. As unsigned it gives 129, and 0x8D, 0x8F, 0x90 and 0x9D give
    // 141, 143, 144 and 157.
    const std::string numero = "&#" + std::to_string(static_cast<unsigned char>(byte)) + ";";
    // Six characters become one byte. Only the first match is replaced, which is enough while the
    // text has each number once. The number has to be there: otherwise find returns npos, and
    // replace throws out_of_range for it. The other numbers in kAltosComoReferencias, 381 and 382,
    // are letters and stay as references.
    referencias.replace(referencias.find(numero), numero.size(), 1, byte);
  }
  return referencias;
}

// Expected output for an input that holds the table's letters in table order. The UTF-8 rows that
// use it spell those letters out in a literal, from á to Ñ, so an entry added to TablaEntidades or
// moved in it needs the same change in those literals. No line end is added here: rows of the
// default scope append CR LF themselves, and whole-page rows have none.
std::string TodasLasReferencias() {
  std::string texto;
  for (const Entidad& e : TablaEntidades) texto += e.referencia;
  return texto;
}

}  // namespace

// A row gives the name, encoding, input, expected output and final level, then the scope and the
// count of characters left, which may be omitted. In the default scope an opening angle bracket
// raises the level and a closing one lowers it, and letters are replaced where it is zero or less.
// In the row anidadas the first á comes at level 1 and stays, while the second comes at level 0
// and is replaced. A stray closing bracket leaves -1, which does not stop the replacement.
// Whole-page rows expect 0, even with stray brackets.
const std::vector<CasoConversion>& CasosConversion() {
  static const std::vector<CasoConversion> casos = {
      // Windows-1252
      {"texto_entre_etiquetas", Codificacion::Windows1252, Latin1("<p>café</p>"),
       "<p>caf&eacute;</p>\r\n", 0},
      {"atributo_sin_cambiar", Codificacion::Windows1252, Latin1("<img alt=\"ñ\">ñ"),
       Latin1("<img alt=\"ñ\">") + "&ntilde;\r\n", 0},
      {"cierre_suelto", Codificacion::Windows1252, Latin1(">á"), ">&aacute;\r\n", -1},
      {"cierre_suelto_y_etiqueta_despues", Codificacion::Windows1252,
       Latin1(">á\r\n<a title=\"á\">Á"), ">&aacute;\r\n<a title=\"&aacute;\">&Aacute;\r\n", -1},
      {"apertura_suelta_sigue_en_la_linea_siguiente", Codificacion::Windows1252,
       Latin1("1 < 2 á\r\né"), Latin1("1 < 2 á\r\né\r\n"), 1},
      {"apertura_suelta_hasta_un_cierre", Codificacion::Windows1252, Latin1("<á\r\né>é"),
       Latin1("<á\r\né>") + "&eacute;\r\n", 0},
      {"etiqueta_en_varias_lineas", Codificacion::Windows1252,
       Latin1("<a\r\nhref='á'\rtitle=ñ\r\n>á"),
       Latin1("<a\r\nhref='á'\r\ntitle=ñ\r\n>") + "&aacute;\r\n", 0},
      {"anidadas", Codificacion::Windows1252, Latin1("<<a>á>á"), Latin1("<<a>á>") + "&aacute;\r\n",
       0},
      {"sin_reemplazo", Codificacion::Windows1252, Latin1("âêüÜªº¿¡&\"'"),
       Latin1("âêüÜªº¿¡&\"'") + "\r\n", 0},
      {"todas_las_filas", Codificacion::Windows1252, TodaLaTabla(), TodasLasReferencias() + "\r\n",
       0},
      {"nul_y_80_9f", Codificacion::Windows1252, std::string("\0\x80\x9F\x81", 4),
       std::string("\0\x80\x9F\x81\r\n", 6), 0},
      {"ya_convertido", Codificacion::Windows1252, "&aacute; &Ntilde;\r\n", "&aacute; &Ntilde;\r\n",
       0},
      {"fichero_vacio", Codificacion::Windows1252, "", "", 0},
      {"linea_vacia", Codificacion::Windows1252, "\r\n", "\r\n", 0},
      {"cr_solo_en_medio", Codificacion::Windows1252, Latin1("á\rb\r\rc"),
       "&aacute;\r\nb\r\n\r\nc\r\n", 0},
      {"solo_lf_es_una_linea", Codificacion::Windows1252, Latin1("á\nb\n"), "&aacute;\nb\n\r\n", 0},
      {"lf_antes_de_cr", Codificacion::Windows1252, "a\n\rb", "a\n\r\nb\r\n", 0},
      {"ultima_linea_sin_fin", Codificacion::Windows1252, "x\r\ny", "x\r\ny\r\n", 0},
      {"cr_al_final", Codificacion::Windows1252, "x\r", "x\r\n", 0},
      {"bytes_utf8_como_1252", Codificacion::Windows1252, "\xC3\xA1", "\xC3\xA1\r\n", 0},
      // UTF-8
      {"utf8_espanol_y_chino", Codificacion::Utf8, "Canción 中文 語 韓 <b title=\"é\">ñ</b>\r\n",
       "Canci&oacute;n 中文 語 韓 <b title=\"é\">&ntilde;</b>\r\n", 0},
      {"utf8_bom_pasa", Codificacion::Utf8,
       "\xEF\xBB\xBF"
       "á",
       "\xEF\xBB\xBF&aacute;\r\n", 0},
      {"utf8_todas_las_filas", Codificacion::Utf8, "áéíóúÁÉÍÓÚàèìòùÀÈÌÒÙçÇñÑ",
       TodasLasReferencias() + "\r\n", 0},
      {"utf8_sin_reemplazo", Codificacion::Utf8, "âêüÜªº¿¡ÿ", "âêüÜªº¿¡ÿ\r\n", 0},
      {"utf8_bytes_1252_pasan", Codificacion::Utf8, Latin1("á"), Latin1("á") + "\r\n", 0},
      {"utf8_lider_al_final", Codificacion::Utf8, "a\xC3", "a\xC3\r\n", 0},
      {"utf8_lider_antes_de_etiqueta", Codificacion::Utf8, "\xC3<b>\xC3\r\n\xC3\xC3\xA1",
       "\xC3<b>\xC3\r\n\xC3&aacute;\r\n", 0},
      {"utf8_dentro_de_etiqueta", Codificacion::Utf8, "<a é\nñ>é", "<a é\nñ>&eacute;\r\n", 0},
      {"utf8_cierre_suelto", Codificacion::Utf8, ">á\r<i>á", ">&aacute;\r\n<i>&aacute;\r\n", -1},
      {"otras_letras", Codificacion::Windows1252, Latin1("âüÜªº¿¡&ÃÐ×ß÷ÿ\x80\x9F"),
       Latin1("âüÜªº¿¡&ÃÐ×ß÷ÿ\x80\x9F\r\n"), 0},
      {"finales_de_linea", Codificacion::Windows1252, "a\rb\r\n\r\nc\nd\n",
       "a\r\nb\r\n\r\nc\nd\n\r\n", 0},
      {"utf8_lider_antes_de_cr_y_continuacion", Codificacion::Utf8,
       Latin1("é") + "\xC3\r\xA9\xC3\xC3\xA9", Latin1("é") + "\xC3\r\n\xA9\xC3&eacute;\r\n", 0},
      // The whole page: every line end as it is; a reference for each character beyond ASCII
      // in text and attribute values, but the C1 controls and noncharacters, which stay as
      // they are, as do names in tags.
      {"todo_1252_cada_byte_alto", Codificacion::Windows1252, Altos(),
       ConControles(kAltosComoReferencias), 0, Alcance::Todo, 5},
      {"todo_1252_en_etiqueta", Codificacion::Windows1252, "<p title=\"" + Altos() + "\">",
       "<p title=\"" + ConControles(kAltosComoReferencias) + "\">", 0, Alcance::Todo, 5},
      {"todo_1252_las_letras_con_su_nombre", Codificacion::Windows1252, TodaLaTabla(),
       TodasLasReferencias(), 0, Alcance::Todo},
      {"todo_1252_etiquetas_y_lineas", Codificacion::Windows1252, Latin1(">«\r<a »>»\n<b\r\n«>¡"),
       Latin1(">&laquo;\r<a »>&raquo;\n<b\r\n«>&iexcl;"), 0, Alcance::Todo, 2},
      {"todo_ascii_y_referencias_sin_cambiar", Codificacion::Windows1252,
       std::string("&amp; & &eacute; &#233; &#x20AC; <b>x</b>\x7F\r\n") + '\0',
       std::string("&amp; & &eacute; &#233; &#x20AC; <b>x</b>\x7F\r\n") + '\0', 0, Alcance::Todo},
      {"todo_utf8_dos_bytes", Codificacion::Utf8, "¿Qué? « » ü Č ϑ \xC2\x80 \xDF\xBF",
       "&iquest;Qu&eacute;? &laquo; &raquo; &uuml; &#268; &thetasym; \xC2\x80 &#2047;", 0,
       Alcance::Todo, 1},
      {"todo_utf8_tres_bytes", Codificacion::Utf8, "€ — … 中 \xE0\xA0\x80 \xEF\xBF\xBF ♦",
       "&euro; &mdash; &hellip; &#20013; &#2048; \xEF\xBF\xBF &diams;", 0, Alcance::Todo, 1},
      {"todo_utf8_cuatro_bytes", Codificacion::Utf8, "😀\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       "&#128512;&#65536;\xF4\x8F\xBF\xBF", 0, Alcance::Todo, 1},
      {"todo_utf8_las_letras_con_su_nombre", Codificacion::Utf8, "áéíóúÁÉÍÓÚàèìòùÀÈÌÒÙçÇñÑ",
       TodasLasReferencias(), 0, Alcance::Todo},
      {"todo_utf8_en_etiqueta", Codificacion::Utf8, "<img alt=\"«ñ» 😀\">«ñ»<a\r\n€>€",
       "<img alt=\"&laquo;&ntilde;&raquo; &#128512;\">&laquo;&ntilde;&raquo;<a\r\n€>&euro;", 0,
       Alcance::Todo, 1},
      {"todo_utf8_bom_se_queda", Codificacion::Utf8, "\xEF\xBB\xBF«é»",
       "\xEF\xBB\xBF&laquo;&eacute;&raquo;", 0, Alcance::Todo},
      {"todo_utf8_bom_en_medio", Codificacion::Utf8, "a\xEF\xBB\xBF\r\n\xEF\xBB\xBF",
       "a&#65279;\r\n&#65279;", 0, Alcance::Todo},
      {"todo_utf8_invalidos_pasan", Codificacion::Utf8,
       "\xC3( \xE2\x82 \xFF \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xBF \xE1\x80\xC3\xA9",
       "\xC3( \xE2\x82 \xFF \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xBF \xE1\x80&eacute;", 0,
       Alcance::Todo, 16},
      {"todo_utf8_cortado_por_fin_de_linea", Codificacion::Utf8, "\xE2\x82\r\n\xAC\xF0\x9F\x98",
       "\xE2\x82\r\n\xAC\xF0\x9F\x98", 0, Alcance::Todo, 6},
      {"todo_utf8_cierre_suelto", Codificacion::Utf8, ">«\r<i «>»", ">&laquo;\r<i «>&raquo;", 0,
       Alcance::Todo, 1},
      {"todo_utf8_sitios", Codificacion::Utf8,
       "<!-- ñ --><script>var ñ = \"😀\\ñ\";</script><style>p::before{content:\"ñ\"}</style>"
       "<p style='content:\"ñ\"'><svg><![CDATA[ñ]]></svg><textarea>ñ</textarea>"
       "<script type=text/template>ñ</script>",
       "<!-- ñ --><script>var \\u00F1 = \"\\uD83D\\uDE00\\u00F1\";</script>"
       "<style>p::before{content:\"\\F1 \"}</style><p style='content:\"\\F1 \"'>"
       "<svg><![CDATA[]]>&ntilde;<![CDATA[]]></svg><textarea>&ntilde;</textarea>"
       "<script type=text/template>ñ</script>",
       0, Alcance::Todo, 1},
      {"todo_1252_sitios", Codificacion::Windows1252,
       Latin1("<?xml version=\"1.0\"?><p title=\"ñ\">ñ<script>\"") + "\x80\"</script>",
       R"(<?xml version="1.0"?><p title="&#241;">&#241;<script>"\u20AC"</script>)", 0,
       Alcance::Todo},
      // Multi-byte: letters by their bytes, never from a byte inside another character; a lead
      // before "<" is no character, and the "<" a tag.
      {"gbk_letras", Codificacion::Gbk, "\xA8\xA2\xB0\xA8\xA2<b>\xA8\xA6</b>\x81\x30\x86\x38\r\n",
       "&aacute;\xB0\xA8\xA2<b>&eacute;</b>&Agrave;\r\n", 0},
      {"big5_hkscs_letras", Codificacion::Big5, "\x88\x68<a title=\"\x88\x68\">\xA4\xA4\x88\x68",
       "&aacute;<a title=\"\x88\x68\">\xA4\xA4&aacute;\r\n", 0},
      {"euc_jp_jis_x_0212_y_cortado_al_final", Codificacion::EucJp, "\x8F\xAB\xA1\xC6\xFC\x8F\xAB",
       "&aacute;\xC6\xFC\x8F\xAB\r\n", 0},
      {"shift_jis_lider_antes_de_etiqueta", Codificacion::ShiftJis, "\x93\xFA\x5C\x81<b>\x81",
       "\x93\xFA\x5C\x81<b>\x81\r\n", 0},
      {"todo_euc_kr", Codificacion::EucKr, "\xC7\xD1\xB1\xDB <b title=\"\xC7\xD1\">\xC7",
       "&#54620;&#44544; <b title=\"&#54620;\">\xC7", 0, Alcance::Todo, 1},
      {"todo_gb18030_dos_bytes", Codificacion::Gb18030, "\xD6\xD0\x80\xFF", "&#20013;&euro;\xFF", 0,
       Alcance::Todo, 1},
      // The letters without the system's converter (Windows' Big5 has no HKSCS).
      {"todo_big5_hkscs", Codificacion::Big5, "\xA4\xA4\x88\x68", "&#20013;&aacute;", 0,
       Alcance::Todo},
      // ISO-2022-JP: "<", ">" and line ends inside kanji are none; a last line in kanji ends
      // back in ASCII, where CR LF is one.
      {"iso_2022_jp_menor_en_kanji", Codificacion::Iso2022Jp, "\x1B$B<<CB\x1B(B<b>\r",
       "\x1B$B<<CB\x1B(B<b>\r\n", 0},
      {"iso_2022_jp_termina_en_kanji", Codificacion::Iso2022Jp, "a\x1B$BF|", "a\x1B$BF|\x1B(B\r\n",
       0},
      // The whole page drops the page's escapes and writes its own where bytes stay; "\r\n" in
      // kanji are no line end but errors, which stay.
      {"todo_iso_2022_jp_kanji_y_etiqueta", Codificacion::Iso2022Jp,
       "\x1B$BF|\x1B(B<b t=\"\x1B$BF|\x1B(B\">\x1B$BF|", "&#26085;<b t=\"&#26085;\">&#26085;", 0,
       Alcance::Todo},
      {"todo_iso_2022_jp_katakana_y_roman", Codificacion::Iso2022Jp, "\x1B(I1\x1B(J\\~a\x1B(Bb",
       "&#65393;&yen;&oline;\x1B(Ja\x1B(Bb", 0, Alcance::Todo},
      {"todo_iso_2022_jp_menor_en_kanji", Codificacion::Iso2022Jp, "\x1B$B<b>\x1B(B",
       "&#37675;\x1B$B>\x1B(B", 0, Alcance::Todo, 1},
      {"todo_iso_2022_jp_lineas", Codificacion::Iso2022Jp, "a\r\x1B$BF|\r\n\x1B(Bb\r",
       "a\r&#26085;\x1B$B\r\n\x1B(Bb\r", 0, Alcance::Todo, 2},
      // An escape right after another shows an error, which the output keeps.
      {"todo_iso_2022_jp_escapes_seguidos", Codificacion::Iso2022Jp, "a\x1B$B\x1B(Bb\x1B(B\x1B(B",
       "a\x1B(B\x1B(Bb\x1B(B\x1B(B", 0, Alcance::Todo},
      // A kanji's lead left alone by an escape does not pair with the byte after it.
      {"todo_iso_2022_jp_lider_suelto", Codificacion::Iso2022Jp, "\x1B$B2\x1B$BF", "\x1B$B2\x1B$BF",
       0, Alcance::Todo, 2},
      {"todo_iso_2022_jp_lider_suelto_y_error", Codificacion::Iso2022Jp, "\x1B$B2\x1B$B\x12",
       "\x1B$B2\x1B$B\x12", 0, Alcance::Todo, 2},
      // Nor does an escape's first byte left alone with the bytes after it.
      {"todo_iso_2022_jp_escape_suelto", Codificacion::Iso2022Jp, "\x1B\x1B(B$B$", "\x1B\x1B(B$B$",
       0, Alcance::Todo, 1},
      // An escape the page ends in is an error, and the byte after it a character.
      {"todo_iso_2022_jp_escape_cortado_al_final", Codificacion::Iso2022Jp, "\x1B(I1\x1B$",
       "&#65393;\x1B(I\x1B\x1B(B&#65380;", 0, Alcance::Todo, 1},
      // UTF-16: units throughout, the byte order mark kept; a last odd byte after the line end.
      {"utf16le_letras", Codificacion::Utf16le, Utf16(u"\uFEFF<a title=\"é\">é\r", true),
       Utf16(u"\uFEFF<a title=\"é\">&eacute;\r\n", true), 0},
      {"todo_utf16be", Codificacion::Utf16be, Utf16(u"\uFEFF«😀»\uFEFF", false),
       Utf16(u"\uFEFF&laquo;&#128512;&raquo;&#65279;", false), 0, Alcance::Todo},
      {"todo_utf16le_sustituto_solo_y_etiqueta", Codificacion::Utf16le,
       Utf16(u"a\xD800\u00F1<i \u00E9>\u00E9\xDC00", true),
       Utf16(u"a\xD800&ntilde;<i \u00E9>&eacute;\xDC00", true), 0, Alcance::Todo, 3},
      {"utf16le_sustituto_solo_y_byte_impar", Codificacion::Utf16le,
       Utf16(u"a\r", true) + std::string("\x00\xDC", 2) + "b",
       Utf16(u"a\r\n", true) + std::string("\x00\xDC", 2) + Utf16(u"\r\n", true) + "b", 0},
  };
  // The reference stays valid until exit, as do the names, which point to literals. A new row with
  // a zero byte in a literal must give the length, as nul_y_80_9f does with 4 and 6, because a
  // plain literal ends at its first zero. In the default scope the expected output needs a final
  // CR LF even where the input has no line end; an empty input stays empty, and an odd last byte
  // of UTF-16 comes after the line end.
  return casos;
}

}  // namespace tildora::prueba
