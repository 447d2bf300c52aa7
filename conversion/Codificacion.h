// Which encoding a page is in, decided from its bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace tildora {

enum class Codificacion { Windows1252, Utf8 };

// UTF-8 when the bytes start with the byte order mark, or are valid UTF-8 throughout and hold
// at least one multi-byte sequence; Windows-1252 otherwise. Fed in blocks of any size.
class DetectorCodificacion {
 public:
  void Alimentar(std::string_view bloque);
  // True once more bytes can no longer change the result.
  bool Decidido() const { return bom_ || invalido_; }
  Codificacion Resultado() const;

 private:
  std::size_t bomVistos_ = 0;  // leading bytes that matched the byte order mark
  bool bomPosible_ = true;
  bool bom_ = false;
  bool invalido_ = false;
  bool multibyte_ = false;
  int faltan_ = 0;                               // continuation bytes still due
  unsigned char minimo_ = 0x80, maximo_ = 0xBF;  // range of the next continuation byte
};

}  // namespace tildora
