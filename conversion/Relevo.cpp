/*
 * A one-block slot passes output between two threads: a non-null datos_ means full, and clearing
 * it lets the converter continue.
 */
#include "Relevo.h"

namespace tildora {

bool Relevo::Escribir(const char* datos, std::size_t n) {
  std::unique_lock<std::mutex> l(cerrojo_);
  cambio_.wait(l, [this] { return datos_ == nullptr; });
  if (fallo_) return false;
  datos_ = datos;
  n_ = n;
  cambio_.notify_all();
  return true;
}

void Relevo::Cerrar() {
  const std::lock_guard<std::mutex> l(cerrojo_);
  cerrado_ = true;
  cambio_.notify_all();
}

bool Relevo::Atender() {
  std::unique_lock<std::mutex> l(cerrojo_);
  for (;;) {
    cambio_.wait(l, [this] { return datos_ != nullptr || cerrado_; });
    if (datos_ == nullptr) return !fallo_;
    const char* const datos = datos_;
    const std::size_t n = n_;
    // The write runs unlocked, but datos_ stays set until it ends, so Escribir keeps waiting and
    // cannot replace the block.
    l.unlock();
    const bool escrito = !fallo_ && salida_.Escribir(datos, n);
    l.lock();
    fallo_ = fallo_ || !escrito;
    datos_ = nullptr;
    cambio_.notify_all();
  }
}

}  // namespace tildora
