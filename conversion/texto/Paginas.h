// Buffers for the system's reads and writes.
#pragma once

#include <cstddef>
#include <memory>

namespace tildora {

// The system copies between a file and memory several times faster when both sides start on
// a page than when the memory is a few bytes off.
constexpr std::size_t kPagina = 4096;

// The block of a conversion's reads, writes and copies. Large writes cost the system much less
// per byte than small ones; blocks of this size still stay in the processor's cache beside the
// one being converted.
constexpr std::size_t kBloque = 256 * 1024;

// Zeroed memory of whole pages, starting on one.
class Paginas {
 public:
  explicit Paginas(std::size_t bytes)
      : paginas_(std::make_unique<Pagina[]>((bytes + kPagina - 1) / kPagina)),
        tamano_((bytes + kPagina - 1) / kPagina * kPagina) {}

  char* Datos() const { return reinterpret_cast<char*>(paginas_.get()); }
  std::size_t Tamano() const { return tamano_; }

 private:
  struct alignas(kPagina) Pagina {
    char bytes[kPagina];
  };
  std::unique_ptr<Pagina[]> paginas_;
  std::size_t tamano_;
};

}  // namespace tildora
