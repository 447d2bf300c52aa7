#include <windows.h>

#include <vector>

#include "DescodificadorSistema.h"

namespace tildora {
namespace {

// Windows' code pages. ISO-2022-JP's pairs reach the converter as EUC-JP's, and GBK is read as
// gb18030, as browsers read it.
UINT PaginaDeCodigos(Codificacion codificacion) {
  switch (codificacion) {
    case Codificacion::Gbk:
    case Codificacion::Gb18030:
      return 54936;
    case Codificacion::Big5:
      return 950;
    case Codificacion::EucJp:
    case Codificacion::Iso2022Jp:
      return 20932;
    case Codificacion::ShiftJis:
      return 932;
    case Codificacion::EucKr:
      return 949;
    default:
      return 0;
  }
}

class DescodificadorWindows final : public Descodificador {
 public:
  explicit DescodificadorWindows(UINT pagina) : pagina_(pagina) {}

  bool Decodificar(std::string_view bytes, std::size_t caracteres, char32_t* codigos) override {
    unidades_.resize(2 * caracteres + 2);
    const int n = MultiByteToWideChar(pagina_, MB_ERR_INVALID_CHARS, bytes.data(),
                                      static_cast<int>(bytes.size()), unidades_.data(),
                                      static_cast<int>(unidades_.size()));
    const std::size_t escritas = n > 0 ? static_cast<std::size_t>(n) : 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < escritas; ++i, ++k) {
      char32_t u = unidades_[i];
      if (u >= 0xD800 && u < 0xDC00 && i + 1 < escritas && unidades_[i + 1] >= 0xDC00 &&
          unidades_[i + 1] < 0xE000) {
        u = 0x10000 + ((u - 0xD800) << 10) + (unidades_[++i] - 0xDC00);
      }
      if (k == caracteres) return false;
      // Code page 950 lacks HKSCS, and gives its characters code points of the private use
      // area: they are not read.
      if (pagina_ == 950 && u >= 0xE000 && u <= 0xF8FF) return false;
      codigos[k] = u;
    }
    return n > 0 && k == caracteres;
  }

 private:
  UINT pagina_;
  std::vector<wchar_t> unidades_;
};

}  // namespace

std::unique_ptr<Descodificador> DescodificadorDelSistema(Codificacion codificacion) {
  UINT pagina = PaginaDeCodigos(codificacion);
  // Without gb18030 (Wine has none), GBK reads the two-byte characters; the four-byte ones then
  // stay as they are.
  if (pagina == 54936 && !IsValidCodePage(pagina)) pagina = 936;
  if (pagina == 0 || !IsValidCodePage(pagina)) return nullptr;
  return std::make_unique<DescodificadorWindows>(pagina);
}

}  // namespace tildora
