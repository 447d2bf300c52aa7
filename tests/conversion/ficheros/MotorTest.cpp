// The engine's commands on real files and folders: what each does to the page and to the scratch
// folders, and the typed outcome of every failure.
#include "Motor.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Apoyo.h"
#include "Trabajo.h"

namespace tildora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using prueba::DirectorioTemporal;
using prueba::Existe;
using prueba::Latin1;
using prueba::Leer;
using prueba::Listar;

const std::string kPagina = Latin1("<html title=\"é\">\r\nCanción de España\r\n</html>\r\n");
const std::string kConvertida =
    "<html title=\"" + Latin1("é") + "\">\r\nCanci&oacute;n de Espa&ntilde;a\r\n</html>\r\n";
// What the test's folder holds besides its files: the state folder that stands for "C:".
#ifdef _WIN32
const std::string kEstado;  // "C:" is the system's own drive
#else
const std::string kEstado = "estado ";
#endif

std::string Nombre(TipoFallo tipo) {
  switch (tipo) {
    case TipoFallo::RutaVacia:
      return "RutaVacia";
    case TipoFallo::Origen:
      return "Origen";
    case TipoFallo::SinCasa:
      return "SinCasa";
    case TipoFallo::CarpetaInsegura:
      return "CarpetaInsegura";
    case TipoFallo::Destino:
      return "Destino";
    case TipoFallo::Turno:
      return "Turno";
    case TipoFallo::Lectura:
      return "Lectura";
    case TipoFallo::Escritura:
      return "Escritura";
    case TipoFallo::Nivel:
      return "Nivel";
    case TipoFallo::Memoria:
      return "Memoria";
    case TipoFallo::Reemplazo:
      return "Reemplazo";
    case TipoFallo::Cambiado:
      return "Cambiado";
    case TipoFallo::NoEsTexto:
      return "NoEsTexto";
    case TipoFallo::Ilegible:
      return "Ilegible";
    case TipoFallo::SalidaEsOrigen:
      return "SalidaEsOrigen";
  }
  return "?";
}

// The kind of failure, or "bien" with whether the page changed.
std::string Resumen(const Resultado& r) {
  if (r) return r->cambia ? "bien, cambia" : "bien, igual";
  return Nombre(r.fallo().tipo);
}

class GuardarTest : public testing::Test {
 protected:
  std::string Fuente(std::string_view contenido, const std::string& nombre = "pagina.html") {
    std::string ruta = dir / nombre;
    prueba::Escribir(ruta, contenido);
    return ruta;
  }
  // Nothing of ours is left: the drive folder holds only the lock.
  void ExpectUnidadLimpia() const {
#ifdef _WIN32
    EXPECT_FALSE(Existe(dir.Temporal()));  // the lock is a mutex, the drive the system's
#else
    EXPECT_EQ(Listar(dir.Unidad()), "tildora.lock");
#endif
  }

  DirectorioTemporal dir;
};

// A path that leads to no regular file fails before anything is touched, the scratch folders
// included.
TEST_F(GuardarTest, OrigenesQueNoSeAbren) {
  fs::create_directory(dir / "carpeta");
#ifdef _WIN32
  const std::string especial = "NUL";  // a device
#else
  const std::string especial = dir / "tubo";
  ASSERT_EQ(mkfifo(especial.c_str(), 0600), 0);
#endif
  struct Caso {
    std::string ruta;
    TipoFallo tipo;
    std::errc sistema;  // on POSIX
  };
  const Caso casos[] = {
      {"", TipoFallo::RutaVacia, {}},
      {"   ", TipoFallo::Origen, std::errc::no_such_file_or_directory},  // not empty
      {dir / "no-existe.html", TipoFallo::Origen, std::errc::no_such_file_or_directory},
      {dir / "carpeta", TipoFallo::Origen, std::errc::is_a_directory},
      {especial, TipoFallo::Origen, std::errc::no_such_device},
  };
  for (const Caso& caso : casos) {
    const Resultado r = Guardar(caso.ruta);
    ASSERT_FALSE(r) << caso.ruta;
    EXPECT_EQ(Nombre(r.fallo().tipo), Nombre(caso.tipo)) << caso.ruta;
    EXPECT_EQ(r.fallo().ruta, caso.ruta);
#ifndef _WIN32
    if (caso.tipo == TipoFallo::Origen) {
      EXPECT_EQ(r.fallo().sistema, caso.sistema) << caso.ruta;
    }
#endif
    EXPECT_FALSE(Existe(dir.Unidad())) << caso.ruta;
  }
}

