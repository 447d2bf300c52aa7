/*
 * Passes a fixed ring of blocks between two threads under one mutex. Each block goes through
 * Libre, Leido, PorMarcar, Marcado, Siguiente and Devolver in that order. Counters alone tell its
 * stage: from primero_ on lie the marked blocks, then those read, then one still being filled.
 */
#include "Adelanto.h"

namespace tildora {

Adelanto::Adelanto() {
  bloques_.reserve(kBloques);
  for (std::size_t i = 0; i < kBloques; ++i) bloques_.emplace_back(kBloque);
}

Adelanto::Bloque* Adelanto::Libre() {
  const std::lock_guard<std::mutex> l(cerrojo_);
  if (parado_ || usados_ == kBloques) return nullptr;
  // With primero_ 2 and usados_ 2 the slot is (2 + 2) % 3 = 1.
  return &bloques_[(primero_ + usados_++) % kBloques];
}

void Adelanto::Leido() {
  const std::lock_guard<std::mutex> l(cerrojo_);
  ++leidos_;
  cambio_.notify_all();
}

void Adelanto::Cerrar() {
  const std::lock_guard<std::mutex> l(cerrojo_);
  cerrado_ = true;
  cambio_.notify_all();
}

Adelanto::Bloque* Adelanto::Siguiente() {
  std::unique_lock<std::mutex> l(cerrojo_);
  // A block taken to read and never handed over is the last, empty one.
  cambio_.wait(l, [this] { return parado_ || marcados_ > 0 || (cerrado_ && leidos_ == 0); });
  if (parado_ || marcados_ == 0) return nullptr;
  return &bloques_[primero_];
}

void Adelanto::Devolver() {
  const std::lock_guard<std::mutex> l(cerrojo_);
  primero_ = (primero_ + 1) % kBloques;
  --marcados_;
  --usados_;
  cambio_.notify_all();
}

Adelanto::Bloque* Adelanto::PorMarcar() {
  std::unique_lock<std::mutex> l(cerrojo_);
  cambio_.wait(l, [this] { return parado_ || leidos_ > 0 || cerrado_; });
  if (parado_ || leidos_ == 0) return nullptr;
  return &bloques_[(primero_ + marcados_) % kBloques];
}

void Adelanto::Marcado() {
  const std::lock_guard<std::mutex> l(cerrojo_);
  // Counted as read until now, so that Siguiente, after Cerrar, still waits for a block being
  // marked.
  --leidos_;
  ++marcados_;
  cambio_.notify_all();
}

void Adelanto::Parar() {
  const std::lock_guard<std::mutex> l(cerrojo_);
  parado_ = true;
  cambio_.notify_all();
}

}  // namespace tildora
