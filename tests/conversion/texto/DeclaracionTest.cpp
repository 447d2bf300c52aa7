// The encoding a page declares, found as the HTML standard's prescan finds it.
#include "Declaracion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tildora {
namespace {

// The prescan of the HTML standard: what counts as a declaration and what does not.
TEST(Declaracion, ComoElPrescan) {
  // One row: the start of a page and the encoding its declaration must give.
  struct Caso {
    // A C string ends at its first zero byte, so the UTF-16 rows hand over just their mark and
    // whatever stands before that zero: FF FE 3C in one, FE FF in the other.
    const char* cabecera;
    std::optional<Codificacion> codificacion;  // nothing: no declaration
  };
  // The first label that names a known encoding wins, so "klingon" is passed over and a repeated
  // charset attribute is ignored. Labels are aliases, not names: latin1 and ascii both mean
  // windows-1252. A meta tag that can be read byte by byte can't be in UTF-16, so utf-16be there
  // gives UTF-8. An XML declaration counts just at the very first byte, which is why one leading
  // space loses it.
  const Caso casos[] = {
      {"<meta charset=koi8-r>", Codificacion::Koi8r},
      {"<META CHARSET=' KOI8-R '>", Codificacion::Koi8r},
      {"<meta/charset=koi8-r>", Codificacion::Koi8r},
      {R"(<meta http-equiv="Content-Type" content="text/html; charset=euc-jp">)",
       Codificacion::EucJp},
      {"<meta content='text/html;charset = \"big5\"' http-equiv=content-type>", Codificacion::Big5},
      {"<meta content=\"text/html; charset=euc-jp\">", std::nullopt},  // no pragma
      {"<meta http-equiv=refresh content=\"0; charset=koi8-r\">", std::nullopt},
      {"<meta charset=klingon><meta charset=koi8-r>", Codificacion::Koi8r},
      {"<!-- <meta charset=koi8-r> --><meta charset=big5>", Codificacion::Big5},
      {"<!--><meta charset=koi8-r>", Codificacion::Koi8r},
      {"<p title='<meta charset=koi8-r>'><meta charset=big5>", Codificacion::Big5},
      {"<?php <meta charset=koi8-r> ?>", std::nullopt},  // skipped to its first ">"
      {"<metacharset=koi8-r>", std::nullopt},
      {"<meta charset=koi8-r charset=big5>", Codificacion::Koi8r},
      {"<meta charset=latin1>", Codificacion::Windows1252},
      {"<meta charset=ascii>", Codificacion::Windows1252},
      {"<meta charset=utf-16be>", Codificacion::Utf8},
      {"<meta charset=sjis>", Codificacion::ShiftJis},
      {"<meta charset=windows-949>", Codificacion::EucKr},
      {"<meta charset=iso-8859-11>", Codificacion::Windows874},
      {"<meta charset=koi8-r", std::nullopt},  // cut short
      {"\xFF\xFE<\0m\0", Codificacion::Utf16le},
      {"\xFE\xFF\0<", Codificacion::Utf16be},
      {"<?xml version='1.0' encoding=\"EUC-KR\"?>", Codificacion::EucKr},
      {" <?xml version='1.0' encoding=\"EUC-KR\"?>", std::nullopt},
      {"<?xml version='1.0'?><meta charset=big5>", Codificacion::Big5},
  };
  for (const Caso& caso : casos) {
    const Declaracion d = BuscarDeclaracion(caso.cabecera);
    // A row without an encoding has nothing to dereference below, so its check ends here.
    if (!caso.codificacion) {
      EXPECT_EQ(d.origen, Declaracion::Origen::Ninguna) << caso.cabecera;
      continue;
    }
    // The kind of label is checked apart from the encoding, so a right encoding under a label not
    // marked as known still shows.
    EXPECT_EQ(d.etiqueta.tipo, Significado::Tipo::Conocida) << caso.cabecera;
    EXPECT_EQ(d.etiqueta.codificacion, *caso.codificacion) << caso.cabecera;
  }
  // Only the first 1024 bytes count.
  EXPECT_EQ(BuscarDeclaracion(std::string(1010, ' ') + "<meta charset=koi8-r>").origen,
            Declaracion::Origen::Ninguna);
}

}  // namespace
}  // namespace tildora
