// How UTF-8 is built: for the encoding check, the converter and the texts a user reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tildora {

inline constexpr unsigned char kBomUtf8[] = {0xEF, 0xBB, 0xBF};

// What a byte asks of the bytes after it when it starts a character: how many continuation bytes
// follow, and the range of the first of them (the others are 0x80-0xBF). Overlong forms,
// surrogates and code points past U+10FFFF fall outside. None of a byte that cannot start one.
struct LiderUtf8 {
  std::uint8_t siguen = 0;
  unsigned char minimo = 0, maximo = 0;
};

inline constexpr std::array<LiderUtf8, 256> kLideresUtf8 = [] {
  std::array<LiderUtf8, 256> t{};
  for (std::size_t c = 0xC2; c <= 0xDF; ++c) t[c] = {1, 0x80, 0xBF};
  for (std::size_t c = 0xE0; c <= 0xEF; ++c) t[c] = {2, 0x80, 0xBF};
  for (std::size_t c = 0xF0; c <= 0xF4; ++c) t[c] = {3, 0x80, 0xBF};
  t[0xE0].minimo = 0xA0;  // no overlong forms
  t[0xED].maximo = 0x9F;  // no surrogates
  t[0xF0].minimo = 0x90;
  t[0xF4].maximo = 0x8F;  // nothing past U+10FFFF
  return t;
}();

constexpr bool ContinuacionUtf8(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The characters of UTF-8 text: its bytes that start one.
constexpr std::size_t CaracteresUtf8(std::string_view texto) {
  std::size_t n = 0;
  for (const char c : texto) n += !ContinuacionUtf8(static_cast<unsigned char>(c));
  return n;
}

}  // namespace tildora
