#include "Conversor.h"

#include <cstring>
#include <limits>

#include "TablaEntidades.h"

namespace tildora {
namespace {

constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;
constexpr unsigned char kAbre = '<';
constexpr unsigned char kCierra = '>';
// In UTF-8 every table letter is 0xC3 followed by its Latin-1 code minus 0x40.
constexpr unsigned char kLiderUtf8 = 0xC3;
constexpr unsigned char kDesplazamientoUtf8 = 0x40;

struct Tablas {
  // Replacement of each byte, or null.
  const char* referencia[256] = {};
  // Bytes the fast path must stop at, per encoding.
  bool especial1252[256] = {};
  bool especialUtf8[256] = {};
};

const Tablas& ObtenerTablas() {
  static const Tablas tablas = [] {
    Tablas t;
    for (const Entidad& e : TablaEntidades) {
      t.referencia[e.caracter] = e.referencia.data();
      t.especial1252[e.caracter] = true;
    }
    for (unsigned char c : {kCR, kLF, kAbre, kCierra}) {
      t.especial1252[c] = true;
      t.especialUtf8[c] = true;
    }
    t.especialUtf8[kLiderUtf8] = true;
    return t;
  }();
  return tablas;
}

constexpr std::size_t kLongitudReferencia = 8;

// The second byte of a two-byte UTF-8 letter, if it is one of the table's.
const char* ReferenciaUtf8(const Tablas& t, unsigned char segundo) {
  if (segundo < 0x80 || segundo > 0xBF) return nullptr;
  return t.referencia[segundo + kDesplazamientoUtf8];
}

}  // namespace

Conversor::Conversor(Codificacion codificacion, Destino& salida)
    : codificacion_(codificacion), salida_(salida) {}

void Conversor::Reiniciar() {
  nivel_ = 0;
  correcto_ = true;
  trasCR_ = false;
  lineaAbierta_ = false;
  pendienteC3_ = false;
  usado_ = 0;
}

bool Conversor::ConvertirLinea(std::string_view linea) {
  trasCR_ = false;  // an LF inside a line is always an ordinary character
  const auto* p = reinterpret_cast<const unsigned char*>(linea.data());
  Procesar(p, p + linea.size());
  if (pendienteC3_) {
    pendienteC3_ = false;
    Emitir(&kLiderUtf8, 1);
  }
  Emitir("\r\n", 2);
  trasCR_ = false;
  lineaAbierta_ = false;
  return correcto_;
}

bool Conversor::ConvertirBloque(std::string_view bloque) {
  const auto* p = reinterpret_cast<const unsigned char*>(bloque.data());
  Procesar(p, p + bloque.size());
  return correcto_;
}

bool Conversor::Terminar() {
  if (pendienteC3_) {
    pendienteC3_ = false;
    Emitir(&kLiderUtf8, 1);
  }
  if (lineaAbierta_) Emitir("\r\n", 2);
  lineaAbierta_ = false;
  trasCR_ = false;
  Vaciar();
  return correcto_;
}

void Conversor::Procesar(const unsigned char* p, const unsigned char* fin) {
  const Tablas& t = ObtenerTablas();
  const bool utf8 = codificacion_ == Codificacion::Utf8;
  const bool* especial = utf8 ? t.especialUtf8 : t.especial1252;

  if (pendienteC3_ && p < fin) {
    pendienteC3_ = false;
    const char* ref = nivel_ <= 0 ? ReferenciaUtf8(t, *p) : nullptr;
    if (ref) {
      Emitir(ref, kLongitudReferencia);
      ++p;
    } else {
      Emitir(&kLiderUtf8, 1);
    }
  }

  while (p < fin && correcto_) {
    const unsigned char* q = p;
    while (q < fin && !especial[*q]) ++q;
    if (q != p) {
      Emitir(p, static_cast<std::size_t>(q - p));
      trasCR_ = false;
      lineaAbierta_ = true;
      if (q == fin) break;
    }
    const unsigned char c = *q;
    p = q + 1;

    if (c == kCR) {
      Emitir("\r\n", 2);
      trasCR_ = true;
      lineaAbierta_ = false;
      continue;
    }
    if (c == kLF && trasCR_) {
      trasCR_ = false;
      continue;
    }
    trasCR_ = false;
    lineaAbierta_ = true;

    if (c == kAbre) {
      if (nivel_ == std::numeric_limits<std::int16_t>::max()) {
        correcto_ = false;
        return;
      }
      ++nivel_;
      Emitir(&c, 1);
    } else if (c == kCierra) {
      if (nivel_ == std::numeric_limits<std::int16_t>::min()) {
        correcto_ = false;
        return;
      }
      Emitir(&c, 1);
      --nivel_;
    } else if (utf8 && c == kLiderUtf8) {
      if (p == fin) {
        pendienteC3_ = true;
        return;
      }
      const char* ref = nivel_ <= 0 ? ReferenciaUtf8(t, *p) : nullptr;
      if (ref) {
        Emitir(ref, kLongitudReferencia);
        ++p;
      } else {
        Emitir(&c, 1);
      }
    } else if (!utf8 && nivel_ <= 0 && t.referencia[c]) {
      Emitir(t.referencia[c], kLongitudReferencia);
    } else {
      Emitir(&c, 1);  // a lone LF, or a table byte inside a tag
    }
  }
}

void Conversor::Emitir(const void* datos, std::size_t n) {
  if (!correcto_) return;
  if (n > kCapacidad - usado_) {
    Vaciar();
    if (!correcto_) return;
    if (n >= kCapacidad) {
      correcto_ = salida_.Escribir(static_cast<const char*>(datos), n);
      return;
    }
  }
  std::memcpy(buffer_.data() + usado_, datos, n);
  usado_ += n;
}

void Conversor::Vaciar() {
  if (correcto_ && usado_ > 0) correcto_ = salida_.Escribir(buffer_.data(), usado_);
  usado_ = 0;
}

}  // namespace tildora