// What a page becomes, and that nothing else is left: the scratch folders it made are gone
// again, and a page that needs no change is not replaced.
TEST_F(GuardarTest, Convierte) {
  struct Caso {
    const char* nombre;
    std::string pagina;
    std::optional<Codificacion> codificacion;
    std::string convertida;
    bool cambia;
  };
  const std::string lineas = "&aacute;\n<b>&eacute;</b>\r\n&ntilde;\r\n";
  const std::string utf8 = "<p title=\"ñ\">Canción 中文 語 韓</p>\nÑandú\n";
  const std::string utf8Convertida =
      "<p title=\"ñ\">Canci&oacute;n 中文 語 韓</p>\n&Ntilde;and&uacute;\n\r\n";
  const Caso casos[] = {
      {"pagina", kPagina, {}, kConvertida, true},
      // A lone CR ends a line; a lone LF does not.
      {"lineas", Latin1("á\n<b>é</b>\rñ"), {}, lineas, true},
      // A second run gives the same file, and leaves it as it is.
      {"ya_convertida", lineas, {}, lineas, false},
      {"vacia", "", {}, "", false},
      {"utf8", utf8, {}, utf8Convertida, true},
      {"utf8_con_bom", "\xEF\xBB\xBF" + utf8, {}, "\xEF\xBB\xBF" + utf8Convertida, true},
      // Valid UTF-8 at first, then a Latin-1 byte: the whole file is Windows-1252; 0xC3 is Ã,
      // 0xB3 is ³, neither in the table.
      {"utf8_invalido", "Canción \xF1", {}, "Canci\xC3\xB3n &ntilde;\r\n", true},
      {"forzada_1252", "Canción", Codificacion::Windows1252, "Canci\xC3\xB3n\r\n", true},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    const std::string ruta = Fuente(caso.pagina);
    Opciones opciones;
    opciones.codificacion = caso.codificacion;
    EXPECT_EQ(Resumen(Guardar(ruta, opciones)), caso.cambia ? "bien, cambia" : "bien, igual");
    EXPECT_EQ(Leer(ruta), caso.convertida);
    EXPECT_FALSE(Existe(dir.Temporal()));
    ExpectUnidadLimpia();
    EXPECT_EQ(Listar(dir.Ruta()), kEstado + "pagina.html");
  }
}

TEST_F(GuardarTest, TemporalViejoSeBorra) {
  const std::string ruta = Fuente(kPagina);
  fs::create_directories(fs::path(dir.Temporal()).parent_path());
  prueba::Escribir(dir.Temporal(), "viejo");
  EXPECT_EQ(Resumen(Guardar(ruta)), "bien, cambia");
  EXPECT_EQ(Leer(ruta), kConvertida);
  EXPECT_FALSE(Existe(dir.Temporal()));
}

// Directories that were there before are not the program's to remove, even when empty.
TEST_F(GuardarTest, DirectoriosQueYaExistianSeQuedan) {
#ifdef _WIN32
  GTEST_SKIP() << "C:\\WINDOWS is the system's own folder";
#else
  for (const char* previo : {"WINDOWS", "WINDOWS/TEMP", "WINDOWS/otro"}) {
    fs::remove_all(dir.Unidad());
    fs::create_directories(dir.Unidad() + "/" + previo);
    const std::string ruta = Fuente(kPagina);
    EXPECT_EQ(Resumen(Guardar(ruta)), "bien, cambia") << previo;
    EXPECT_EQ(Leer(ruta), kConvertida);
    EXPECT_TRUE(fs::is_directory(dir.Unidad() + "/" + previo)) << previo;
    if (std::string(previo) == "WINDOWS") {
      EXPECT_FALSE(Existe(dir.Unidad() + "/WINDOWS/TEMP")) << "made by this run, so removed";
    }
    EXPECT_FALSE(Existe(dir.Temporal()));
  }
#endif
}

