// Which encoding a page is in, decided from its bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "Codificaciones.h"
#include "NivelSimd.h"

namespace tildora {

// UTF-8 when the bytes start with the byte order mark, or are valid UTF-8 throughout and hold
// at least one multi-byte sequence; Windows-1252 otherwise. Fed in blocks of any size.
class DetectorCodificacion {
 public:
  // `alPrincipio` false: the bytes come from the middle of a file, where no byte order mark is
  // looked for.
  explicit DetectorCodificacion(bool alPrincipio = true) : bomPosible_(alPrincipio) {}

  void Alimentar(std::string_view bloque);
  // True once more bytes can no longer change the result.
  bool Decidido() const { return bom_ || invalido_; }
  Codificacion Resultado() const;

  // The result from its parts, also when they come from several detectors.
  static Codificacion Elegir(bool bom, bool valido, bool multibyte) {
    return bom || (valido && multibyte) ? Codificacion::Utf8 : Codificacion::Windows1252;
  }
  // The parts: a byte order mark came first; the bytes so far are valid UTF-8 ending on a whole
  // character; they hold a multi-byte one.
  bool Bom() const { return bom_; }
  bool Valido() const { return !invalido_ && faltan_ == 0; }
  bool Multibyte() const { return multibyte_; }

 private:
  // Notes the leading bytes that match the byte order mark.
  void BuscarBom(const unsigned char* p, const unsigned char* fin);
  // From where the last block left off; false at the first byte that cannot be UTF-8.
  bool Validar(const unsigned char* p, const unsigned char* fin);
  // A byte from 0x80 that starts a character: sets the continuation bytes it asks for.
  bool Empezar(unsigned char lider);
  // The next continuation byte of a character.
  bool Continuar(unsigned char c);

  std::size_t bomVistos_ = 0;  // leading bytes that matched the byte order mark
  bool bomPosible_;
  bool bom_ = false;
  bool invalido_ = false;
  bool multibyte_ = false;
  int faltan_ = 0;                               // continuation bytes still due
  unsigned char minimo_ = 0x80, maximo_ = 0xBF;  // range of the next continuation byte
  NivelSimd simd_ = NivelSimdActual();
};

}  // namespace tildora
