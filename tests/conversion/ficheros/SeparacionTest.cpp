#include "Separacion.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>

#include <future>
#include <thread>

#include "Apoyo.h"

namespace tildora {
namespace {

using prueba::Procesadores;

cpu_set_t Uno(int cpu) {
  cpu_set_t m;
  CPU_ZERO(&m);
  CPU_SET(cpu, &m);
  return m;
}

// The other thread is kept off the processor the caller's thread is held to, however the system
// would have placed them; the caller's thread gets back what it had.
TEST(Separacion, CadaHiloEnProcesadoresPropiosMientrasDura) {
  const cpu_set_t antes = Procesadores();
  if (CPU_COUNT(&antes) < 2) GTEST_SKIP() << "one processor";
  std::promise<void> separados;
  cpu_set_t otros = antes;
  int cpu = -1;
  std::thread otro([&, listo = separados.get_future()] {
    listo.wait();
    const cpu_set_t apartado = Procesadores();
    EXPECT_TRUE(CPU_EQUAL(&apartado, &otros));
    EXPECT_NE(sched_getcpu(), cpu);
  });
  {
    const Separacion separacion(otro);
    const cpu_set_t propio = Procesadores();
    ASSERT_EQ(CPU_COUNT(&propio), 1);
    cpu = sched_getcpu();
    EXPECT_TRUE(CPU_ISSET(cpu, &propio));
    CPU_CLR(cpu, &otros);
    separados.set_value();
    otro.join();
  }
  const cpu_set_t despues = Procesadores();
  EXPECT_TRUE(CPU_EQUAL(&despues, &antes));
}

// Threads already held to one processor (as under taskset) keep it.
TEST(Separacion, UnSoloProcesadorNoCambiaNada) {
  const cpu_set_t antes = Procesadores();
  const cpu_set_t solo = Uno(sched_getcpu());
  ASSERT_EQ(sched_setaffinity(0, sizeof solo, &solo), 0);
  std::promise<void> hecho;
  std::thread otro([&, listo = hecho.get_future()] {
    listo.wait();
    const cpu_set_t apartado = Procesadores();
    EXPECT_TRUE(CPU_EQUAL(&apartado, &solo));
  });
  {
    const Separacion separacion(otro);
    hecho.set_value();
    otro.join();
  }
  const cpu_set_t despues = Procesadores();
  EXPECT_TRUE(CPU_EQUAL(&despues, &solo));
  ASSERT_EQ(sched_setaffinity(0, sizeof antes, &antes), 0);
}

}  // namespace
}  // namespace tildora
#endif
