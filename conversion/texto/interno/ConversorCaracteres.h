// Where the converter is in a page it reads a character at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Conversor.h"
#include "Escapes.h"
#include "Tokenizador.h"

namespace tildora {

// The states of ISO-2022-JP, switched by its escape sequences.
enum class Iso : std::uint8_t { Ascii, Roman, Katakana, Jis0208 };

struct Conversor::EstadoCaracteres {
  unsigned char pendiente[4];  // the start of a character that the last block cut
  std::uint8_t n = 0;
  Iso estado = Iso::Ascii;  // ISO-2022-JP: what the page's bytes are in
  Iso salida = Iso::Ascii;  // and what the output's are in
  // A multi-byte encoding's letters: the first bytes of any, and each one's bytes in a word.
  bool lideres[256] = {};
  static constexpr std::size_t kMaximoLetras = 24;
  struct Letra {
    std::uint32_t bytes;
    std::uint8_t largo;
    char16_t codigo;
  } letras[kMaximoLetras];
  std::size_t cuantasLetras = 0;
  // The whole page of ISO-2022-JP: escapes read since the last character written.
  std::size_t escapes = 0;
  // What the output ends in that the page left alone: a kanji's lead that makes no pair, or an
  // escape's first byte that starts none.
  enum class Suelto : std::uint8_t { Nada, Lider, Escape } suelto = Suelto::Nada;
  // The whole page of a multi-byte encoding: characters whose code points the system gives, a
  // batch at a time. ISO-2022-JP's pairs are kept as EUC-JP's.
  static constexpr std::size_t kTanda = 1024;
  unsigned char bytes[4 * kTanda];
  std::uint8_t largos[kTanda];
  std::size_t caracteres = 0, usados = 0;
  char32_t codigos[kTanda];
  // And where each lies.
  Forma escrituras[kTanda];
  bool trasBarra[kTanda];
  // Whether every character of the batch lies where a reference stands for it.
  bool soloTexto = true;
  Tokenizador tokenizador;
};

}  // namespace tildora
