// The converter for the encodings it reads a character at a time: the multi-byte ones of China,
// Japan and Korea (for their letters or the whole page), ISO-2022-JP and UTF-16. Each character
// is its original bytes and, where known, its code point; tags, line ends and letters are found
// among characters, never among the bytes inside one.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <type_traits>

#include "Conversor.h"
#include "ConversorCaracteres.h"
#include "Referencias.h"
#include "TablaCodificaciones.h"
#include "TablaEntidades.h"

namespace tildora {
namespace {

constexpr char32_t kSinCodigo = std::numeric_limits<char32_t>::max();
constexpr unsigned char kEsc = 0x1B;
constexpr int kNivelMinimo = std::numeric_limits<std::int16_t>::min();
constexpr int kNivelMaximo = std::numeric_limits<std::int16_t>::max();

struct Leido {
  enum class Tipo : std::uint8_t { Caracter, Invalido, Escape, Cortado } tipo;
  std::uint8_t largo;       // bytes taken
  char32_t codigo;          // kSinCodigo where the system must say
  Iso estado = Iso::Ascii;  // ISO-2022-JP: the state it was read in, or that an escape sets
};

bool En(unsigned char c, unsigned char desde, unsigned char hasta) {
  return c >= desde && c <= hasta;
}

// A lead byte and the byte after it: the pair, an error of both (a byte from 0x80 that cannot
// follow) or of the lead alone (an ASCII byte, read again on its own), as the Encoding
// Standard's decoders read them.
Leido Par(bool sigue, unsigned char siguiente) {
  if (sigue) return {Leido::Tipo::Caracter, 2, kSinCodigo};
  return {Leido::Tipo::Invalido, static_cast<std::uint8_t>(siguiente >= 0x80 ? 2 : 1), 0};
}

// Inlined where the encoding is a constant, for the runs of Corrida.
__attribute__((always_inline)) inline Leido LeerMultibyte(Codificacion codificacion,
                                                          const unsigned char* p,
                                                          const unsigned char* fin) {
  const unsigned char b = *p;
  const auto hay = [&](std::size_t n) { return fin - p >= static_cast<std::ptrdiff_t>(n); };
  constexpr Leido kCortado{Leido::Tipo::Cortado, 0, 0};
  constexpr Leido kInvalido{Leido::Tipo::Invalido, 1, 0};
  if (b < 0x80) return {Leido::Tipo::Caracter, 1, b};
  switch (codificacion) {
    case Codificacion::Gbk:
    case Codificacion::Gb18030:
      if (b == 0x80) return {Leido::Tipo::Caracter, 1, 0x20AC};
      if (b == 0xFF) return kInvalido;
      if (!hay(2)) return kCortado;
      if (En(p[1], 0x30, 0x39)) {
        if (!hay(3)) return kCortado;
        if (!En(p[2], 0x81, 0xFE)) return kInvalido;
        if (!hay(4)) return kCortado;
        if (!En(p[3], 0x30, 0x39)) return kInvalido;
        return {Leido::Tipo::Caracter, 4, kSinCodigo};
      }
      return Par(En(p[1], 0x40, 0x7E) || En(p[1], 0x80, 0xFE), p[1]);
    case Codificacion::Big5:
      if (!En(b, 0x81, 0xFE)) return kInvalido;
      if (!hay(2)) return kCortado;
      return Par(En(p[1], 0x40, 0x7E) || En(p[1], 0xA1, 0xFE), p[1]);
    case Codificacion::EucJp:
      if (b != 0x8E && b != 0x8F && !En(b, 0xA1, 0xFE)) return kInvalido;
      if (!hay(2)) return kCortado;
      if (b == 0x8E) {
        if (En(p[1], 0xA1, 0xDF)) return {Leido::Tipo::Caracter, 2, 0xFF61 - 0xA1 + char32_t{p[1]}};
        return Par(false, p[1]);
      }
      if (b == 0x8F) {
        if (!En(p[1], 0xA1, 0xFE)) return Par(false, p[1]);
        if (!hay(3)) return kCortado;
        if (En(p[2], 0xA1, 0xFE)) return {Leido::Tipo::Caracter, 3, kSinCodigo};
        return {Leido::Tipo::Invalido, static_cast<std::uint8_t>(p[2] >= 0x80 ? 3 : 2), 0};
      }
      return Par(En(p[1], 0xA1, 0xFE), p[1]);
    case Codificacion::ShiftJis:
      if (b == 0x80) return {Leido::Tipo::Caracter, 1, 0x80};
      if (En(b, 0xA1, 0xDF)) return {Leido::Tipo::Caracter, 1, 0xFF61 - 0xA1 + char32_t{b}};
      if (!En(b, 0x81, 0x9F) && !En(b, 0xE0, 0xFC)) return kInvalido;
      if (!hay(2)) return kCortado;
      return Par(En(p[1], 0x40, 0x7E) || En(p[1], 0x80, 0xFC), p[1]);
    default:  // EUC-KR
      if (!En(b, 0x81, 0xFE)) return kInvalido;
      if (!hay(2)) return kCortado;
      return Par(En(p[1], 0x41, 0xFE), p[1]);
  }
}

Leido LeerUtf16(bool le, const unsigned char* p, const unsigned char* fin) {
  const auto unidad = [le](const unsigned char* u) -> char32_t {
    return le ? char32_t{u[0]} | char32_t{u[1]} << 8 : char32_t{u[0]} << 8 | u[1];
  };
  if (fin - p < 2) return {Leido::Tipo::Cortado, 0, 0};
  const char32_t u = unidad(p);
  if (u < 0xD800 || u > 0xDFFF) return {Leido::Tipo::Caracter, 2, u};
  if (u >= 0xDC00) return {Leido::Tipo::Invalido, 2, 0};
  if (fin - p < 4) return {Leido::Tipo::Cortado, 0, 0};
  const char32_t v = unidad(p + 2);
  if (v < 0xDC00 || v > 0xDFFF) return {Leido::Tipo::Invalido, 2, 0};
  return {Leido::Tipo::Caracter, 4, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00)};
}

Leido LeerIso2022Jp(Iso estado, const unsigned char* p, const unsigned char* fin) {
  const unsigned char b = *p;
  if (b == kEsc) {
    if (fin - p < 2) return {Leido::Tipo::Cortado, 0, 0};
    if (p[1] == '(' || p[1] == '$') {
      if (fin - p < 3) return {Leido::Tipo::Cortado, 0, 0};
      const unsigned char c = p[2];
      if (p[1] == '(' && (c == 'B' || c == 'J' || c == 'I')) {
        return {Leido::Tipo::Escape, 3, 0,
                c == 'B'   ? Iso::Ascii
                : c == 'J' ? Iso::Roman
                           : Iso::Katakana};
      }
      if (p[1] == '$' && (c == '@' || c == 'B')) return {Leido::Tipo::Escape, 3, 0, Iso::Jis0208};
    }
    return {Leido::Tipo::Invalido, 1, 0, estado};
  }
  switch (estado) {
    case Iso::Ascii:
    case Iso::Roman:
      if (b >= 0x80 || b == 0x0E || b == 0x0F) return {Leido::Tipo::Invalido, 1, 0, estado};
      if (estado == Iso::Roman && b == 0x5C) return {Leido::Tipo::Caracter, 1, 0xA5, estado};
      if (estado == Iso::Roman && b == 0x7E) return {Leido::Tipo::Caracter, 1, 0x203E, estado};
      return {Leido::Tipo::Caracter, 1, b, estado};
    case Iso::Katakana:
      if (!En(b, 0x21, 0x5F)) return {Leido::Tipo::Invalido, 1, 0, estado};
      return {Leido::Tipo::Caracter, 1, 0xFF61 - 0x21 + char32_t{b}, estado};
    case Iso::Jis0208:
      if (!En(b, 0x21, 0x7E)) return {Leido::Tipo::Invalido, 1, 0, estado};
      if (fin - p < 2) return {Leido::Tipo::Cortado, 0, 0};
      if (En(p[1], 0x21, 0x7E)) return {Leido::Tipo::Caracter, 2, kSinCodigo, estado};
      return {Leido::Tipo::Invalido, static_cast<std::uint8_t>(p[1] == kEsc ? 1 : 2), 0, estado};
  }
  return {Leido::Tipo::Invalido, 1, 0, estado};
}

// Bytes of a character, up to four, in one word.
std::uint32_t Empaquetar(const unsigned char* bytes, std::size_t largo) {
  std::uint32_t w = 0;
  for (std::size_t k = 0; k < largo; ++k) w = w << 8 | bytes[k];
  return w;
}

// The letter a character of a multi-byte encoding is, by its bytes, or kSinCodigo.
char32_t Letra(const Conversor::EstadoCaracteres& c, const unsigned char* bytes,
               std::size_t largo) {
  if (!c.lideres[bytes[0]]) return kSinCodigo;
  const std::uint32_t w = Empaquetar(bytes, largo);
  for (std::size_t k = 0; k < c.cuantasLetras; ++k) {
    if (c.letras[k].bytes == w && c.letras[k].largo == largo) return c.letras[k].codigo;
  }
  return kSinCodigo;
}

// The letter a character of UTF-16 is, or kSinCodigo.
char32_t LetraUtf16(char32_t codigo) {
  return BuscarEntidad(codigo).empty() ? kSinCodigo : codigo;
}

// No encoding has more letters than the converter's state holds.
constexpr bool CabenLasLetras() {
  for (const LetraMultibyte& m : kLetrasMultibyte) {
    std::size_t n = 0;
    for (const LetraMultibyte& otra : kLetrasMultibyte) n += otra.codificacion == m.codificacion;
    if (n > Conversor::EstadoCaracteres::kMaximoLetras) return false;
  }
  return true;
}
static_assert(CabenLasLetras(), "room for every letter of an encoding");

constexpr const char* kEscapes[] = {"\x1B(B", "\x1B(J", "\x1B(I", "\x1B$B"};

}  // namespace

