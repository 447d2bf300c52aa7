/*
 * Pairs small HTML pages with the kind of place where each character beyond ASCII lies, written as
 * one letter per character. LetraDe turns a Contexto into such a letter, Puntos turns UTF-8 into
 * code points, and CasosTokenizador gives the rows. A test can walk the points of a page, note the
 * letter of each one past 0x7F and compare the result with the row's letters.
 */
#include "CasosTokenizador.h"

namespace tildora::prueba {

// The letter is found by position: the value of contexto is the index in kLetras, so the string
// must follow the order of the enumerators, and the value must lie between 0 and 11. Value 0 gives
// T and 11 gives G; 12 would give the closing zero. The lower-case letters of the rows (j, e and
// s) never come from here.
char LetraDe(Contexto contexto) {
  constexpr char kLetras[] = "TARDJESCMOPG";
  return kLetras[static_cast<int>(contexto)];
}

// Decodes without checking, so the text must be well-formed UTF-8, as the pages in the table are.
// The lead byte sets the length, its low bits start the code point, and each byte after it adds
// six more. In hexadecimal, é is C3 A9: C3 & 1F is 3, and 3 << 6 | 29 is E9. The three bytes E2 80
// B9 grow from 2 to 80 and then to 2039.
std::u32string Puntos(std::string_view utf8) {
  std::u32string puntos;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const std::size_t largo = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The shift leaves masks of 0x1F, 0x0F and 0x07 for two, three and four bytes: the bits that a
    // lead of that length has for the code point.
    char32_t punto = largo == 1 ? c : c & (0x3F >> (largo - 1));
    // The second condition stops a sequence cut by the end of the text from being read past it.
    // Such a sequence gives one point from the bytes there are, and adding largo to i then ends
    // the outer loop.
    for (std::size_t k = 1; k < largo && i + k < utf8.size(); ++k) {
      punto = punto << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    puntos += punto;
    i += largo;
  }
  return puntos;
}

const std::vector<CasoTokenizador>& CasosTokenizador() {
  // Each row has a name, a page and its letters in order of appearance. A letter is lower-case
  // where an odd run of backslashes stands right before the character: guion_tras_barras has runs
  // of one, two and three, then a backslash followed by a space, hence jJjJ. For a script, type
  // decides before language, the first of two types counts, and one such as text/template gives C.
  // Inside svg or math a style element is plain text (T), but it is E again at an integration
  // point or after an element that breaks out.
  static const std::vector<CasoTokenizador> casos = {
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
      {"guion_json_con_parametro", "<script type='application/json; charset=utf-8'>é</script>",
       "J"},
      {"guion_tipos", "<script type=module>é</script><script type=\" text/JavaScript \">é</script>",
       "JJ"},
      {"guion_tipos_json",
       "<script type=importmap>é</script><script type=speculationrules>é</script>", "JJ"},
      {"guion_tipo_vacio", "<script type>é</script><script type=\"\">é</script>", "JJ"},
      {"guion_lenguaje",
       "<script language=JavaScript1.2>é</script><script language=\"\">é</script>", "JJ"},
      {"guion_plantilla", "<script type=\"text/template\">é<p>é</p></script>é", "CCT"},
      {"guion_otros_tipos",
       "<script type=text/html>é</script><script language=vbscript>é</script>"
       "<script type=\"text/javascript; charset=utf-8\">é</script>",
       "CCC"},
      {"guion_tipo_antes_que_lenguaje",
       "<script language=javascript type=text/x-template>é</script>", "C"},
      {"guion_tipo_repetido", "<script type=text/javascript type=text/template>é</script>", "J"},
      {"guion_tipo_no_ascii", "<script type=\"text/é\">é</script>", "AC"},
      {"guion_tipo_largo",
       "<script type=\"    text/javascript                                                  \">é"
       "</script><script type='application/ld+json; charset=utf-8; a=b; c=d; e=f; g=h; i=j'>é"
       "</script><script type=\" \">é</script><script type=\"module;x\">é</script>",
       "JJCC"},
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
      {"svg_roto_por_font", "<svg><font color=red><style>é</style><svg><font><style>é</style>",
       "ET"},
      {"math_integracion",
       "<math><mi><style>é</style></mi><style>é</style><annotation-xml encoding=\"Text/HTML\">"
       "<style>é</style></annotation-xml><annotation-xml><style>é</style>",
       "ETET"},
  };
  // The rows are built once, on the first call, and the reference stays valid until exit, so
  // callers may keep pointers into the table.
  return casos;
}

}  // namespace tildora::prueba
