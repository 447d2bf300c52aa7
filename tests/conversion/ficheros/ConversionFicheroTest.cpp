#include "ConversionFichero.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "Apoyo.h"
#include "Conversor.h"
#include "DeteccionFichero.h"

namespace tildora {
namespace {

using prueba::DirectorioTemporal;

Codificacion DeUnaVez(std::string_view bytes) {
  DetectorCodificacion detector;
  detector.Alimentar(bytes);
  return detector.Resultado();
}

// Bytes that start, continue, break or complete UTF-8 sequences, and plain ones.
std::string Aleatorio(std::mt19937& azar) {
  static const unsigned char kAlfabeto[] = {'a',  '<',  0xC3, 0xA1, 0xE2, 0x82, 0xAC,
                                            0xF0, 0x9F, 0x98, 0x80, 0xBF, 0xED, 0xA0,
                                            0xFF, 0xEF, 0xBB, 0xC0, 0xF4, 0x90, 0xE0};
  std::string bytes(std::uniform_int_distribution<int>(0, 24)(azar), '\0');
  for (char& c : bytes) {
    c = static_cast<char>(
        kAlfabeto[std::uniform_int_distribution<std::size_t>(0, sizeof kAlfabeto - 1)(azar)]);
  }
  // Often whole valid text, so that cuts inside sequences are tried on files that stay UTF-8.
  if (azar() % 2 == 0) bytes = "a€\xF0\x9F\x98\x80ñ" + std::string(azar() % 5, 'b') + "á中";
  return bytes;
}

// Cut into parts anywhere, even inside a character, a file gets the encoding it has whole,
// whether one thread takes all the parts or each part has its own.
TEST(DetectarEnPartes, ComoDeUnaVez) {
  DirectorioTemporal dir;
  std::mt19937 azar(2010);
  for (int i = 0; i < 600; ++i) {
    const std::string bytes = Aleatorio(azar);
    prueba::Escribir(dir / "p.html", bytes);
    FicheroLectura origen;
    ASSERT_FALSE(origen.Abrir(dir / "p.html"));
    for (unsigned partes = 1; partes <= 8; ++partes) {
      for (const unsigned hilos : {1u, partes}) {
        EXPECT_EQ(DetectarEnPartes(origen, origen.Tamano(), {partes, hilos}), DeUnaVez(bytes))
            << testing::PrintToString(bytes) << " in " << partes << " parts, " << hilos
            << " threads";
      }
    }
  }
}

// A byte order mark decides even when another part finds invalid bytes first.
TEST(DetectarEnPartes, ElBomDecide) {
  DirectorioTemporal dir;
  prueba::Escribir(dir / "p.html", "\xEF\xBB\xBF" + std::string(40, 'a') + "canci\xF3n");
  FicheroLectura origen;
  ASSERT_FALSE(origen.Abrir(dir / "p.html"));
  EXPECT_EQ(DetectarEnPartes(origen, origen.Tamano(), {4, 4}), Codificacion::Utf8);
}

class Texto final : public Destino {
 public:
  bool Escribir(const char* datos, std::size_t n) override {
    texto.append(datos, n);
    return true;
  }
  std::string texto;
};

std::string ConvertidoDeUnaVez(Codificacion codificacion, std::string_view bytes, Alcance alcance) {
  Texto salida;
  Conversor conversor(codificacion, salida, Conversor::kBloqueSalida, alcance);
  conversor.ConvertirBloque(bytes);
  conversor.Terminar();
  return salida.texto;
}

// Several output blocks' worth, so that converting and writing run on two threads.
std::string PaginaGrande(bool utf8) {
  const std::string parrafo =
      utf8 ? "<p title=\"acción\">El niño comió «ñoquis» en Cádiz, 中文 😀.</p>\n"
           : prueba::Latin1("<p title=\"acción\">El niño comió «ñoquis» en Cádiz.</p>\r\n");
  std::string pagina;
  while (pagina.size() < 3 * 1024 * 1024) pagina += parrafo;
  return pagina;
}

// Writes slowly, checking that no block changes while it is being written.
class Lenta final : public Destino {
 public:
  bool Escribir(const char* datos, std::size_t n) override {
    const std::string bloque(datos, n);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(std::string_view(datos, n), bloque) << "block " << bloques << " changed";
    ++bloques;
    texto += bloque;
    return true;
  }
  std::string texto;
  int bloques = 0;
};

TEST(ConvertirFichero, EnDosHilosComoDeUnaVez) {
  DirectorioTemporal dir;
#if defined(__linux__)
  const cpu_set_t antes = prueba::Procesadores();
#endif
  for (const bool utf8 : {false, true}) {
    for (const Alcance alcance : {Alcance::Letras, Alcance::Todo}) {
      const std::string pagina = PaginaGrande(utf8);
      prueba::Escribir(dir / "p.html", pagina);
      FicheroLectura origen;
      ASSERT_FALSE(origen.Abrir(dir / "p.html"));
      Lenta salida;
      ASSERT_FALSE(ConvertirFichero(origen, std::nullopt, salida, alcance));
      const auto codificacion = utf8 ? Codificacion::Utf8 : Codificacion::Windows1252;
      EXPECT_EQ(salida.texto, ConvertidoDeUnaVez(codificacion, pagina, alcance));
      EXPECT_GT(salida.bloques, 3);
    }
  }
#if defined(__linux__)
  const cpu_set_t despues = prueba::Procesadores();
  EXPECT_TRUE(CPU_EQUAL(&despues, &antes)) << "the caller's thread gets its processors back";
#endif
}

// Fails its second write.
class Rota final : public Destino {
 public:
  bool Escribir(const char*, std::size_t) override { return ++escrituras < 2; }
  int escrituras = 0;
};

TEST(ConvertirFichero, UnaEscrituraFallidaLoDetiene) {
  DirectorioTemporal dir;
  prueba::Escribir(dir / "p.html", PaginaGrande(false));
  FicheroLectura origen;
  ASSERT_FALSE(origen.Abrir(dir / "p.html"));
  Rota salida;
  const auto fallo = ConvertirFichero(origen, std::nullopt, salida);
  ASSERT_TRUE(fallo);
  EXPECT_EQ(fallo->tipo, TipoFallo::Escritura);
  EXPECT_EQ(salida.escrituras, 2) << "nothing is written after a failed write";
}

}  // namespace
}  // namespace tildora
