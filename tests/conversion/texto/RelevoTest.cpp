// The hand-over between the converting and the writing thread, driven as a conversion drives it:
// another thread writes into the Relevo and closes it, this one writes the blocks out.
#include "Relevo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tildora {
namespace {

constexpr std::size_t kBloques = Relevo::kBloques;

// Keeps each write apart. Refuses the write numbered `falla` (from 0), and notes any write after
// it; `lenta` takes a while over each, so that the ring fills and the converting thread waits.
class Registro final : public Destino {
 public:
  explicit Registro(std::size_t falla = SIZE_MAX, bool lenta = false)
      : falla_(falla), lenta_(lenta) {}
  bool Escribir(const char* datos, std::size_t n) override {
    if (fallado_) ++trasFallo;
    if (lenta_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (escrituras.size() == falla_ || fallado_) {
      fallado_ = true;
      return false;
    }
    escrituras.emplace_back(datos, n);
    return true;
  }
  std::string Todo() const {
    std::string todo;
    for (const std::string& e : escrituras) todo += e;
    return todo;
  }
  std::vector<std::string> escrituras;
  int trasFallo = 0;

 private:
  const std::size_t falla_;
  const bool lenta_;
  bool fallado_ = false;
};

struct Relevado {
  bool escrito;           // Atender: every block written
  bool aceptado;          // the converting thread's writes all accepted
  std::size_t entregado;  // bytes the converting thread handed over
};

// Hands the first `hasta` bytes of `texto` over in pieces of `trozo` bytes from another thread,
// which stops at its first refused write, and writes them out on this one.
Relevado Relevar(Destino& salida, std::string_view texto, std::size_t trozo,
                 std::size_t hasta = SIZE_MAX) {
  Relevo relevo(salida);
  Relevado r{false, true, 0};
  hasta = std::min(hasta, texto.size());
  std::thread conversion([&] {
    while (r.entregado < hasta && r.aceptado) {
      const std::size_t n = std::min(trozo, hasta - r.entregado);
      r.aceptado = relevo.Escribir(texto.data() + r.entregado, n);
      r.entregado += n;
    }
    relevo.Cerrar();
  });
  r.escrito = relevo.Atender();
  conversion.join();
  return r;
}

// Bytes that differ from block to block and within one, so that a block out of place, or one
// written twice, shows.
std::string Texto(std::size_t n) {
  std::string texto(n, '\0');
  for (std::size_t i = 0; i < n; ++i) texto[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
  return texto;
}

// Every size around a block and the ring, each handed over whole, a byte at a time, in pieces
// that cross the blocks' edges and in pieces larger than a block: the bytes arrive in order, in
// full blocks but a short last one, and nothing more.
TEST(Relevo, BloquesEnteros) {
  const std::size_t tamanos[] = {0,
                                 1,
                                 kBloque - 1,
                                 kBloque,
                                 kBloque + 1,
                                 kBloques * kBloque,
                                 kBloques * kBloque + 1,
                                 10 * kBloque + 123};
  const std::size_t trozos[] = {SIZE_MAX, 1, 4097, 3 * kBloque + 5};
  for (const std::size_t tamano : tamanos) {
    const std::string texto = Texto(tamano);
    for (const std::size_t trozo : trozos) {
      Registro salida;
      const Relevado r = Relevar(salida, texto, trozo);
      EXPECT_TRUE(r.escrito && r.aceptado);
      ASSERT_TRUE(salida.Todo() == texto) << tamano << " bytes in pieces of " << trozo;
      EXPECT_EQ(salida.escrituras.size(), (tamano + kBloque - 1) / kBloque) << tamano;
      for (std::size_t i = 0; i + 1 < salida.escrituras.size(); ++i) {
        EXPECT_EQ(salida.escrituras[i].size(), kBloque) << tamano << ", write " << i;
      }
    }
  }
}

// A write that fails at block k, the first, inside the ring, when the ring is full, past it, or
// on the short last one: Atender reports it, the blocks before it are whole, none is written
// after it, and the converting thread is told and never left waiting.
TEST(Relevo, FalloEnElBloqueK) {
  const std::size_t bloques = 3 * kBloques;
  const std::string texto = Texto(bloques * kBloque + 999);
  for (const std::size_t k :
       {std::size_t{0}, std::size_t{1}, kBloques - 1, kBloques, kBloques + 2, bloques}) {
    for (const bool lenta : {false, true}) {
      for (const std::size_t trozo : {std::size_t{1}, std::size_t{65536}, SIZE_MAX}) {
        Registro salida(k, lenta);
        const Relevado r = Relevar(salida, texto, trozo);
        const std::string caso = "block " + std::to_string(k) + (lenta ? ", slow" : "") +
                                 ", pieces of " + std::to_string(trozo);
        EXPECT_FALSE(r.escrito) << caso;
        EXPECT_EQ(salida.trasFallo, 0) << caso;
        ASSERT_EQ(salida.escrituras.size(), k) << caso;
        EXPECT_TRUE(salida.Todo() == texto.substr(0, k * kBloque)) << caso;
        // Told at the latest once the ring is full again; the last block may be closed first.
        if (k < bloques && trozo != SIZE_MAX) {
          EXPECT_FALSE(r.aceptado) << caso;
          EXPECT_LE(r.entregado, (k + kBloques + 1) * kBloque) << caso;
        }
      }
    }
  }
}

// The converting thread stops early (a read error) and closes: what it handed over, a part of
// a block included, is written, and Atender returns.
TEST(Relevo, ElHiloQueConvierteSeDetiene) {
  const std::string texto = Texto(8 * kBloque);
  for (const std::size_t hasta :
       {std::size_t{0}, std::size_t{5}, kBloque, 2 * kBloque + 17, kBloques * kBloque + 1}) {
    Registro salida(SIZE_MAX, true);
    const Relevado r = Relevar(salida, texto, 4096, hasta);
    EXPECT_TRUE(r.escrito && r.aceptado) << hasta;
    EXPECT_TRUE(salida.Todo() == texto.substr(0, hasta)) << hasta;
  }
}

}  // namespace
}  // namespace tildora
