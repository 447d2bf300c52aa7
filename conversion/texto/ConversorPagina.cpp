// The whole page of UTF-8 and the single-byte charsets: the tokenizer marks, a block ahead, how
// each stretch of characters beyond ASCII is written, and each stretch is converted so. Every
// other byte, line ends included, stays as it is.
#include "ConversorPagina.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Escapes.h"
#include "Referencias.h"
#include "Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tildora {
namespace {

constexpr unsigned char kBarra = '\\';
constexpr char32_t kCodigoBom = 0xFEFF;

// A UTF-8 character at p, with the bytes up to fin: its length, 0 when the bytes are none, or
// kCortado when they end before it does.
constexpr std::size_t kCortado = 5;
std::size_t LeerUtf8(const unsigned char* p, const unsigned char* fin, char32_t& codigo) {
  const unsigned char c = *p;
  const LiderUtf8 lider = kLideresUtf8[c];
  if (lider.siguen == 0) return 0;
  const std::size_t largo = lider.siguen + 1u;
  codigo = c & (0x7Fu >> largo);
  for (std::size_t k = 1; k < largo; ++k) {
    if (p + k == fin) return kCortado;
    const unsigned char s = p[k];
    if (s < (k == 1 ? lider.minimo : 0x80) || s > (k == 1 ? lider.maximo : 0xBF)) return 0;
    codigo = codigo << 6 | (s & 0x3Fu);
  }
  return largo;
}

}  // namespace

void Conversor::IniciarPagina() {
  const bool utf8 = familia_ == Familia::Utf8;
  pagina_ = std::make_unique<EstadoPagina>(utf8);
  EstadoPagina& es = *pagina_;
  for (int xml = 0; xml < 2; ++xml) {
    for (int b = 0x80; b < 0x100; ++b) {
      EstadoPagina::Referencia& r = es.altos[xml][b - 0x80];
      r = {};
      if (utf8) continue;
      const auto byte = static_cast<unsigned char>(b);
      const std::optional<char32_t> codigo = codificacion_ == Codificacion::Windows1252
                                                 ? CaracterWindows1252(byte)
                                                 : CaracterUnByte(codificacion_, byte);
      if (!codigo) continue;
      r.codigo = *codigo;
      if (!CabeEnReferencia(*codigo)) continue;
      r.longitud = static_cast<std::uint8_t>(xml ? EscribirReferenciaNumerica(*codigo, r.texto)
                                                 : EscribirReferencia(*codigo, r.texto));
    }
  }
}

void Conversor::ProcesarPagina(const unsigned char* p, const unsigned char* fin) {
  EstadoPagina& es = *pagina_;
  es.marcador.Marcar({reinterpret_cast<const char*>(p), static_cast<std::size_t>(fin - p)},
                     es.marcas);
  es.xml = xml_ || es.marcador.Xml();
  ConvertirMarcado(p, fin, es.marcas);
}

bool Conversor::ConvertirBloqueMarcado(std::string_view bloque, const std::vector<Marca>& marcas,
                                       bool xml) {
  pagina_->xml = xml_ || xml;
  const auto* p = reinterpret_cast<const unsigned char*>(bloque.data());
  ConvertirMarcado(p, p + bloque.size(), marcas);
  return correcto_;
}

