// The whole page's blocks marked a block ahead of their conversion, on a thread of their own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "Marcador.h"
#include "Paginas.h"

namespace tildora {

// A ring of blocks, each in turn read by the converting thread, marked by the marking thread
// and converted by the converting thread: the tokenizer takes about as long as the conversion,
// and each runs beside the other. A block belongs to the converting thread from Libre until
// Leido and from Siguiente until Devolver, and to the marking thread from PorMarcar until
// Marcado.
class Adelanto {
 public:
  static constexpr std::size_t kBloque = 256 * 1024;
  // One being read or converted, one being marked, one marked between them.
  static constexpr std::size_t kBloques = 3;

  struct Bloque {
    explicit Bloque(std::size_t bytes) : datos(bytes) {}
    Paginas datos;
    std::size_t n = 0;  // bytes of the page it holds
    std::vector<Marca> marcas;
    bool xml = false;
  };

  Adelanto();

  // Converting thread: a free block to read into, without waiting; nothing when none is.
  Bloque* Libre();
  // Converting thread: the block read goes to be marked.
  void Leido();
  // Converting thread: no more blocks are read.
  void Cerrar();
  // Converting thread: the oldest block, once marked; nothing when no more come.
  Bloque* Siguiente();
  void Devolver();

  // Marking thread: the next block to mark, waiting for it; nothing at the end.
  Bloque* PorMarcar();
  void Marcado();

  // Either thread: both stop.
  void Parar();

 private:
  std::vector<Bloque> bloques_;
  std::size_t primero_ = 0;   // the oldest block taken
  std::size_t leidos_ = 0;    // read, not yet marked
  std::size_t marcados_ = 0;  // marked, not yet converted
  std::size_t usados_ = 0;    // taken and not given back
  bool cerrado_ = false, parado_ = false;
  std::mutex cerrojo_;
  std::condition_variable cambio_;
};

}  // namespace tildora
