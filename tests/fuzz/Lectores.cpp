/*
 * Splits a text into elements, one for each character, run of rejected bytes or escape, each with
 * its raw bytes and, for a character, its code point. Leer runs a fresh Lector from the first byte
 * to the last, and the encoding's family picks the method that takes the next element. The byte
 * ranges and the arithmetic mappings are worked out here, while pairs and longer sequences that
 * need a table go to the system's decoder. Visto flattens the same elements into code points.
 */
#include "Lectores.h"

#include <map>
#include <memory>

#include "DescodificadorSistema.h"

namespace tildora::modelo {
namespace {

using Tipo = Elemento::Tipo;

bool Entre(unsigned char c, unsigned char desde, unsigned char hasta) {
  return c >= desde && c <= hasta;
}

// The system's code point of one whole character, or nothing.
std::optional<char32_t> DelSistema(Codificacion codificacion, std::string_view bytes) {
  // A decoder is opened at the first use of its encoding and kept for later calls. The map changes
  // without a lock, so calls must not overlap. Where none can be opened the result is empty, and
  // the next call tries again.
  static std::map<Codificacion, std::unique_ptr<Descodificador>> abiertos;
  auto& descodificador = abiertos[codificacion];
  if (!descodificador) descodificador = DescodificadorDelSistema(codificacion);
  char32_t codigo;
  if (!descodificador || !descodificador->Decodificar(bytes, 1, &codigo)) return std::nullopt;
  return codigo;
}

class Lector {
 public:
  Lector(std::string_view texto, Codificacion codificacion)
      : texto_(texto), codificacion_(codificacion) {}

  std::vector<Elemento> Todo() {
    while (i_ < texto_.size()) {
      switch (FamiliaDe(codificacion_)) {
        case Familia::Utf16:
          Utf16();
          break;
        case Familia::Iso2022Jp:
          Iso2022Jp();
          break;
        case Familia::Multibyte:
          Multibyte();
          break;
        default:
          UnByte();
      }
    }
    return std::move(elementos_);
  }

 private:
  // i_ never passes the end, so the subtraction cannot wrap.
  bool Hay(std::size_t n) const { return texto_.size() - i_ >= n; }
  // Unchecked: Hay(k + 1) must hold before byte k is read.
  unsigned char B(std::size_t k = 0) const { return static_cast<unsigned char>(texto_[i_ + k]); }
  void Poner(Tipo tipo, std::size_t n, std::optional<char32_t> codigo = std::nullopt) {
    elementos_.push_back({tipo, std::string(texto_.substr(i_, n)), codigo});
    i_ += n;
  }
  void Caracter(std::size_t n, std::optional<char32_t> codigo) { Poner(Tipo::Caracter, n, codigo); }
  void Error(std::size_t n) { Poner(Tipo::Error, n); }
  // The rest of the text, a character cut short.
  void Cortado() { Error(texto_.size() - i_); }
  // A lead and the byte after it that make no character: an ASCII byte is read again.
  void SinPareja() { Error(B(1) < 0x80 ? 1 : 2); }
  // A character whose code point the system gives; as the standard, an error where it has none.
  void DelSistema(std::size_t n) {
    // Without the qualifier the name would find this member instead of the free function above.
    if (const auto codigo = modelo::DelSistema(codificacion_, texto_.substr(i_, n))) {
      Caracter(n, codigo);
    } else if (n == 2) {
      SinPareja();
    } else {
      Error(n);
    }
  }

  void UnByte() {
    if (const auto codigo = CaracterUnByte(codificacion_, B())) {
      Caracter(1, codigo);
    } else {
      Error(1);
    }
  }

  void Multibyte() {
    const unsigned char b = B();
    if (b < 0x80) return Caracter(1, b);
    switch (codificacion_) {
      case Codificacion::Gbk:
      case Codificacion::Gb18030:
        if (b == 0x80) return Caracter(1, 0x20AC);
        if (!Entre(b, 0x81, 0xFE)) return Error(1);
        if (!Hay(2)) return Cortado();
        if (Entre(B(1), 0x30, 0x39)) {
          if (!Hay(3)) return Cortado();
          // Only the lead is rejected, so in 0x81 0x30 0x41 the last two bytes are read again, as
          // "0" and "A".
          if (!Entre(B(2), 0x81, 0xFE)) return Error(1);
          if (!Hay(4)) return Cortado();
          if (!Entre(B(3), 0x30, 0x39)) return Error(1);
          return DelSistema(4);
        }
        if (Entre(B(1), 0x40, 0x7E) || Entre(B(1), 0x80, 0xFE)) return DelSistema(2);
        return SinPareja();
      case Codificacion::Big5:
        if (!Entre(b, 0x81, 0xFE)) return Error(1);
        if (!Hay(2)) return Cortado();
        if (Entre(B(1), 0x40, 0x7E) || Entre(B(1), 0xA1, 0xFE)) return DelSistema(2);
        return SinPareja();
      case Codificacion::EucJp:
        if (b != 0x8E && b != 0x8F && !Entre(b, 0xA1, 0xFE)) return Error(1);
        if (!Hay(2)) return Cortado();
        // 0xA1..0xDF run in step with U+FF61..U+FF9F, so no table is needed.
        if (b == 0x8E && Entre(B(1), 0xA1, 0xDF)) return Caracter(2, 0xFF61 - 0xA1 + B(1));
        if (b == 0x8F && Entre(B(1), 0xA1, 0xFE)) {
          if (!Hay(3)) return Cortado();
          if (Entre(B(2), 0xA1, 0xFE)) return DelSistema(3);
          // An ASCII third byte is left for the next step, so that a "<" there still counts as a
          // character.
          return Error(B(2) < 0x80 ? 2 : 3);
        }
        if (Entre(b, 0xA1, 0xFE) && Entre(B(1), 0xA1, 0xFE)) return DelSistema(2);
        return SinPareja();
      case Codificacion::ShiftJis: {
        if (b == 0x80) return Caracter(1, 0x80);
        if (Entre(b, 0xA1, 0xDF)) return Caracter(1, 0xFF61 - 0xA1 + b);
        if (!Entre(b, 0x81, 0x9F) && !Entre(b, 0xE0, 0xFC)) return Error(1);
        if (!Hay(2)) return Cortado();
        const unsigned char t = B(1);
        if (!Entre(t, 0x40, 0x7E) && !Entre(t, 0x80, 0xFC)) return SinPareja();
        // Each lead has 188 trails, 0x40..0xFC without 0x7F, hence the two trail offsets. Lead
        // 0xF0 with trail 0x40 gives 47 * 188 = 8836 and so U+E000; 0xF9 with 0xFC gives 10715 and
        // so U+E757. That private range is computed, not asked of the system.
        const int puntero = (b - (b < 0xA0 ? 0x81 : 0xC1)) * 188 + t - (t < 0x7F ? 0x40 : 0x41);
        if (puntero >= 8836 && puntero <= 10715) return Caracter(2, 0xE000 - 8836 + puntero);
        return DelSistema(2);
      }
      default:  // EUC-KR
        if (!Entre(b, 0x81, 0xFE)) return Error(1);
        if (!Hay(2)) return Cortado();
        if (Entre(B(1), 0x41, 0xFE)) return DelSistema(2);
        return SinPareja();
    }
  }