void Conversor::ConvertirMarcado(const unsigned char* p, const unsigned char* fin,
                                 const std::vector<Marca>& marcas) {
  EstadoPagina& es = *pagina_;
  if (p == fin || !correcto_) return;
  const unsigned char* const inicio = p;
  // A byte order mark stays as it is, where it is the page's first character.
  if (principio_ && *p != kBomUtf8[0]) es.bomPosible = false;
  principio_ = false;
  // The character the last block cut, with the bytes it still needs.
  if (es.nCortado > 0) {
    unsigned char bytes[8];
    const std::size_t antes = es.nCortado;
    const std::size_t nuevos = std::min<std::size_t>(4, static_cast<std::size_t>(fin - p));
    std::memcpy(bytes, es.cortado, antes);
    std::memcpy(bytes + antes, p, nuevos);
    es.nCortado = 0;
    char32_t codigo = 0;
    const std::size_t largo = LeerUtf8(bytes, bytes + antes + nuevos, codigo);
    if (largo == kCortado) {
      std::memcpy(es.cortado, bytes, antes + nuevos);
      es.nCortado = static_cast<std::uint8_t>(antes + nuevos);
      return;
    }
    if (largo == 0) {
      Emitir(bytes, antes);  // not a character: its bytes as they are, and the block's read anew
      quedan_ += antes;
    } else if (std::exchange(es.bomPosible, false) && codigo == kCodigoBom) {
      Emitir(bytes, largo);
      p += largo - antes;
    } else {
      EscribirCaracter(codigo, bytes, largo, es.escrituraCortado, es.trasBarraCortado);
      p += largo - antes;
    }
    es.bomPosible = false;
  }
  for (std::size_t i = 0; i < marcas.size() && p < fin; ++i) {
    const unsigned char* const hasta =
        i + 1 < marcas.size() ? std::min(fin, inicio + marcas[i + 1].desde) : fin;
    if (p < hasta) p = ConvertirTramo(p, hasta, fin, marcas[i].escritura, inicio);
  }
  // Backslashes that end the block, for the character after them.
  const unsigned char* b = fin;
  while (b > inicio && b[-1] == kBarra) --b;
  es.barras = static_cast<std::size_t>(fin - b) + (b == inicio ? es.barras : 0);
}

void Conversor::EscribirCaracter(char32_t codigo, const unsigned char* bytes, std::size_t largo,
                                 Forma escritura, bool trasBarra) {
  char texto[kEscapeMaximo];
  const std::size_t n = EscribirComo(codigo, escritura, pagina_->xml, trasBarra, texto);
  if (n > 0) {
    Emitir(texto, n);
    return;
  }
  Emitir(bytes, largo);
  quedan_ += escritura != Forma::Igual;
}

const unsigned char* Conversor::ConvertirTramo(const unsigned char* p, const unsigned char* hasta,
                                               const unsigned char* fin, Forma escritura,
                                               const unsigned char* inicio) {
  EstadoPagina& es = *pagina_;
  const bool utf8 = familia_ == Familia::Utf8;
  if (escritura == Forma::Igual) {
    Emitir(p, static_cast<std::size_t>(hasta - p));
    if (detenerEnNulo_ && std::memchr(p, 0, static_cast<std::size_t>(hasta - p))) {
      Fallar(Fallo::Nulo);
    }
    return hasta;
  }
#if defined(__SSE2__)
  // Text, most of every page, a window at a time straight into the buffer.
  if (escritura == Forma::Referencia && simd_ != NivelSimd::Escalar && !es.bomPosible) {
    p = ReferenciasEnVentanas(p, hasta, fin);
    if (!correcto_) return hasta;
  }
#endif
  // Characters one at a time: the plain bytes between them copied in runs.
  while (p < hasta && correcto_) {
    const unsigned char* q = p;
    while (q < hasta && *q < 0x80 && *q != 0) ++q;
    Emitir(p, static_cast<std::size_t>(q - p));
    p = q;
    if (p == hasta) break;
    if (*p == 0) {
      if (detenerEnNulo_) {
        Fallar(Fallo::Nulo);
        return hasta;
      }
      Emitir(p, 1);
      ++p;
      continue;
    }
    std::size_t barras = 0;
    while (p - barras > inicio && p[-1 - static_cast<std::ptrdiff_t>(barras)] == kBarra) ++barras;
    const bool trasBarra = (barras + (p - barras == inicio ? es.barras : 0)) % 2 == 1;
    if (!utf8) {
      const EstadoPagina::Referencia& r = es.altos[es.xml][*p - 0x80];
      if (escritura == Forma::Referencia && r.longitud > 0) {
        Emitir(r.texto, r.longitud);
      } else if (r.codigo == 0) {
        Emitir(p, 1);
        quedan_ += escritura != Forma::Igual;
      } else {
        EscribirCaracter(r.codigo, p, 1, escritura, trasBarra);
      }
      ++p;
      continue;
    }
    char32_t codigo = 0;
    const std::size_t largo = LeerUtf8(p, fin, codigo);
    if (largo == kCortado) {
      es.nCortado = static_cast<std::uint8_t>(fin - p);
      std::memcpy(es.cortado, p, es.nCortado);
      es.escrituraCortado = escritura;
      es.trasBarraCortado = trasBarra;
      return fin;
    }
    const bool bom = std::exchange(es.bomPosible, false) && largo > 0 && codigo == kCodigoBom;
    if (largo == 0) {
      Emitir(p, 1);
      ++quedan_;
      ++p;
      continue;
    }
    if (bom) {
      Emitir(p, largo);
    } else {
      EscribirCaracter(codigo, p, largo, escritura, trasBarra);
    }
    p += largo;
  }
  return std::max(p, hasta);
}

