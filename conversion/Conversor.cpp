#include "Conversor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "TablaEntidades.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tildora {
namespace {

constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;
constexpr unsigned char kAbre = '<';
constexpr unsigned char kCierra = '>';
// In UTF-8 every table letter is 0xC3 followed by its Latin-1 code minus 0x40.
constexpr unsigned char kLiderUtf8 = 0xC3;
constexpr unsigned char kDesplazamientoUtf8 = 0x40;

constexpr std::size_t kLongitudReferencia = 8;
constexpr int kNivelMinimo = std::numeric_limits<std::int16_t>::min();
constexpr int kNivelMaximo = std::numeric_limits<std::int16_t>::max();

// Output is written a word of eight bytes at a time.
using Palabra = std::uint64_t;
constexpr std::size_t kPalabra = sizeof(Palabra);
static_assert(kPalabra == kLongitudReferencia, "a reference is one word");

// What one byte becomes: a word stored whole, of which only the first `longitud` bytes count.
struct Salida {
  Palabra bytes;
  std::uint8_t longitud;
  bool lider;  // outside a tag in UTF-8, the lead byte of the table's letters
};

struct Tablas {
  // Per encoding (UTF-8 second), outside a tag and inside one.
  Salida salida[2][2][256] = {};
  // The reference of a UTF-8 letter by its second byte; longitud 0 when there is none.
  Salida segundo[256] = {};
  // What each byte adds to Nivel, apart so that the next Nivel never waits for a table word.
  std::int8_t cambioNivel[256] = {};
};

Palabra Bytes(std::string_view texto) {
  Palabra w = 0;
  std::memcpy(&w, texto.data(), texto.size());
  return w;
}

const Tablas& ObtenerTablas() {
  static const Tablas tablas = [] {
    Tablas t;
    for (int utf8 = 0; utf8 < 2; ++utf8) {
      for (int dentro = 0; dentro < 2; ++dentro) {
        for (int c = 0; c < 256; ++c) {
          const char byte = static_cast<char>(c);
          // A CR is written with its LF; an LF right after it is then left out (see below).
          const std::string_view texto = c == kCR ? "\r\n" : std::string_view(&byte, 1);
          t.salida[utf8][dentro][c] = {Bytes(texto), static_cast<std::uint8_t>(texto.size()),
                                       utf8 && !dentro && c == kLiderUtf8};
        }
      }
    }
    for (const Entidad& e : TablaEntidades) {
      const Salida referencia = {Bytes(e.referencia), kLongitudReferencia, false};
      t.salida[0][0][e.caracter] = referencia;
      t.segundo[e.caracter - kDesplazamientoUtf8] = referencia;
    }
    t.cambioNivel[kAbre] = 1;
    t.cambioNivel[kCierra] = -1;
    return t;
  }();
  return tablas;
}

// The text is looked at a window of 64 bytes at a time. Its marks, one bit per byte, flag every
// byte that may need more than a copy: CR, "<", ">" and all bytes from 0x80 up, where the
// table's letters and the UTF-8 lead byte lie. Any other byte, LF included, is copied as it is.
// A byte flagged without need is only converted through the tables, which copy it.
constexpr std::size_t kVentana = 64;
using Marcas = std::uint64_t;

#if defined(__SSE2__)
Marcas Marcar(const unsigned char* v) {
  Marcas m = 0;
  for (std::size_t i = 0; i < kVentana; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
    const __m128i cr = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kCR));
    // "<" | 2 is ">", and nothing else becomes ">" that way.
    const __m128i angulo =
        _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(2)), _mm_set1_epi8(kCierra));
    const int altos = _mm_movemask_epi8(_mm_or_si128(bytes, _mm_or_si128(cr, angulo)));
    m |= Marcas{static_cast<unsigned>(altos)} << i;
  }
  return m;
}
#else
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte is the lowest");
constexpr std::uint64_t kUnos = 0x0101010101010101ULL;
constexpr std::uint64_t kAltos = 0x8080808080808080ULL;

// High bit set in each zero byte of x, and perhaps in bytes after one.
constexpr std::uint64_t Ceros(std::uint64_t x) {
  return (x - kUnos) & ~x;
}

Marcas Marcar(const unsigned char* v) {
  Marcas m = 0;
  for (std::size_t i = 0; i < kVentana; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, v + i, sizeof w);
    const std::uint64_t altos =
        (Ceros(w ^ (kUnos * kCR)) | Ceros((w | (kUnos * 0x02)) ^ (kUnos * kCierra)) | w) & kAltos;
    // Gathers the eight high bits into one byte, the first byte's lowest.
    m |= (((altos >> 7) * 0x0102040810204080ULL) >> 56) << i;
  }
  return m;
}
#endif

// The marks of the first n bytes, all flagged.
Marcas Todas(std::size_t n) {
  return n >= kVentana ? ~Marcas{0} : (Marcas{1} << n) - 1;
}

}  // namespace

Conversor::Conversor(Codificacion codificacion, Destino& salida, std::size_t bloqueSalida)
    : codificacion_(codificacion),
      salida_(salida),
      capacidad_(std::max(bloqueSalida, 2 * kHolgura)),
      buffer_(std::make_unique<char[]>(capacidad_)) {}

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
  if (codificacion_ == Codificacion::Utf8) {
    Procesar<true>(p, fin);
  } else {
    Procesar<false>(p, fin);
  }
}

