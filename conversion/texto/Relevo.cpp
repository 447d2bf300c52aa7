#include "Relevo.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tildora {
namespace {

// A thread put to sleep may wake up late, on a virtual machine by longer than a block takes to
// convert or write; a thread that has to wait spins this long first.
constexpr std::chrono::microseconds kGiro{1000};

void Pausa() {
#if defined(__SSE2__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Streams the bytes past the caches where it can, so that the writing thread reads them from
// memory rather than taking each line from this thread's cache, and this thread, when it fills
// the block again, does not have to take the lines back.
void Copiar(char* destino, const char* origen, std::size_t n) {
#if defined(__SSE2__)
  const std::size_t desalineados =
      std::min(n, (16 - reinterpret_cast<std::uintptr_t>(destino) % 16) % 16);
  std::memcpy(destino, origen, desalineados);
  destino += desalineados, origen += desalineados, n -= desalineados;
  for (; n >= 64; n -= 64, destino += 64, origen += 64) {
    for (int k = 0; k < 4; ++k) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(destino + 16 * k),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(origen + 16 * k)));
    }
  }
  _mm_sfence();  // the streamed bytes are in memory before the block is handed over
#endif
  std::memcpy(destino, origen, n);
}

}  // namespace

Relevo::Relevo(Destino& salida) : salida_(salida), bloques_(kBloques * kBloque) {}

template <class Condicion>
void Relevo::Esperar(std::unique_lock<std::mutex>& l, Condicion lista) {
  if (lista()) return;
  l.unlock();
  const auto hasta = std::chrono::steady_clock::now() + kGiro;
  while (!lista() && std::chrono::steady_clock::now() < hasta) Pausa();
  l.lock();
  cambio_.wait(l, lista);
}

bool Relevo::Escribir(const char* datos, std::size_t n) {
  while (n > 0) {
    if (llenos_[llenando_] == kBloque && !Entregar()) return false;
    const std::size_t parte = std::min(n, kBloque - llenos_[llenando_]);
    Copiar(Bloque(llenando_) + llenos_[llenando_], datos, parte);
    llenos_[llenando_] += parte;
    datos += parte;
    n -= parte;
  }
  return !fallo_;
}

bool Relevo::Entregar() {
  std::unique_lock<std::mutex> l(cerrojo_);
  ++enCola_;
  cambio_.notify_all();
  Esperar(l, [this] { return enCola_ < kBloques || fallo_; });
  llenando_ = (llenando_ + 1) % kBloques;
  llenos_[llenando_] = 0;
  return !fallo_;
}

void Relevo::Cerrar() {
  const std::lock_guard<std::mutex> l(cerrojo_);
  if (llenos_[llenando_] > 0) ++enCola_;
  cerrado_ = true;
  cambio_.notify_all();
}

bool Relevo::Atender() {
  std::unique_lock<std::mutex> l(cerrojo_);
  for (;;) {
    Esperar(l, [this] { return enCola_ > 0 || cerrado_; });
    if (enCola_ == 0) return !fallo_;
    l.unlock();
    const bool escrito = !fallo_ && salida_.Escribir(Bloque(primero_), llenos_[primero_]);
    l.lock();
    if (!escrito) fallo_ = true;
    primero_ = (primero_ + 1) % kBloques;
    --enCola_;
    cambio_.notify_all();
  }
}

}  // namespace tildora
