// Tag-aware conversion: table characters (or, for the whole page, every character beyond
// ASCII) outside mark-up become character references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "Alcance.h"
#include "Codificacion.h"
#include "Destino.h"
#include "NivelSimd.h"
#include "Paginas.h"

namespace tildora {

// Streams text to a Destino, buffered. Lines end at CR or CR LF and are written with CR LF; a
// lone LF is an ordinary character. Text may be fed line by line or in blocks cut anywhere, with
// the same result. Each call returns false once a write has failed or Nivel would leave the
// 16-bit range; from then on nothing more is written.
class Conversor {
 public:
  // Output is written in blocks of about `bloqueSalida` bytes.
  static constexpr std::size_t kBloqueSalida = 64 * 1024;
  Conversor(Codificacion codificacion, Destino& salida, std::size_t bloqueSalida = kBloqueSalida,
            Alcance alcance = Alcance::Letras);
  Conversor(const Conversor&) = delete;
  Conversor& operator=(const Conversor&) = delete;

  // Starts a new file: Nivel back to 0, no line open.
  void Reiniciar();

  // Converts one line (without its terminator) and writes it with CR LF.
  bool ConvertirLinea(std::string_view linea);

  // Converts the next block of a file's bytes, terminators included.
  bool ConvertirBloque(std::string_view bloque);

  // Ends the file: a last line without terminator gets its CR LF, and the buffer is written.
  bool Terminar();

  // Unmatched "<" so far; outside a tag means Nivel() <= 0.
  std::int16_t Nivel() const { return nivel_; }

 private:
  void Procesar(const unsigned char* p, const unsigned char* fin);
  // The loop for one encoding and level: from Sse2 it converts 64 bytes at a time, at Avx2 it
  // also copies runs of plain windows and is built for AVX2.
  template <bool kUtf8, NivelSimd kSimd>
  void Procesar(const unsigned char* p, const unsigned char* fin);
  // The same loop for one reach too: the letters, or the whole page.
  template <bool kUtf8, bool kTodo, NivelSimd kSimd>
  void Recorrer(const unsigned char* p, const unsigned char* fin);
  // Ends the UTF-8 character that the last block cut with the bytes from p, as far as they go.
  // Returns where the block's own characters start.
  template <bool kTodo>
  const unsigned char* Completar(const unsigned char* p, const unsigned char* fin);
  // The bytes of a cut character, unchanged: a line or the file ended inside it.
  void SoltarPendiente();
  // A few bytes at most (a reference, a line end, a lead byte): they always fit an emptied buffer.
  void Emitir(const void* datos, std::size_t n);
  // Writes the buffer out; unless `todo`, only its whole pages, the rest moving to its start, so
  // that every write begins on a page both of memory and of the output.
  void Vaciar(bool todo = false);
  char* Buffer() const { return buffer_.Datos(); }

  // With less room than this the buffer is written out before converting more.
  static constexpr std::size_t kHolgura = 8 * 1024;

  const Codificacion codificacion_;
  const NivelSimd simd_;
  const Alcance alcance_;
  Destino& salida_;
  std::int16_t nivel_ = 0;
  bool correcto_ = true;
  bool trasCR_ = false;        // a CR, written as CR LF, ended the last block
  bool lineaAbierta_ = false;  // the current line has characters but no terminator yet
  bool principio_ = true;      // no byte of the file yet
  // UTF-8: the start of a character outside a tag that the last block cut: for the letters
  // a 0xC3 lead byte, for the whole page up to three bytes.
  struct Pendiente {
    unsigned char bytes[4];
    std::uint8_t n = 0;
    bool bom = false;  // it started the file: the byte order mark stays as it is
  } pendiente_;
  const Paginas buffer_;
  const std::size_t capacidad_;
  std::size_t usado_ = 0;
};

}  // namespace tildora