template <bool kUtf8>
void Conversor::Procesar(const unsigned char* p, const unsigned char* fin) {
  if (p == fin) return;
  const Tablas& t = ObtenerTablas();
  const Salida* const fuera = t.salida[kUtf8][0];
  const Salida* const dentro = t.salida[kUtf8][1];

  if (pendienteC3_) {
    pendienteC3_ = false;
    const Salida& letra = t.segundo[*p];
    if (nivel_ <= 0 && letra.longitud != 0) {
      Emitir(&letra.bytes, kLongitudReferencia);
      ++p;
    } else {
      Emitir(&kLiderUtf8, 1);
    }
  }
  const unsigned char* const inicio = p;
  const bool lfCortado = trasCR_ && *p == kLF;  // the rest of a CR LF that the last block cut
  if (lfCortado) ++p;                           // already written with the CR

  // The state lives in locals while the bytes go by.
  const unsigned char* q = p;  // next byte to convert
  int nivel = nivel_;
  const Salida* tabla = nivel > 0 ? dentro : fuera;
  bool bien = correcto_;

  while (q < fin && bien) {
    if (capacidad_ - usado_ < kHolgura) {
      Vaciar();
      if (!(bien = correcto_)) break;
    }
    // Room for the worst case, every byte a reference, and for a window and a word stored
    // whole past the end.
    const std::size_t cabe = (capacidad_ - usado_ - kVentana - kPalabra) / kLongitudReferencia;
    const unsigned char* corte = q + std::min(static_cast<std::size_t>(fin - q), cabe);
    char* o = buffer_.get() + usado_;

    // Windows at a fixed stride, so that finding the marks never waits for the conversion.
    // Where a window and the copies from it could read past the bytes, all its bytes are
    // flagged and nothing is copied whole.
    for (const unsigned char* v = q; v < corte && bien; v += kVentana) {
      const bool entera = corte - v >= static_cast<std::ptrdiff_t>(2 * kVentana);
      Marcas m = entera ? Marcar(v) : Todas(static_cast<std::size_t>(corte - v));
      while (m != 0) {
        const unsigned char* r = v + __builtin_ctzll(m);
        m &= m - 1;
        if (kUtf8 && r < q) continue;  // the second byte of a UTF-8 letter, already converted

        // The plain bytes up to r, then r itself from the tables, without a branch.
        if (entera) {
          std::memcpy(o, q, kVentana / 2);
          if (r - q > static_cast<std::ptrdiff_t>(kVentana / 2)) {
            std::memcpy(o + kVentana / 2, q + kVentana / 2, kVentana / 2);
          }
        }
        o += r - q;
        const unsigned char c = *r;
        q = r + 1;
        const unsigned char siguiente = entera || q < fin ? *q : 0;
        const Salida& s = tabla[c];
        const Salida& letra = t.segundo[siguiente];
        const bool esLetra = kUtf8 && s.lider && letra.longitud != 0;
        const Palabra bytes = esLetra ? letra.bytes : s.bytes;
        std::memcpy(o, &bytes, kPalabra);
        const std::size_t crlf = c == kCR && siguiente == kLF;
        o += std::size_t{esLetra ? letra.longitud : s.longitud} - crlf;  // the LF is copied next
        q += esLetra;
        m &= ~((Marcas{esLetra} << (r - v)) << 1);
        if (kUtf8 && s.lider && r + 1 == fin) {
          --o;
          pendienteC3_ = true;  // its second byte comes with the next block
        }

        nivel += t.cambioNivel[c];
        if (nivel < kNivelMinimo || nivel > kNivelMaximo) {
          nivel -= t.cambioNivel[c];
          bien = false;
          break;
        }
        tabla = nivel > 0 ? dentro : fuera;
      }
      // The plain rest of the window, unless a UTF-8 letter took its last byte and more.
      const unsigned char* finVentana = v + kVentana;
      if (entera && q < finVentana) {
        std::memcpy(o, q, kVentana);
        o += finVentana - q;
        q = finVentana;
      }
    }
    usado_ = static_cast<std::size_t>(o - buffer_.get());
  }

  nivel_ = static_cast<std::int16_t>(nivel);
  correcto_ = bien;
  if (!bien) return;
  // Whether a line is open follows from the last bytes: a CR, or the LF of a CR LF, closes it.
  const unsigned char ultimo = fin[-1];
  trasCR_ = ultimo == kCR;
  lineaAbierta_ = !trasCR_ && !(ultimo == kLF && (fin - 1 > inicio ? fin[-2] == kCR : lfCortado));
}

void Conversor::Emitir(const void* datos, std::size_t n) {
  if (!correcto_) return;
  if (n > capacidad_ - usado_) {
    Vaciar();
    if (!correcto_) return;
  }
  std::memcpy(buffer_.get() + usado_, datos, n);
  usado_ += n;
}

void Conversor::Vaciar() {
  if (correcto_ && usado_ > 0) correcto_ = salida_.Escribir(buffer_.get(), usado_);
  usado_ = 0;
}

}  // namespace tildora
