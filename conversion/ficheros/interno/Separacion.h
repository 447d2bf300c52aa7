// Where the two threads of a conversion run.
#pragma once

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tildora {

// While it lives, holds the thread that made it to the processor it runs on and the other thread
// to the rest. Left to itself the system may keep two threads that hand blocks to each other on
// one processor, where neither overlaps the other: on a virtual machine, with other processors
// idle, it often started a new thread beside the one that made it and moved a woken thread to
// the one that woke it. With a single processor, or where the system cannot say, nothing
// changes.
class Separacion {
 public:
  explicit Separacion(std::thread& otro);
  ~Separacion();
  Separacion(const Separacion&) = delete;
  Separacion& operator=(const Separacion&) = delete;

 private:
#if defined(__linux__)
  cpu_set_t antes_;  // this thread's processors before
  bool cambiado_ = false;
#endif
};

}  // namespace tildora
