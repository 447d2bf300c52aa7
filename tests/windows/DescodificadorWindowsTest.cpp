// The code points of the multi-byte encodings from Windows' code pages, and what the system
// lacks: Wine has no gb18030 (54936), whose two-byte characters GBK's 936 then reads, and code
// page 950 has no HKSCS. A character the system cannot read stays as it is.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "DescodificadorSistema.h"

namespace tildora {
namespace {

std::optional<char32_t> Codigo(Codificacion codificacion, std::string_view bytes) {
  const auto descodificador = DescodificadorDelSistema(codificacion);
  char32_t codigo;
  if (!descodificador || !descodificador->Decodificar(bytes, 1, &codigo)) return std::nullopt;
  return codigo;
}

TEST(DescodificadorWindows, CadaCodificacion) {
  struct Caso {
    Codificacion codificacion;
    std::string bytes;
    char32_t codigo;
  };
  const Caso casos[] = {
      {Codificacion::Gbk, "\xD6\xD0", 0x4E2D},       {Codificacion::Gb18030, "\xD6\xD0", 0x4E2D},
      {Codificacion::Big5, "\xA4\xA4", 0x4E2D},      {Codificacion::EucJp, "\xC6\xFC", 0x65E5},
      {Codificacion::Iso2022Jp, "\xC6\xFC", 0x65E5}, {Codificacion::ShiftJis, "\x93\xFA", 0x65E5},
      {Codificacion::EucKr, "\xC7\xD1", 0xD55C},
  };
  for (const Caso& caso : casos) {
    EXPECT_EQ(Codigo(caso.codificacion, caso.bytes), caso.codigo) << caso.bytes;
  }
  // Several characters in one call, as the converter asks.
  const auto descodificador = DescodificadorDelSistema(Codificacion::ShiftJis);
  ASSERT_TRUE(descodificador);
  char32_t codigos[3];
  ASSERT_TRUE(descodificador->Decodificar("\x93\xFA\x96\x7B\xB1", 3, codigos));
  EXPECT_EQ(std::u32string(codigos, 3), U"\u65E5\u672C\uFF71");
  EXPECT_FALSE(descodificador->Decodificar("\x93\xFA\x96\x7B", 3, codigos)) << "one too few";
}

TEST(DescodificadorWindows, LoQueElSistemaNoTiene) {
  // A four-byte character of gb18030, U+0080: read where the system has code page 54936.
  const std::optional<char32_t> cuatro = Codigo(Codificacion::Gb18030, "\x81\x30\x81\x30");
  if (IsValidCodePage(54936)) {
    EXPECT_EQ(cuatro, char32_t{0x80});
  } else {
    EXPECT_EQ(cuatro, std::nullopt);
  }
  // U+31C0, a stroke of HKSCS, which code page 950 lacks.
  EXPECT_EQ(Codigo(Codificacion::Big5, "\x88\x40"), std::nullopt);
}

}  // namespace
}  // namespace tildora
