/*
 * Splits the calling thread's processor mask in two through the Linux scheduler calls and puts
 * that thread's mask back on destruction; elsewhere both do nothing.
 */
#include "Separacion.h"

#if defined(__linux__)
#include <pthread.h>
#endif

namespace tildora {

#if defined(__linux__)

Separacion::Separacion(std::thread& otro) {
  CPU_ZERO(&antes_);
  if (sched_getaffinity(0, sizeof antes_, &antes_) != 0 || CPU_COUNT(&antes_) < 2) return;
  const int cpu = sched_getcpu();
  if (cpu < 0 || cpu >= CPU_SETSIZE) return;
  const auto actual = static_cast<std::size_t>(cpu);
  if (!CPU_ISSET(actual, &antes_)) return;
  // The other first, so that it never waits behind this one for the same processor.
  cpu_set_t resto = antes_;
  // With processors 0 to 3 and the caller on 2, `resto` keeps 0, 1 and 3.
  CPU_CLR(actual, &resto);
  if (pthread_setaffinity_np(otro.native_handle(), sizeof resto, &resto) != 0) return;
  cpu_set_t solo;
  CPU_ZERO(&solo);
  CPU_SET(actual, &solo);
  cambiado_ = sched_setaffinity(0, sizeof solo, &solo) == 0;
}

Separacion::~Separacion() {
  // 0 means the calling thread, so the thread that made it must destroy it.
  if (cambiado_) (void)sched_setaffinity(0, sizeof antes_, &antes_);
}

#else

Separacion::Separacion(std::thread&) {}
Separacion::~Separacion() = default;

#endif

}  // namespace tildora
