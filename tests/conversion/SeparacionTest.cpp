#include "Separacion.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>

#include <thread>

namespace tildora {
namespace {

cpu_set_t Procesadores() {
  cpu_set_t m;
  CPU_ZERO(&m);
  EXPECT_EQ(sched_getaffinity(0, sizeof m, &m), 0);
  return m;
}

cpu_set_t Uno(int cpu) {
  cpu_set_t m;
  CPU_ZERO(&m);
  CPU_SET(cpu, &m);
  return m;
}

// The caller's thread is held to one processor and the other thread kept off it, however the
// system would have placed them; both get back what they had.
TEST(Separacion, CadaHiloEnProcesadoresPropiosMientrasDura) {
  const cpu_set_t antes = Procesadores();
  if (CPU_COUNT(&antes) < 2) GTEST_SKIP() << "one processor";
  {
    const Separacion separacion;
    const cpu_set_t propio = Procesadores();
    ASSERT_EQ(CPU_COUNT(&propio), 1);
    const int cpu = sched_getcpu();
    EXPECT_TRUE(CPU_ISSET(cpu, &propio));

    cpu_set_t otros = antes;
    CPU_CLR(cpu, &otros);
    std::thread([&] {
      separacion.Apartar();
      const cpu_set_t apartado = Procesadores();
      EXPECT_TRUE(CPU_EQUAL(&apartado, &otros));
      EXPECT_NE(sched_getcpu(), cpu);
    }).join();
  }
  const cpu_set_t despues = Procesadores();
  EXPECT_TRUE(CPU_EQUAL(&despues, &antes));
}

// A thread already held to one processor (as under taskset) keeps it, and so does the other.
TEST(Separacion, UnSoloProcesadorNoCambiaNada) {
  const cpu_set_t antes = Procesadores();
  const int cpu = sched_getcpu();
  const cpu_set_t solo = Uno(cpu);
  ASSERT_EQ(sched_setaffinity(0, sizeof solo, &solo), 0);
  {
    const Separacion separacion;
    std::thread([&] {
      separacion.Apartar();
      const cpu_set_t apartado = Procesadores();
      EXPECT_TRUE(CPU_EQUAL(&apartado, &solo));
    }).join();
  }
  const cpu_set_t despues = Procesadores();
  EXPECT_TRUE(CPU_EQUAL(&despues, &solo));
  ASSERT_EQ(sched_setaffinity(0, sizeof antes, &antes), 0);
}

}  // namespace
}  // namespace tildora
#endif
