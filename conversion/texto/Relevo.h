// Converting and writing on two threads at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "Destino.h"
#include "Paginas.h"

namespace tildora {

// Hands the converted bytes from the thread that converts to the thread that writes them, in
// blocks of its own: the converter's buffer is free again as soon as Escribir returns, and its
// cache lines never pass between the two threads. A block and its size belong to the converting
// thread while it fills the block, and to the writing thread from when it is queued (under the
// lock, by Entregar or Cerrar) until Atender has written it and taken it off the queue (under the
// lock again); only then is it filled anew.
class Relevo final : public Destino {
 public:
  // Blocks in the ring, each of kBloque bytes: every write to the destination is one block, whole
  // but the last. Few: every page of fresh memory costs the system a fault, on a virtual machine
  // about as much as converting two, and more blocks gain nothing.
  static constexpr std::size_t kBloques = 4;

  explicit Relevo(Destino& salida);

  // Converting thread. False once a write has failed.
  bool Escribir(const char* datos, std::size_t n) override;
  // Converting thread: no more bytes come.
  void Cerrar();

  // Writing thread: writes the blocks as they fill, until Cerrar. False if any write failed;
  // the blocks after a failed one are not written.
  bool Atender();

 private:
  // Queues the block being filled and moves to the next once it is free. False after a failure.
  bool Entregar();
  template <class Condicion>
  void Esperar(std::unique_lock<std::mutex>& l, Condicion lista);
  char* Bloque(std::size_t i) const { return bloques_.Datos() + i * kBloque; }

  Destino& salida_;
  const Paginas bloques_;
  std::size_t llenos_[kBloques] = {};  // bytes in each block
  std::size_t llenando_ = 0;           // converting thread: the block it fills
  std::size_t primero_ = 0;            // writing thread: the oldest queued block
  std::mutex cerrojo_;
  std::condition_variable cambio_;
  // Changed under the lock; read without it while a thread spins.
  std::atomic<std::size_t> enCola_{0};  // queued blocks, the one being written included
  std::atomic<bool> cerrado_{false};
  std::atomic<bool> fallo_{false};
};

}  // namespace tildora
