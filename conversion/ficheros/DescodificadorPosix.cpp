/*
 * Turns runs of multibyte characters into code points through iconv. The factory picks a converter
 * by name and yields null when there is no name or the system lacks it; otherwise the object
 * returned owns the descriptor and closes it.
 */
#include <iconv.h>

#include "DescodificadorSistema.h"

namespace tildora {
namespace {

// glibc's names. ISO-2022-JP's pairs reach the converter as EUC-JP's, and GBK is read as
// gb18030, as browsers read it.
const char* NombreIconv(Codificacion codificacion) {
  switch (codificacion) {
    case Codificacion::Gbk:
    case Codificacion::Gb18030:
      return "GB18030";
    case Codificacion::Big5:
      return "BIG5-HKSCS";
    case Codificacion::EucJp:
    case Codificacion::Iso2022Jp:
      return "EUC-JP";
    case Codificacion::ShiftJis:
      return "CP932";
    case Codificacion::EucKr:
      return "CP949";
    default:
      return nullptr;
  }
}

class DescodificadorIconv final : public Descodificador {
 public:
  explicit DescodificadorIconv(iconv_t cd) : cd_(cd) {}
  ~DescodificadorIconv() override { iconv_close(cd_); }
  DescodificadorIconv(const DescodificadorIconv&) = delete;
  DescodificadorIconv& operator=(const DescodificadorIconv&) = delete;

  // The caller gives the exact number of characters expected; on failure codigos may be partly
  // overwritten.
  bool Decodificar(std::string_view bytes, std::size_t caracteres, char32_t* codigos) override {
    // Puts the descriptor back in its initial state, so that a failed call leaves nothing behind
    // for the next.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* entrada = const_cast<char*>(bytes.data());
    std::size_t quedan = bytes.size();
    // UTF-32LE into the code points' own memory, then put in the host's order.
    char* salida = reinterpret_cast<char*>(codigos);
    std::size_t sitio = caracteres * sizeof(char32_t);
    // Too many characters run out of room and fail; too few leave sitio above zero.
    if (iconv(cd_, &entrada, &quedan, &salida, &sitio) == static_cast<std::size_t>(-1) ||
        quedan != 0 || sitio != 0) {
      return false;
    }
    for (std::size_t k = 0; k < caracteres; ++k) {
      const auto* b = reinterpret_cast<const unsigned char*>(codigos + k);
      // Bytes 42 30 00 00 give 0x3042 on any host.
      codigos[k] =
          char32_t{b[0]} | char32_t{b[1]} << 8 | char32_t{b[2]} << 16 | char32_t{b[3]} << 24;
    }
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::unique_ptr<Descodificador> DescodificadorDelSistema(Codificacion codificacion) {
  const char* nombre = NombreIconv(codificacion);
  if (!nombre) return nullptr;
  // With the byte order named, iconv writes no byte order mark, which would take a character's
  // place.
  const iconv_t cd = iconv_open("UTF-32LE", nombre);
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::make_unique<DescodificadorIconv>(cd);
}

}  // namespace tildora