TEST_F(GuardarTest, TemporalImposibleDeCrear) {
#ifdef _WIN32
  GTEST_SKIP() << "C:\\WINDOWS is the system's own folder";
#else
  const std::string ruta = Fuente(kPagina);
  fs::create_directories(dir.Unidad());
  prueba::Escribir(dir.Unidad() + "/WINDOWS", "un fichero, no un directorio");
  const Resultado r = Guardar(ruta);
  ASSERT_FALSE(r);
  EXPECT_EQ(Nombre(r.fallo().tipo), "Destino");
  EXPECT_EQ(r.fallo().ruta, dir.Unidad() + "/WINDOWS");
  EXPECT_EQ(r.fallo().sistema, std::errc::not_a_directory);
  EXPECT_EQ(Leer(ruta), kPagina);
  EXPECT_EQ(Leer(dir.Unidad() + "/WINDOWS"), "un fichero, no un directorio");
#endif
}

TEST_F(GuardarTest, OrigenDeSoloLecturaNoSeCambiaNiSiendoRoot) {
  const std::string ruta = Fuente(kPagina);
  fs::permissions(ruta, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Resultado r = Guardar(ruta);
  ASSERT_FALSE(r);
  EXPECT_EQ(Nombre(r.fallo().tipo), "Reemplazo");
  EXPECT_EQ(r.fallo().ruta, ruta);
  EXPECT_EQ(r.fallo().sistema, std::errc::permission_denied);
  EXPECT_EQ(Leer(ruta), kPagina);
  EXPECT_EQ(Listar(dir.Ruta()), kEstado + "pagina.html");
  ExpectUnidadLimpia();
}

TEST_F(GuardarTest, ConservaPermisosYPropietario) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX permission bits and owners";
#else
  const std::string ruta = Fuente(kPagina);
  ASSERT_EQ(chmod(ruta.c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(ruta.c_str(), 1234, 5678), 0);
  }
  EXPECT_EQ(Resumen(Guardar(ruta)), "bien, cambia");
  struct stat st;
  ASSERT_EQ(stat(ruta.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
  EXPECT_EQ(Leer(ruta), kConvertida);
#endif
}

TEST_F(GuardarTest, EnlaceSimbolicoSigueSiendoEnlace) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX symbolic links";
#else
  const std::string destino = Fuente(kPagina, "real.html");
  fs::create_directory(dir / "enlaces");
  const std::string enlace = dir / "enlaces/pagina.html";
  fs::create_symlink("../real.html", enlace);
  EXPECT_EQ(Resumen(Guardar(enlace)), "bien, cambia");
  EXPECT_TRUE(fs::is_symlink(enlace));
  EXPECT_EQ(fs::read_symlink(enlace), "../real.html");
  EXPECT_EQ(Leer(destino), kConvertida);
  EXPECT_EQ(Listar(dir / "enlaces"), "pagina.html");
#endif
}

TEST_F(GuardarTest, NivelDesbordadoNoReemplaza) {
  const std::string contenido = std::string(32768, '<') + Latin1("á");
  const std::string ruta = Fuente(contenido);
  const Resultado r = Guardar(ruta);
  ASSERT_FALSE(r);
  EXPECT_EQ(Nombre(r.fallo().tipo), "Nivel");
  EXPECT_EQ(r.fallo().ruta, ruta);
  EXPECT_EQ(Leer(ruta), contenido);
  ExpectUnidadLimpia();
}

// The scratch lives on another filesystem than the source: the new content is copied beside the
// source and renamed over it, and a copy left by a killed run is replaced.
TEST_F(GuardarTest, TemporalEnOtroSistemaDeFicheros) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX mounts; the Windows tests map another drive";
#else
  struct stat enTmp, enShm;
  if (stat(dir.Ruta().c_str(), &enTmp) != 0 || stat("/dev/shm", &enShm) != 0 ||
      enTmp.st_dev == enShm.st_dev) {
    GTEST_SKIP() << "needs /dev/shm on another filesystem than the temporary folder";
  }
  char plantilla[] = "/dev/shm/tildora-estado-XXXXXX";
  ASSERT_TRUE(mkdtemp(plantilla));
  setenv("XDG_STATE_HOME", plantilla, 1);
  const std::string ruta = Fuente(kPagina);
  prueba::Escribir(dir / ".pagina.html.tildora~", "resto de una ejecución interrumpida");
  EXPECT_EQ(Resumen(Guardar(ruta)), "bien, cambia");
  EXPECT_EQ(Leer(ruta), kConvertida);
  EXPECT_EQ(Listar(dir.Ruta()), "pagina.html");
  EXPECT_EQ(Listar(std::string(plantilla) + "/tildora"), "tildora.lock");
  fs::remove_all(plantilla);
#endif
}

