// The progress of a batch, one line on standard error redrawn as it goes.
#pragma once

#include <cstddef>
#include <string_view>

namespace tildora {

class Progreso {
 public:
  // Shows nothing unless `activo`.
  Progreso(std::size_t total, bool activo) : total_(total), activo_(activo) {}
  Progreso(const Progreso&) = delete;
  Progreso& operator=(const Progreso&) = delete;
  ~Progreso() { Borrar(); }

  // "3 de 10: NOMBRE", in place of the line before.
  void Mostrar(std::size_t hechos, std::string_view nombre);
  // Leaves the line empty, the cursor at its start, so that other text may be written.
  void Borrar();

 private:
  const std::size_t total_;
  const bool activo_;
  std::size_t columnas_ = 0;  // of the line shown
};

}  // namespace tildora