  void Utf16() {
    const bool le = codificacion_ == Codificacion::Utf16le;
    const auto unidad = [&](std::size_t k) -> char32_t {
      return le ? char32_t{B(k)} | char32_t{B(k + 1)} << 8 : char32_t{B(k)} << 8 | B(k + 1);
    };
    if (!Hay(2)) return Cortado();
    const char32_t u = unidad(0);
    if (u < 0xD800 || u > 0xDFFF) return Caracter(2, u);
    if (u >= 0xDC00) return Error(2);
    if (!Hay(4)) return Cortado();
    const char32_t v = unidad(2);
    // Only the lead surrogate is rejected; the unit after it is read again and may be a character
    // by itself.
    if (v < 0xDC00 || v > 0xDFFF) return Error(2);
    // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
    Caracter(4, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
  }

  // The states after each escape, and whether the last thing read was an escape (the standard's
  // output flag): another one right after it is an error.
  enum class Estado { Ascii, Roman, Katakana, Jis0208 } estado_ = Estado::Ascii;
  bool trasEscape_ = false;

  void Iso2022Jp() {
    const unsigned char b = B();
    if (b == 0x1B) {
      std::optional<Estado> nuevo;
      if (Hay(3) && B(1) == '(' && B(2) == 'B') nuevo = Estado::Ascii;
      if (Hay(3) && B(1) == '(' && B(2) == 'J') nuevo = Estado::Roman;
      if (Hay(3) && B(1) == '(' && B(2) == 'I') nuevo = Estado::Katakana;
      if (Hay(3) && B(1) == '$' && (B(2) == '@' || B(2) == 'B')) nuevo = Estado::Jis0208;
      if (!nuevo) {
        trasEscape_ = false;
        return Error(1);  // the bytes after it are read again
      }
      // This element takes no bytes and only marks the place; Visto shows it as U+FFFD.
      if (trasEscape_) Error(0);
      estado_ = *nuevo;
      trasEscape_ = true;
      return Poner(Tipo::Escape, 3);
    }
    trasEscape_ = false;
    switch (estado_) {
      case Estado::Ascii:
      case Estado::Roman:
        if (b >= 0x80 || b == 0x0E || b == 0x0F) return Error(1);
        if (estado_ == Estado::Roman && b == 0x5C) return Caracter(1, 0xA5);
        if (estado_ == Estado::Roman && b == 0x7E) return Caracter(1, 0x203E);
        return Caracter(1, b);
      case Estado::Katakana:
        if (!Entre(b, 0x21, 0x5F)) return Error(1);
        return Caracter(1, 0xFF61 - 0x21 + b);
      case Estado::Jis0208:
        if (!Entre(b, 0x21, 0x7E)) return Error(1);
        // A 0x1B in second place stays unread, so that it can still open an escape.
        if (!Hay(2) || B(1) == 0x1B) return Error(1);
        if (!Entre(B(1), 0x21, 0x7E)) return Error(2);
        // The pair is EUC-JP's with the high bits set.
        const char euc[] = {static_cast<char>(b | 0x80), static_cast<char>(B(1) | 0x80)};
        // The pair 0x24 0x22, for example, is asked for as 0xA4 0xA2, which is U+3042.
        if (const auto codigo = modelo::DelSistema(Codificacion::EucJp, {euc, 2})) {
          return Caracter(2, codigo);
        }
        return Error(2);
    }
  }

  std::string_view texto_;
  Codificacion codificacion_;
  std::size_t i_ = 0;
  std::vector<Elemento> elementos_;
};

}  // namespace

std::vector<Elemento> Leer(std::string_view texto, Codificacion codificacion) {
  return Lector(texto, codificacion).Todo();
}

std::u32string Visto(std::string_view texto, Codificacion codificacion) {
  std::u32string visto;
  for (const Elemento& e : Leer(texto, codificacion)) {
    if (e.tipo == Tipo::Escape) continue;
    visto += e.tipo == Tipo::Caracter && e.codigo ? *e.codigo : U'\uFFFD';
  }
  return visto;
}

}  // namespace tildora::modelo