void Conversor::SoltarCortado() {
  if (!caracteres_) return;
  EstadoCaracteres& c = *caracteres_;
  // ISO-2022-JP: an escape that the page ends in is an error, and the byte after it is read
  // again, as a character or as a lead cut in its turn.
  if (familia_ == Familia::Iso2022Jp && c.n == 2) {
    const unsigned char despues = c.pendiente[1];
    c.n = 1;
    SoltarCortado();
    ProcesarCaracteres(&despues, &despues + 1);
  }
  // UTF-16 keeps a byte that makes no unit for SoltarImpar.
  const std::size_t n = familia_ == Familia::Utf16 ? c.n & ~std::size_t{1} : c.n;
  if (n > 0) {
    EmitirEn(c.pendiente, n, c.estado);
    std::memmove(c.pendiente, c.pendiente + n, c.n - n);
    c.n = static_cast<std::uint8_t>(c.n - n);
    lineaAbierta_ = true;  // its bytes are the line's
  }
  if (c.escapes > 1) CambiarSalida(c.salida);  // the errors of the escapes that end the page
}

void Conversor::SoltarImpar() {
  if (!caracteres_) return;
  Emitir(caracteres_->pendiente, caracteres_->n);
  caracteres_->n = 0;
}

void Conversor::CambiarSalida(Iso estado, bool separar) {
  EstadoCaracteres& c = *caracteres_;
  // A run of escapes with nothing between shows an error for each after the first: as many
  // written as the page has, the last of them the one needed.
  const bool errores = c.escapes > 1;
  for (; c.escapes > 1; --c.escapes) Emitir(kEscapes[0], 3);
  c.escapes = 0;
  if (errores || separar || c.salida != estado) {
    Emitir(kEscapes[static_cast<int>(estado)], 3);
    c.salida = estado;
  }
}

