#include "Nombres.h"

#include <cstddef>

#include "Utf8.h"

namespace tildora {
namespace {

// The length of the well-formed UTF-8 character that starts at p, or 0 when none does.
std::size_t Caracter(const unsigned char* p, std::size_t quedan) {
  const LiderUtf8& lider = kLideresUtf8[p[0]];
  const std::size_t largo = std::size_t{lider.siguen} + 1;
  if (lider.siguen == 0 || quedan < largo || p[1] < lider.minimo || p[1] > lider.maximo) return 0;
  for (std::size_t i = 2; i < largo; ++i) {
    if (!ContinuacionUtf8(p[i])) return 0;
  }
  return largo;
}

void Octal(std::string& escrito, unsigned char c) {
  escrito += '\\';
  escrito += static_cast<char>('0' + (c >> 6));
  escrito += static_cast<char>('0' + ((c >> 3) & 7));
  escrito += static_cast<char>('0' + (c & 7));
}

// The letter C gives the control, or 0 when it has none.
char Letra(unsigned char c) {
  switch (c) {
    case '\a':
      return 'a';
    case '\b':
      return 'b';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\v':
      return 'v';
    case '\f':
      return 'f';
    case '\r':
      return 'r';
    default:
      return 0;
  }
}

}  // namespace

std::string Escapar(std::string_view texto) {
  std::string escrito;
  escrito.reserve(texto.size());
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  for (std::size_t i = 0; i < texto.size();) {
    const unsigned char c = p[i];
    if (c < 0x20 || c == 0x7F) {
      if (const char letra = Letra(c)) {
        escrito += '\\';
        escrito += letra;
      } else {
        Octal(escrito, c);
      }
      ++i;
    } else if (c < 0x80) {
      escrito += static_cast<char>(c);
      ++i;
    } else if (const std::size_t largo = Caracter(p + i, texto.size() - i); largo == 0) {
      // A lone byte of C1 is a control to a terminal that reads bytes as Latin-1.
      if (c <= 0x9F) {
        Octal(escrito, c);
      } else {
        escrito += static_cast<char>(c);
      }
      ++i;
    } else {
      if (c == 0xC2 && p[i + 1] <= 0x9F) {
        Octal(escrito, c);
        Octal(escrito, p[i + 1]);
      } else {
        escrito.append(texto.substr(i, largo));
      }
      i += largo;
    }
  }
  return escrito;
}

}  // namespace tildora
