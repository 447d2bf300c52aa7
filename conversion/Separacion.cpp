/*
 * Binds the constructing thread to its current processor and gives its old mask back on
 * destruction, which must therefore run on that same thread.
 */
#include "Separacion.h"

namespace tildora {

#if defined(__linux__)

Separacion::Separacion() {
  CPU_ZERO(&antes_);
  if (sched_getaffinity(0, sizeof antes_, &antes_) != 0 || CPU_COUNT(&antes_) < 2) return;
  const int actual = sched_getcpu();
  if (actual < 0 || actual >= CPU_SETSIZE || !CPU_ISSET(actual, &antes_)) return;
  cpu_set_t solo;
  CPU_ZERO(&solo);
  CPU_SET(actual, &solo);
  if (sched_setaffinity(0, sizeof solo, &solo) == 0) propio_ = actual;
}

Separacion::~Separacion() {
  if (propio_ >= 0) (void)sched_setaffinity(0, sizeof antes_, &antes_);
}

void Separacion::Apartar() const {
  if (propio_ < 0) return;
  cpu_set_t otros = antes_;
  // With antes_ {0, 1, 2} and propio_ 1 the caller gets {0, 2}; never empty, as the constructor
  // required two processors.
  CPU_CLR(propio_, &otros);
  (void)sched_setaffinity(0, sizeof otros, &otros);
}

#else

Separacion::Separacion() = default;
Separacion::~Separacion() = default;
void Separacion::Apartar() const {}

#endif

}  // namespace tildora