void Conversor::EmitirEn(const unsigned char* bytes, std::size_t n, Iso estado) {
  if (familia_ != Familia::Iso2022Jp) {
    Emitir(bytes, n);
    return;
  }
  EstadoCaracteres& c = *caracteres_;
  using Suelto = EstadoCaracteres::Suelto;
  // The whole page drops the escapes that kept a byte the page left alone (a kanji's lead, an
  // escape's first byte) from the bytes after it, which a decoder would take with it: one is
  // written again between them.
  const bool juntaria =
      n > 0 && (c.suelto == Suelto::Lider    ? estado == Iso::Jis0208 && bytes[0] != kEsc
                : c.suelto == Suelto::Escape ? bytes[0] == '$' || bytes[0] == '('
                                             : false);
  CambiarSalida(estado, juntaria);
  Emitir(bytes, n);
  c.suelto = Suelto::Nada;
  if (alcance_ == Alcance::Todo && n == 1) {
    if (bytes[0] == kEsc) c.suelto = Suelto::Escape;
    if (estado == Iso::Jis0208 && bytes[0] >= 0x21 && bytes[0] <= 0x7E) c.suelto = Suelto::Lider;
  }
}

void Conversor::EmitirAscii(const char* texto, std::size_t n) {
  if (familia_ == Familia::Iso2022Jp) {
    CambiarSalida(caracteres_->salida == Iso::Roman ? Iso::Roman : Iso::Ascii);
  }
  Emitir(texto, n);
}

