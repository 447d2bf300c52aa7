// What the walk hands on for each page: the folder that holds it, open, its name there and the
// identity of the file seen.
#include "Recorrido.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "Apoyo.h"
#include "Manejador.h"

namespace tildora {
namespace {

namespace fs = std::filesystem;
using prueba::DirectorioTemporal;
using prueba::Leer;

// Through the held folder and the name, and through `apertura`, each page is the very file the
// walk saw, even once its path leads to another tree.
TEST(Recorrido, CadaPaginaConSuCarpetaAbierta) {
  DirectorioTemporal dir;
  const std::string nombres[] = {"sitio/a.html", "sitio/sub/b.html"};
  fs::create_directories(dir / "sitio/sub");
  for (const std::string& nombre : nombres) prueba::Escribir(dir / nombre, nombre);
  const Recorrido recorrido = Recorrer(dir / "sitio");
  EXPECT_TRUE(recorrido.errores.empty());
  ASSERT_EQ(recorrido.paginas.size(), 2u);

  fs::rename(dir / "sitio", dir / "movido");
  fs::create_directories(dir / "sitio/sub");
  for (const std::string& nombre : nombres) prueba::Escribir(dir / nombre, "otra");
  for (std::size_t i = 0; i < 2; ++i) {
    const PaginaRecorrida& pagina = recorrido.paginas[i];
    EXPECT_EQ(pagina.ruta, dir / nombres[i]);
    EXPECT_EQ(pagina.nombre, fs::path(nombres[i]).filename());
    struct stat st;
    ASSERT_EQ(fstatat(pagina.carpeta->get(), pagina.nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(pagina.identidad, (Identidad{st.st_dev, st.st_ino})) << pagina.ruta;
    EXPECT_EQ(Leer(pagina.apertura), nombres[i]) << pagina.apertura;
  }
}

}  // namespace
}  // namespace tildora