// A small tmpfs holds both the source and the scratch file and fills up during the conversion.
TEST_F(GuardarTest, DiscoLleno) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX mounts; the Windows tests map a full drive";
#else
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::string punto = dir / "lleno";
  fs::create_directory(punto);
  if (mount("tmpfs", punto.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  setenv("XDG_STATE_HOME", punto.c_str(), 1);
  std::string contenido;
  while (contenido.size() < 100 * 1024) contenido += Latin1("áéíóú ñ ");  // grows eightfold
  const std::string ruta = punto + "/pagina.html";
  prueba::Escribir(ruta, contenido);
  const Resultado r = Guardar(ruta);
  ASSERT_FALSE(r);
  EXPECT_EQ(Nombre(r.fallo().tipo), "Escritura");
  EXPECT_EQ(r.fallo().ruta, punto + "/tildora/WINDOWS/TEMP/temp.web");
  EXPECT_EQ(r.fallo().sistema, std::errc::no_space_on_device);
  EXPECT_EQ(Leer(ruta), contenido);
  EXPECT_EQ(Listar(punto), "pagina.html tildora");
  EXPECT_EQ(Listar(punto + "/tildora"), "tildora.lock");
  umount2(punto.c_str(), MNT_DETACH);
#endif
}

// Another conversion holds the turn: without a limit the conversion waits as long as it runs and
// then converts; with one it gives up, leaving the page alone.
TEST_F(GuardarTest, Turno) {
  const std::string ruta = Fuente(kPagina);
  Unidad otra;
  ASSERT_FALSE(otra.Preparar());
  std::optional<Turno> ocupado;
  ocupado.emplace(otra);
  ASSERT_FALSE(ocupado->Tomar(std::nullopt));

  Opciones breve;
  breve.espera = 50ms;
  const Resultado r = Guardar(ruta, breve);
  ASSERT_FALSE(r);
  EXPECT_EQ(Nombre(r.fallo().tipo), "Turno");
  EXPECT_EQ(Leer(ruta), kPagina);

  auto guardado = std::async(std::launch::async, [&] { return Guardar(ruta); });
  EXPECT_EQ(guardado.wait_for(200ms), std::future_status::timeout);
  EXPECT_EQ(Leer(ruta), kPagina);
  ocupado.reset();
  EXPECT_EQ(Resumen(guardado.get()), "bien, cambia");
  EXPECT_EQ(Leer(ruta), kConvertida);
}

// --check: whether the page would change, the page itself untouched.
TEST(Comprobar, DiceSiCambiaria) {
  DirectorioTemporal dir;
  struct Caso {
    std::string pagina;
    bool cambia;
  };
  for (const Caso& caso : {Caso{kPagina, true}, Caso{kConvertida, false},
                           Caso{"sin acentos\n", true} /* gains a CR LF */, Caso{"", false}}) {
    prueba::Escribir(dir / "p.html", caso.pagina);
    EXPECT_EQ(Resumen(Comprobar(dir / "p.html")), caso.cambia ? "bien, cambia" : "bien, igual")
        << caso.pagina;
    EXPECT_EQ(Leer(dir / "p.html"), caso.pagina);
  }
  const Resultado r = Comprobar(dir / "no-existe.html");
  ASSERT_FALSE(r);
  EXPECT_EQ(Nombre(r.fallo().tipo), "Origen");
  EXPECT_FALSE(Existe(dir.Unidad()));
}

}  // namespace
}  // namespace tildora