void Conversor::IniciarCaracteres() {
  caracteres_ = std::make_unique<EstadoCaracteres>();
  EstadoCaracteres& c = *caracteres_;
  for (const LetraMultibyte& m : kLetrasMultibyte) {
    if (m.codificacion != codificacion_) continue;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m.bytes.data());
    c.lideres[bytes[0]] = true;
    c.letras[c.cuantasLetras++] = {Empaquetar(bytes, m.bytes.size()),
                                   static_cast<std::uint8_t>(m.bytes.size()), m.letra};
  }
}

namespace {

// Corrida for one encoding. `parar` holds, for each lead byte, whether it ends the run.
template <Codificacion kCodificacion>
const unsigned char* CorridaEn(const unsigned char* p, const unsigned char* fin,
                               const bool* parar) {
  while (p < fin) {
    const unsigned char b = *p;
    if (b < 0x80) {
      if (b == '<' || b == '>' || b == '\r' || b == '\n' || b == 0) break;
      ++p;
      continue;
    }
    if (parar[b]) break;
    const Leido l = LeerMultibyte(kCodificacion, p, fin);
    if (l.tipo == Leido::Tipo::Cortado) break;
    p += l.largo;
  }
  return p;
}

template <bool kLe>
char32_t Unidad(const unsigned char* u) {
  return kLe ? char32_t{u[0]} | char32_t{u[1]} << 8 : char32_t{u[0]} << 8 | u[1];
}

// A UTF-16 character's length at p: 4 for a pair of surrogates, 2 otherwise (a lone one is an
// error of its own); 0 when the block cuts a pair.
template <bool kLe>
std::size_t LargoUtf16(const unsigned char* p, const unsigned char* fin) {
  const char32_t u = Unidad<kLe>(p);
  if (u < 0xD800 || u >= 0xDC00) return 2;
  if (fin - p < 4) return 0;
  const char32_t v = Unidad<kLe>(p + 2);
  return v >= 0xDC00 && v <= 0xDFFF ? 4 : 2;
}

// CorridaUtf16 for one byte order.
template <bool kLe>
const unsigned char* CorridaUtf16En(const unsigned char* p, const unsigned char* fin, bool fuera) {
  while (fin - p >= 2) {
    const char32_t u = Unidad<kLe>(p);
    if (u < 0x80) {
      if (u == '<' || u == '>' || u == '\r' || u == '\n') break;
      p += 2;
      continue;
    }
    if (fuera && LetraUtf16(u) != kSinCodigo) break;
    const std::size_t largo = LargoUtf16<kLe>(p, fin);
    if (largo == 0) break;
    p += largo;
  }
  return p;
}

}  // namespace

const unsigned char* Conversor::CorridaUtf16(const unsigned char* p,
                                             const unsigned char* fin) const {
  const bool fuera = nivel_ <= 0;
  return codificacion_ == Codificacion::Utf16le ? CorridaUtf16En<true>(p, fin, fuera)
                                                : CorridaUtf16En<false>(p, fin, fuera);
}

// Calls f with the multi-byte encoding as a constant, for loops built for each.
template <typename F>
decltype(auto) SegunMultibyte(Codificacion codificacion, F&& f) {
  using C = Codificacion;
  switch (codificacion) {
    case C::Gbk:
      return f(std::integral_constant<C, C::Gbk>{});
    case C::Gb18030:
      return f(std::integral_constant<C, C::Gb18030>{});
    case C::Big5:
      return f(std::integral_constant<C, C::Big5>{});
    case C::EucJp:
      return f(std::integral_constant<C, C::EucJp>{});
    case C::ShiftJis:
      return f(std::integral_constant<C, C::ShiftJis>{});
    default:
      return f(std::integral_constant<C, C::EucKr>{});
  }
}

