// Converting and writing on two threads at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "Destino.h"

namespace tildora {

// Hands each block of output from the thread that converts to the thread that writes it. The
// converter fills its other buffer meanwhile; a block is taken once the one before is written.
// The blocks' memory must last until Atender returns.
class Relevo final : public Destino {
 public:
  explicit Relevo(Destino& salida) : salida_(salida) {}

  // Converting thread. False once a write has failed.
  bool Escribir(const char* datos, std::size_t n) override;
  // Converting thread: no more blocks come.
  void Cerrar();

  // Writing thread: writes the blocks as they come, until Cerrar. False if any write failed;
  // the blocks after a failed one are not written.
  bool Atender();

 private:
  Destino& salida_;
  std::mutex cerrojo_;
  std::condition_variable cambio_;
  const char* datos_ = nullptr;  // the block waiting to be written, if any
  std::size_t n_ = 0;
  bool cerrado_ = false;
  bool fallo_ = false;
};

}  // namespace tildora
