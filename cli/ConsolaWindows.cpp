// The tool's output on Windows: UTF-8 inside, Unicode on a console, the console's own code page
// when redirected. The console's code page is never changed: it belongs to the console, and
// every later program in it would inherit the change.
#include <windows.h>

#include <algorithm>
#include <iostream>
#include <streambuf>

#include "Consola.h"
#include "TextoWindows.h"
#include "Utf8.h"
#include "Version.h"

namespace tildora {
namespace {

// The length of the longest prefix made of whole UTF-8 characters: a character cut at the end
// of the buffer waits for the rest of its bytes.
std::size_t Enteros(const char* datos, std::size_t n) {
  std::size_t inicio = n;
  for (std::size_t atras = 0; inicio > 0 && atras < 4; ++atras) {
    const auto c = static_cast<unsigned char>(datos[inicio - 1]);
    if (!ContinuacionUtf8(c)) {
      const std::size_t largo = kLideresUtf8[c].siguen + 1u;
      return inicio - 1 + largo <= n ? n : inicio - 1;
    }
    --inicio;
  }
  return n;
}

class SalidaWindows final : public std::streambuf {
 public:
  explicit SalidaWindows(DWORD cual) : manejador_(::GetStdHandle(cual)) {
    DWORD modo = 0;
    consola_ = ::GetConsoleMode(manejador_, &modo);
    setp(bloque_, bloque_ + sizeof bloque_);
  }
  ~SalidaWindows() override { Vaciar(); }

 protected:
  int_type overflow(int_type c) override {
    if (!Vaciar()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Vaciar() ? 0 : -1; }

 private:
  bool Vaciar() {
    const auto n = static_cast<std::size_t>(pptr() - pbase());
    const std::size_t enteros = Enteros(pbase(), n);
    const bool bien = Escribir(Utf16(std::string_view(pbase(), enteros)));
    std::char_traits<char>::move(bloque_, pbase() + enteros, n - enteros);
    setp(bloque_, bloque_ + sizeof bloque_);
    pbump(static_cast<int>(n - enteros));
    return bien;
  }

  bool Escribir(const std::wstring& texto) {
    if (texto.empty()) return true;
    if (consola_) {
      for (std::size_t hecho = 0; hecho < texto.size();) {
        DWORD escrito = 0;
        const DWORD tramo = static_cast<DWORD>(std::min<std::size_t>(texto.size() - hecho, 8192));
        if (!::WriteConsoleW(manejador_, texto.data() + hecho, tramo, &escrito, nullptr) ||
            escrito == 0) {
          return false;
        }
        hecho += escrito;
      }
      return true;
    }
    // A file or a pipe gets text as Windows programs write it: lines end in CR LF, and no
    // character is swapped for a look-alike ("Ā" for "A" would name another file).
    std::wstring lineas;
    for (wchar_t c : texto) {
      if (c == L'\n') lineas += L'\r';
      lineas += c;
    }
    UINT pagina = ::GetConsoleOutputCP();
    if (pagina == 0) pagina = ::GetACP();  // no console at all
    const int largo = static_cast<int>(lineas.size());
    DWORD opciones = WC_NO_BEST_FIT_CHARS;
    int m =
        ::WideCharToMultiByte(pagina, opciones, lineas.data(), largo, nullptr, 0, nullptr, nullptr);
    if (m == 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {  // UTF-8 and the like take none
      opciones = 0;
      m = ::WideCharToMultiByte(pagina, opciones, lineas.data(), largo, nullptr, 0, nullptr,
                                nullptr);
    }
    std::string bytes(static_cast<std::size_t>(m), '\0');
    ::WideCharToMultiByte(pagina, opciones, lineas.data(), largo, bytes.data(), m, nullptr,
                          nullptr);
    DWORD escrito = 0;
    return ::WriteFile(manejador_, bytes.data(), static_cast<DWORD>(bytes.size()), &escrito,
                       nullptr) &&
           escrito == bytes.size();
  }

  HANDLE manejador_;
  bool consola_ = false;
  char bloque_[4096];
};

// Kept until the end, then the streams get their own buffers back, which outlive this one.
class Salidas {
 public:
  Salidas()
      : salida_(STD_OUTPUT_HANDLE),
        error_(STD_ERROR_HANDLE),
        antesSalida_(std::cout.rdbuf(&salida_)),
        antesError_(std::cerr.rdbuf(&error_)) {}
  ~Salidas() {
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(antesSalida_);
    std::cerr.rdbuf(antesError_);
  }
  Salidas(const Salidas&) = delete;
  Salidas& operator=(const Salidas&) = delete;

 private:
  SalidaWindows salida_, error_;
  std::streambuf* antesSalida_;
  std::streambuf* antesError_;
};

}  // namespace

void PrepararConsola() {
  static Salidas salidas;
}

void AnunciarEnMarcha() {
  // Its handle is closed as the tool ends.
  ::CreateMutexW(nullptr, FALSE, Utf16(TILDORA_EN_MARCHA).c_str());
}

namespace {

// A console, not a file or the NUL device (which the C library takes for a terminal too).
bool EsConsola(DWORD flujo) {
  DWORD modo;
  return ::GetConsoleMode(::GetStdHandle(flujo), &modo) != 0;
}

}  // namespace

bool SalidaEnTerminal() {
  return EsConsola(STD_OUTPUT_HANDLE);
}

bool ErroresEnTerminal() {
  return EsConsola(STD_ERROR_HANDLE);
}

}  // namespace tildora