const unsigned char* Conversor::Corrida(const unsigned char* p, const unsigned char* fin) const {
  // Outside a tag a letter is converted.
  static constexpr bool kNinguno[256] = {};
  const bool* parar = nivel_ > 0 ? kNinguno : caracteres_->lideres;
  return SegunMultibyte(codificacion_,
                        [&](auto c) { return CorridaEn<decltype(c)::value>(p, fin, parar); });
}

void Conversor::EmitirFinDeLinea() {
  if (familia_ != Familia::Utf16) {
    EmitirAscii("\r\n", 2);
  } else {
    Emitir(codificacion_ == Codificacion::Utf16le ? "\r\0\n\0" : "\0\r\0\n", 4);
  }
}

void Conversor::ProcesarCaracteres(const unsigned char* p, const unsigned char* fin) {
  EstadoCaracteres& c = *caracteres_;
  const bool todo = alcance_ == Alcance::Todo;
  const bool iso = familia_ == Familia::Iso2022Jp;
  const bool utf16 = familia_ == Familia::Utf16;
  const bool le = codificacion_ == Codificacion::Utf16le;

  // ASCII text in the page's own units.
  const auto enUnidades = [&](const char* texto, std::size_t n) {
    if (!utf16) {
      EmitirAscii(texto, n);
      return;
    }
    char unidades[2 * kEscapeMaximo] = {};
    for (std::size_t k = 0; k < n; ++k) unidades[2 * k + (le ? 0 : 1)] = texto[k];
    Emitir(unidades, 2 * n);
  };
  const auto referencia = [&](char32_t codigo) {
    char texto[kHuecoReferencia];
    enUnidades(texto, EscribirReferencia(codigo, texto));
  };
  // The whole page: a character where it lies; false when it stays as it is.
  const auto escribir = [&](char32_t codigo, Forma escritura, bool trasBarra) {
    char texto[kEscapeMaximo];
    const bool xml = xml_ || c.tokenizador.Xml();
    const std::size_t n = EscribirComo(codigo, escritura, xml, trasBarra, texto);
    if (n > 0) enUnidades(texto, n);
    return n > 0;
  };
  // The batch's characters, each its reference or, where the system cannot read it, its bytes.
  const auto vaciarTanda = [&] {
    if (c.caracteres == 0) return;
    const std::string_view todos(reinterpret_cast<const char*>(c.bytes), c.usados);
    const bool juntos =
        descodificador_ && descodificador_->Decodificar(todos, c.caracteres, c.codigos);
    // The common case, text whose every reference goes straight into the buffer, which then has
    // room for all.
    if (juntos && !iso && !utf16 && c.soloTexto && !xml_ && !c.tokenizador.Xml()) {
      if (capacidad_ - usado_ < EstadoCaracteres::kTanda * kHuecoReferencia) Vaciar();
      const unsigned char* b = c.bytes;
      for (std::size_t k = 0; k < c.caracteres && correcto_; b += c.largos[k++]) {
        if (*b < 0x80) {
          Buffer()[usado_++] = static_cast<char>(*b);  // ASCII between the others, as it is
        } else if (CabeEnReferencia(c.codigos[k])) {
          usado_ += EscribirReferencia(c.codigos[k], Buffer() + usado_);
        } else {
          std::memcpy(Buffer() + usado_, b, c.largos[k]);
          usado_ += c.largos[k];
          ++quedan_;
        }
      }
      c.caracteres = c.usados = 0;
      c.soloTexto = true;
      return;
    }
    const unsigned char* b = c.bytes;
    for (std::size_t k = 0; k < c.caracteres; b += c.largos[k++]) {
      const std::string_view uno(reinterpret_cast<const char*>(b), c.largos[k]);
      char32_t codigo = kSinCodigo;
      if (juntos) {
        codigo = c.codigos[k];
      } else if (!descodificador_ || !descodificador_->Decodificar(uno, 1, &codigo)) {
        // The letters are known without the system (Windows' Big5 lacks HKSCS's).
        codigo = iso ? kSinCodigo : Letra(c, b, c.largos[k]);
      }
      if (codigo != kSinCodigo && escribir(codigo, c.escrituras[k], c.trasBarra[k])) continue;
      quedan_ += c.escrituras[k] != Forma::Igual;
      unsigned char original[4];
      for (std::size_t j = 0; j < c.largos[k]; ++j) original[j] = iso ? b[j] & 0x7F : b[j];
      EmitirEn(original, c.largos[k], Iso::Jis0208);
    }
    c.caracteres = c.usados = 0;
    c.soloTexto = true;
  };

  // The character at q, with the bytes up to `hasta`.
  const auto leer = [&](const unsigned char* q, const unsigned char* hasta) {
    if (utf16) return LeerUtf16(le, q, hasta);
    if (iso) return LeerIso2022Jp(c.estado, q, hasta);
    return LeerMultibyte(codificacion_, q, hasta);
  };

  // The whole page: the tokenizer tells where each character lies, and every byte but theirs,
  // line ends too, stays as it is.
  const auto convertirTodo = [&](const unsigned char* q, const Leido& l, bool esAscii) {
    const bool bom = utf16 && principio_ && l.codigo == 0xFEFF;
    principio_ = false;
    if (!utf16 && std::memchr(q, 0, l.largo) != nullptr && detenerEnNulo_) {
      vaciarTanda();
      Fallar(Fallo::Nulo);
      return false;
    }
    if (esAscii || bom) {
      if (esAscii) {
        const char32_t unidad = l.codigo;
        c.tokenizador.LeerAscii(&unidad, &unidad + 1);
      }
      // Between characters of the batch, ASCII joins it as it is, so that the system reads
      // the text in long batches.
      if (esAscii && !iso && !utf16 && c.caracteres > 0 &&
          c.caracteres < EstadoCaracteres::kTanda) {
        c.bytes[c.usados++] = *q;
        c.escrituras[c.caracteres] = Forma::Igual;
        c.trasBarra[c.caracteres] = false;
        c.largos[c.caracteres++] = 1;
        return true;
      }
      vaciarTanda();
      EmitirEn(q, l.largo, l.estado);
      return true;
    }
    const Forma escritura = FormaDe(c.tokenizador.LeerOtro());
    const bool trasBarra = c.tokenizador.TrasBarra();
    if (l.tipo == Leido::Tipo::Caracter && l.codigo == kSinCodigo) {
      // The system reads it, in a batch with the others after it.
      if (c.caracteres == EstadoCaracteres::kTanda) vaciarTanda();
      for (std::size_t j = 0; j < l.largo; ++j) {
        c.bytes[c.usados + j] = iso ? static_cast<unsigned char>(q[j] | 0x80) : q[j];
      }
      c.usados += l.largo;
      c.escrituras[c.caracteres] = escritura;
      c.soloTexto = c.soloTexto && escritura == Forma::Referencia;
      c.trasBarra[c.caracteres] = trasBarra;
      c.largos[c.caracteres++] = l.largo;
      return true;
    }
    vaciarTanda();
    if (l.tipo == Leido::Tipo::Caracter && escribir(l.codigo, escritura, trasBarra)) return true;
    quedan_ += escritura != Forma::Igual;
    EmitirEn(q, l.largo, l.estado);
    return true;
  };

  // Converts one character read at q; false when the conversion fails there.
  const auto convertir = [&](const unsigned char* q, const Leido& l) {
    if (l.tipo == Leido::Tipo::Escape) {
      vaciarTanda();
      c.estado = l.estado;
      // The whole page drops the page's escapes and writes its own where bytes need them.
      if (todo) {
        ++c.escapes;
      } else {
        Emitir(q, l.largo);
        c.salida = l.estado;
      }
      return true;
    }
    const bool ascii = l.tipo == Leido::Tipo::Caracter && l.codigo < 0x80 &&
                       (!iso || l.estado == Iso::Ascii || l.estado == Iso::Roman);
    if (todo) return convertirTodo(q, l, ascii);
    const char32_t unidad = ascii ? l.codigo : kSinCodigo;
    if (unidad == '\n' && trasCR_ && !finesDeLinea_) {  // written with its CR
      trasCR_ = false;
      lineaAbierta_ = false;
      c.escapes = 0;  // a character between them, though none is written
      return true;
    }
    trasCR_ = false;
    int nivel = nivel_ + (unidad == '<') - (unidad == '>');
    if (nivel < kNivelMinimo || nivel > kNivelMaximo) {
      vaciarTanda();
      Fallar(Fallo::Nivel);
      return false;
    }
    const bool fuera = nivel_ + (unidad == '<') <= 0;
    nivel_ = static_cast<std::int16_t>(nivel);
    lineaAbierta_ = unidad != '\r';
    const bool bom = utf16 && principio_ && l.codigo == 0xFEFF;
    principio_ = false;
    if (!utf16 && std::memchr(q, 0, l.largo) != nullptr) {
      vaciarTanda();
      if (detenerEnNulo_) {
        Fallar(Fallo::Nulo);
        return false;
      }
    }
    if (unidad == '\r' && !finesDeLinea_) {
      vaciarTanda();
      trasCR_ = true;
      if (utf16) {
        EmitirFinDeLinea();
      } else {
        EmitirEn(reinterpret_cast<const unsigned char*>("\r\n"), 2, l.estado);
      }
      return true;
    }
    if (fuera && l.tipo == Leido::Tipo::Caracter && !ascii && !bom) {
      if (const char32_t letra = utf16 ? LetraUtf16(l.codigo) : Letra(c, q, l.largo);
          letra != kSinCodigo) {
        referencia(letra);
        return true;
      }
    }
    vaciarTanda();
    EmitirEn(q, l.largo, l.estado);
    return true;
  };

  if (c.n > 0) {
    // The cut character, completed with as many of this block's bytes as it needs.
    unsigned char bytes[8];
    const std::size_t antes = c.n;
    const std::size_t nuevos = std::min(sizeof bytes - antes, static_cast<std::size_t>(fin - p));
    std::memcpy(bytes, c.pendiente, antes);
    std::memcpy(bytes + antes, p, nuevos);
    const Leido l = leer(bytes, bytes + antes + nuevos);
    if (l.tipo == Leido::Tipo::Cortado) {
      std::memcpy(c.pendiente, bytes, antes + nuevos);
      c.n = static_cast<std::uint8_t>(antes + nuevos);
      return;
    }
    c.n = 0;
    if (l.largo <= antes) {
      // An error of its first bytes: they go as they are, and the rest are read again.
      if (!convertir(bytes, l)) return;
      std::memcpy(c.pendiente, bytes + l.largo, antes - l.largo);
      c.n = static_cast<std::uint8_t>(antes - l.largo);
      if (c.n > 0) {
        ProcesarCaracteres(p, fin);
        return;
      }
    } else {
      if (!convertir(bytes, l)) return;
      p += l.largo - antes;
    }
  }
  // Characters up to q done in one go, none of them a line end: the line is open.
  const auto hecho = [&](const unsigned char* q) {
    p = q;
    trasCR_ = false;
    lineaAbierta_ = true;
    principio_ = false;
  };
  // The characters up to q as they are.
  const auto copiar = [&](const unsigned char* q) {
    vaciarTanda();
    for (const unsigned char* r = p; r < q;) {
      const std::size_t n = std::min(static_cast<std::size_t>(q - r), kHolgura);
      Emitir(r, n);
      r += n;
    }
    hecho(q);
  };
  while (p < fin && correcto_) {
    // Runs the letters' conversion leaves as they are; the whole page's tokenizer reads every
    // character.
    if (familia_ == Familia::Multibyte && !todo) {
      if (const unsigned char* q = Corrida(p, fin); q > p) {
        copiar(q);
        continue;
      }
    } else if (utf16 && !todo) {
      if (const unsigned char* q = CorridaUtf16(p, fin); q > p) {
        copiar(q);
        continue;
      }
    }
    const Leido l = leer(p, fin);
    if (l.tipo == Leido::Tipo::Cortado) {
      vaciarTanda();
      c.n = static_cast<std::uint8_t>(fin - p);
      std::memcpy(c.pendiente, p, c.n);
      return;
    }
    if (!convertir(p, l)) return;
    p += l.largo;
  }
  vaciarTanda();
}

}  // namespace tildora
