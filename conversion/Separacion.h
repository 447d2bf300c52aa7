// Where the two threads of a conversion run.
#pragma once

#if defined(__linux__)
#include <sched.h>
#endif

namespace tildora {

// While it lives, holds the thread that made it to the processor it runs on and the thread that
// calls Apartar to the others. Left to itself the system may keep two threads that hand blocks to
// each other on one processor, where neither overlaps the other: on a virtual machine it counts
// processors whose host thread is not running as busy even while they are idle, and moves the
// woken thread to the one that woke it. With a single processor, or where the system cannot
// say, nothing changes.
class Separacion {
 public:
  Separacion();
  ~Separacion();
  Separacion(const Separacion&) = delete;
  Separacion& operator=(const Separacion&) = delete;

  // On the other thread.
  void Apartar() const;

 private:
#if defined(__linux__)
  cpu_set_t antes_;  // the processors the thread that made it had
  int propio_ = -1;  // the one it is held to; -1 when nothing changed
#endif
};

}  // namespace tildora
