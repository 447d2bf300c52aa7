// What the system gives for an open file, folder or lock, owned: a descriptor on POSIX, a HANDLE
// on Windows.
#pragma once

#include <system_error>
#include <utility>

namespace tildora {

// Closed when it goes, unless moved away.
class Manejador {
 public:
#ifdef _WIN32
  using Nativo = void*;  // a HANDLE
  static constexpr Nativo kNinguno = nullptr;
#else
  using Nativo = int;
  static constexpr Nativo kNinguno = -1;
#endif

  Manejador() = default;
  // Takes what a system call returned, its "none" of a failed call included.
  explicit Manejador(Nativo nativo);
  Manejador(Manejador&& otro) noexcept : nativo_(std::exchange(otro.nativo_, kNinguno)) {}
  Manejador& operator=(Manejador&& otro) noexcept {
    if (this != &otro) {
      Cerrar();
      nativo_ = std::exchange(otro.nativo_, kNinguno);
    }
    return *this;
  }
  Manejador(const Manejador&) = delete;
  Manejador& operator=(const Manejador&) = delete;
  ~Manejador() {
    Cerrar();
  }

  explicit operator bool() const {
    return nativo_ != kNinguno;
  }
  Nativo get() const {
    return nativo_;
  }
  // Closes it now. The system's error of a failed close, which may be that of a write.
  std::error_code Cerrar();

 private:
  Nativo nativo_ = kNinguno;
};

// What the last failed system call of the calling thread left: errno, or GetLastError().
std::error_code UltimoError();

}  // namespace tildora
