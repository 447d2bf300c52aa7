#include "CasosConversion.h"

#include "Apoyo.h"
#include "TablaEntidades.h"

namespace tildora::prueba {
namespace {

std::string TodaLaTabla() {
  std::string texto;
  for (const Entidad& e : TablaEntidades) texto += static_cast<char>(e.caracter);
  return texto;
}

std::string TodasLasReferencias() {
  std::string texto;
  for (const Entidad& e : TablaEntidades) texto += e.referencia;
  return texto;
}

}  // namespace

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
  };
  return casos;
}

}  // namespace tildora::prueba