#if defined(__SSE2__)
const unsigned char* Conversor::ReferenciasEnVentanas(const unsigned char* p,
                                                      const unsigned char* hasta,
                                                      const unsigned char* fin) {
  EstadoPagina& es = *pagina_;
  const bool utf8 = familia_ == Familia::Utf8;
  const EstadoPagina::Referencia* const altos = es.altos[es.xml];
  constexpr std::ptrdiff_t kVentana = 64;
  // A window's bytes are copied 64 at a time past where they end, and a character may end
  // three bytes past the window.
  while (hasta - p >= kVentana && fin - p >= 2 * kVentana) {
    if (capacidad_ - usado_ <= kHolgura) {
      Vaciar();
      if (!correcto_) return p;
    }
    char* o = Buffer() + usado_;
    const char* const lleno = Buffer() + capacidad_ - kHolgura;
    while (o < lleno && hasta - p >= kVentana && fin - p >= 2 * kVentana) {
      __m128i b[4];
      std::uint64_t marcas = 0;
      for (unsigned k = 0; k < 4; ++k) {
        b[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i nulo = _mm_cmpeq_epi8(b[k], _mm_setzero_si128());
        marcas |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(b[k], nulo)))}
                  << (16 * k);
      }
      if (marcas == 0) {
        for (unsigned k = 0; k < 4; ++k)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * k), b[k]);
        o += kVentana;
        p += kVentana;
        continue;
      }
      const unsigned char* q = p;  // next byte to write
      while (marcas != 0) {
        const auto i = static_cast<unsigned>(__builtin_ctzll(marcas));
        const unsigned char* const r = p + i;
        std::memcpy(o, q, kVentana);  // the plain bytes before r, and some after
        o += r - q;
        std::size_t largo = 1;
        if (*r == 0) {
          if (detenerEnNulo_) {
            usado_ = static_cast<std::size_t>(o - Buffer());
            Fallar(Fallo::Nulo);
            return r;
          }
          *o++ = 0;
        } else if (!utf8) {
          const EstadoPagina::Referencia& ref = altos[*r - 0x80];
          std::memcpy(o, ref.texto, sizeof ref.texto);
          if (ref.longitud > 0) {
            o += ref.longitud;
          } else {
            *o++ = static_cast<char>(*r);
            ++quedan_;
          }
        } else {
          char32_t codigo = 0;
          const std::size_t leido = LeerUtf8(r, fin, codigo);
          // A character ends within the window after this one.
          if (leido == 0 || !CabeEnReferencia(codigo)) {
            // Not a character, or one no reference carries: its bytes as they are.
            largo = leido == 0 ? 1 : leido;
            std::memcpy(o, r, largo);
            o += largo;
            ++quedan_;
          } else {
            largo = leido;
            o += es.xml ? EscribirReferenciaNumerica(codigo, o) : EscribirReferencia(codigo, o);
          }
        }
        q = r + largo;
        // The bytes of the character are no others'.
        const unsigned hecho = i + static_cast<unsigned>(largo);
        marcas = hecho >= 64 ? 0 : marcas & (~std::uint64_t{0} << hecho);
      }
      const unsigned char* const finVentana = std::max(q, p + kVentana);
      if (q < finVentana) {
        std::memcpy(o, q, kVentana);
        o += finVentana - q;
      }
      p = finVentana;
    }
    usado_ = static_cast<std::size_t>(o - Buffer());
  }
  return p;
}
#endif

void Conversor::SoltarPagina() {
  if (!pagina_ || pagina_->nCortado == 0) return;
  Emitir(pagina_->cortado, pagina_->nCortado);
  if (pagina_->escrituraCortado != Forma::Igual) quedan_ += pagina_->nCortado;
  pagina_->nCortado = 0;
}

}  // namespace tildora
