/*
 * Runs Guardar on real files and checks its result, the message boxes it shows, the bytes of the
 * source afterwards and what remains in the folders. The fixture gives each test its own directory
 * and a recording message box; a typical test writes a page, calls Guardar and compares. Where
 * Guardar fails on a readable page, the page must keep its original bytes. The last two tests hold
 * the conversion turn through a separate CarpetasTrabajo to check how Guardar waits for it.
 * Several tests depend on POSIX features and are skipped on Windows.
 */
#include "Guardar.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "Ficheros.h"
#include "Mensajes.h"
#include "Rutas.h"

namespace tildora {
namespace {

namespace fs = std::filesystem;
using prueba::DirectorioTemporal;
using prueba::Existe;
using prueba::Latin1;
using prueba::Leer;
using prueba::Listar;

// Owns its strings, because the views given to Mostrar need not outlive the call.
struct Mensaje {
  std::string texto;
  Estilo estilo;
  std::string titulo;
  bool operator==(const Mensaje& o) const {
    return texto == o.texto && estilo == o.estilo && titulo == o.titulo;
  }
};

std::ostream& operator<<(std::ostream& os, const Mensaje& m) {
  return os << '{' << m.texto << ", " << (m.estilo == Estilo::Error ? "error" : "pregunta") << ", "
            << m.titulo << '}';
}

// Records every box; a question, which the command never asks, is answered No.
class CuadroGrabador final : public CuadroMensaje {
 public:
  Respuesta Mostrar(std::string_view texto, Estilo estilo, std::string_view titulo) override {
    mostrados.push_back({std::string(texto), estilo, std::string(titulo)});
    return estilo == Estilo::Pregunta ? Respuesta::No : Respuesta::Aceptar;
  }
  std::vector<Mensaje> mostrados;
};

// The expected boxes have an empty title, except the one for an empty path, which RutaVacia spells
// out.
Mensaje Error(std::string_view texto) {
  return {std::string(texto), Estilo::Error, ""};
}

// The é sits in an attribute and must survive, while ó and ñ are text. The lines already end in
// CRLF, so kConvertida differs in those two letters alone.
const std::string kPagina = Latin1("<html title=\"é\">\r\nCanción de España\r\n</html>\r\n");
// What the test's folder holds besides its files: the state folder that stands for "C:".
#ifdef _WIN32
const std::string kEstado;  // "C:" is the system's own drive
#else
// The trailing space joins it to the next name in the space-separated list that Listar returns.
const std::string kEstado = "estado ";
#endif

const std::string kConvertida =
    "<html title=\"" + Latin1("é") + "\">\r\nCanci&oacute;n de Espa&ntilde;a\r\n</html>\r\n";

class GuardarTest : public testing::Test {
 protected:
  // Writing the same name again must replace the file: some tests call this in a loop, when the
  // page from the last round is already converted.
  std::string Fuente(std::string_view contenido, const std::string& nombre = "pagina.html") {
    std::string ruta = dir / nombre;
    prueba::Escribir(ruta, contenido);
    return ruta;
  }
  std::string Temporal() const { return RutaLocal(RutaTemporal); }
  // Nothing of ours is left: the drive folder holds only the lock.
  void ExpectUnidadLimpia() const {
#ifdef _WIN32
    EXPECT_FALSE(Existe(Temporal()));  // the lock is a mutex, the drive the system's
#else
    EXPECT_EQ(Listar(dir.Unidad()), "tildora.lock");
#endif
  }

  DirectorioTemporal dir;
  CuadroGrabador cuadro;
};

TEST_F(GuardarTest, RutaVacia) {
  EXPECT_EQ(Guardar("", cuadro), ResultadoGuardar::Fallido);
  const Mensaje rutaVacia{"Introduce en 'Origen' el fichero que quieras convertir.", Estilo::Error,
                          "Error"};
  EXPECT_EQ(cuadro.mostrados, std::vector<Mensaje>{rutaVacia});
  // An empty path is refused before the drive folder is even created.
  EXPECT_FALSE(Existe(dir.Unidad()));
}

TEST_F(GuardarTest, RutaDeEspaciosNoEsVacia) {
  EXPECT_EQ(Guardar("   ", cuadro), ResultadoGuardar::Fallido);
  EXPECT_EQ(
      cuadro.mostrados,
      std::vector<Mensaje>{Error("No se puede abrir el fichero de origen. Comprueba la ruta.")});
}

TEST_F(GuardarTest, OrigenQueNoExiste) {
  EXPECT_EQ(Guardar(dir / "no-existe.html", cuadro), ResultadoGuardar::Fallido);
  EXPECT_EQ(cuadro.mostrados, std::vector<Mensaje>{Error(kMensajeOrigen)});
  EXPECT_FALSE(Existe(dir.Unidad() + "/WINDOWS")) << "nothing is touched, the scratch included";
}

// Opening a FIFO for reading normally blocks until a writer appears, so a source check that simply
// opened it would hang this test instead of failing it.
TEST_F(GuardarTest, DirectorioOFifoComoOrigen) {
  fs::create_directory(dir / "carpeta");
#ifdef _WIN32
  const std::string especial = "NUL";  // a device
#else
  const std::string especial = "tubo";
  ASSERT_EQ(mkfifo((dir / "tubo").c_str(), 0600), 0);
#endif
  for (const std::string& nombre : {std::string("carpeta"), especial}) {
    CuadroGrabador otro;
    EXPECT_EQ(Guardar(dir / nombre, otro), ResultadoGuardar::Fallido) << nombre;
    EXPECT_EQ(otro.mostrados, std::vector<Mensaje>{Error(kMensajeOrigen)});
  }
}

TEST_F(GuardarTest, ConvierteYNoDejaNada) {
  const std::string ruta = Fuente(kPagina);
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Convertido);
  EXPECT_EQ(cuadro.mostrados, std::vector<Mensaje>{});
  EXPECT_EQ(Leer(ruta), kConvertida);
  EXPECT_FALSE(Existe(Temporal()));
  ExpectUnidadLimpia();  // the scratch directories it made are gone again
  EXPECT_EQ(Listar(dir.Ruta()), kEstado + "pagina.html");
}

TEST_F(GuardarTest, SegundaPasadaDaElMismoFichero) {
  // The lone CR becomes CRLF and ñ gains a line end, while the LF after á is kept. That result
  // ends in CRLF, so the second pass has nothing left to change.
  const std::string ruta = Fuente(Latin1("á\n<b>é</b>\rñ"));
  ASSERT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Convertido);
  const std::string primera = Leer(ruta);
  EXPECT_EQ(primera, "&aacute;\n<b>&eacute;</b>\r\n&ntilde;\r\n");
  ASSERT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Convertido);
  EXPECT_EQ(Leer(ruta), primera);
}

TEST_F(GuardarTest, FicheroVacioQuedaConCeroBytes) {
  const std::string ruta = Fuente("");
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Convertido);
  EXPECT_EQ(fs::file_size(ruta), 0u);
}

TEST_F(GuardarTest, TemporalViejoSeBorra) {
  const std::string ruta = Fuente(kPagina);
  // Guardar makes these folders itself when they are missing; here they must exist beforehand to
  // hold the stale file. Folders that were already there stay, so the test looks just at the file
  // afterwards.
  fs::create_directories(fs::path(Temporal()).parent_path());
  prueba::Escribir(Temporal(), "viejo");
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Convertido);
  EXPECT_EQ(Leer(ruta), kConvertida);
  EXPECT_FALSE(Existe(Temporal()));
}

// Directories that were there before are not the program's to remove, even when empty.
TEST_F(GuardarTest, DirectoriosQueYaExistianSeQuedan) {
#ifdef _WIN32
  GTEST_SKIP() << "C:\\WINDOWS is the system's own folder";
#else
  struct Caso {
    const char* previo;
    const char* queda;
  };
  for (const Caso& caso : {Caso{"WINDOWS", "WINDOWS"}, Caso{"WINDOWS/TEMP", "WINDOWS/TEMP"},
                           Caso{"WINDOWS/otro", "WINDOWS/otro"}}) {
    // Each row starts from an empty drive; otherwise folders kept from an earlier row would count
    // as already there, such as the TEMP that the second row leaves behind.
    fs::remove_all(dir.Unidad());
    fs::create_directories(dir.Unidad() + "/" + caso.previo);
    const std::string ruta = Fuente(kPagina);
    EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Convertido) << caso.previo;
    EXPECT_EQ(Leer(ruta), kConvertida);
    EXPECT_TRUE(fs::is_directory(dir.Unidad() + "/" + caso.queda)) << caso.previo;
    if (std::string(caso.previo) == "WINDOWS") {
      EXPECT_FALSE(Existe(dir.Unidad() + "/WINDOWS/TEMP")) << "made by this run, so removed";
    }
    EXPECT_FALSE(Existe(Temporal()));
  }
#endif
}

TEST_F(GuardarTest, TemporalImposibleDeCrear) {
#ifdef _WIN32
  GTEST_SKIP() << "C:\\WINDOWS is the system's own folder";
#else
  const std::string ruta = Fuente(kPagina);
  fs::create_directories(dir.Unidad());
  // A regular file in the folder's place makes its creation fail even for root, whom permission
  // bits would not stop.
  prueba::Escribir(dir.Unidad() + "/WINDOWS", "un fichero, no un directorio");
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Fallido);
  EXPECT_EQ(cuadro.mostrados, std::vector<Mensaje>{Error(kMensajeDestino)});
  EXPECT_EQ(Leer(ruta), kPagina);
  EXPECT_EQ(Leer(dir.Unidad() + "/WINDOWS"), "un fichero, no un directorio");
#endif
}

// On POSIX, renaming over a file depends on the folder's permissions rather than the file's, and
// root passes both. The refusal expected here therefore needs Guardar to look at the source's mode
// itself.
TEST_F(GuardarTest, OrigenDeSoloLecturaNoSeCambiaNiSiendoRoot) {
  const std::string ruta = Fuente(kPagina);
  fs::permissions(ruta, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Fallido);
  EXPECT_EQ(cuadro.mostrados, std::vector<Mensaje>{Error(kMensajeReemplazo)});
  EXPECT_EQ(Leer(ruta), kPagina);
  EXPECT_EQ(Listar(dir.Ruta()), kEstado + "pagina.html");
  ExpectUnidadLimpia();
}

TEST_F(GuardarTest, ConservaPermisosYPropietario) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX permission bits and owners";
#else
  const std::string ruta = Fuente(kPagina);
  // A newly created file gets the owner of the process and a default mode, so both have to be
  // carried over to the replacement. Giving a file to another owner needs root, hence the ids are
  // checked just then. The mask 07777 below drops the file type bits from st_mode.
  ASSERT_EQ(chmod(ruta.c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(ruta.c_str(), 1234, 5678), 0);
  }
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Convertido);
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
  // The target is relative to the folder enlaces, not to the working directory. Renaming onto the
  // link's own path would turn it into a regular file and leave real.html unconverted, so the link
  // has to be resolved first.
  fs::create_symlink("../real.html", enlace);
  EXPECT_EQ(Guardar(enlace, cuadro), ResultadoGuardar::Convertido);
  EXPECT_TRUE(fs::is_symlink(enlace));
  EXPECT_EQ(fs::read_symlink(enlace), "../real.html");
  EXPECT_EQ(Leer(destino), kConvertida);
  EXPECT_EQ(Listar(dir / "enlaces"), "pagina.html");
#endif
}

TEST_F(GuardarTest, NivelDesbordadoNoReemplaza) {
  // One '<' more than the level's maximum of 32767, so the conversion fails before it gets to the
  // á.
  const std::string contenido = std::string(32768, '<') + Latin1("á");
  const std::string ruta = Fuente(contenido);
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Fallido);
  EXPECT_EQ(cuadro.mostrados, std::vector<Mensaje>{Error(kMensajeConversion)});
  EXPECT_EQ(Leer(ruta), contenido);
  ExpectUnidadLimpia();
}

TEST_F(GuardarTest, Utf8ConYSinBom) {
  const std::string cuerpo = "<p title=\"ñ\">Canción 中文 語 韓</p>\nÑandú\n";
  const std::string convertido =
      "<p title=\"ñ\">Canci&oacute;n 中文 語 韓</p>\n&Ntilde;and&uacute;\n\r\n";
  for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
    const std::string ruta = Fuente(bom + cuerpo);
    EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Convertido);
    EXPECT_EQ(Leer(ruta), bom + convertido) << "bom: " << !bom.empty();
  }
}

TEST_F(GuardarTest, Utf8InvalidoSeTrataComo1252) {
  // Valid UTF-8 at first, then a Latin-1 byte: the whole file is Windows-1252.
  const std::string ruta = Fuente("Canción \xF1");
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Convertido);
  EXPECT_EQ(Leer(ruta),
            "Canci\xC3\xB3n &ntilde;\r\n");  // 0xC3 is Ã, 0xB3 is ³: neither in the table
}

TEST_F(GuardarTest, CodificacionForzada) {
  // Valid UTF-8, in which detection would find an ó to convert. Forced to Windows-1252, its bytes
  // 0xC3 and 0xB3 are two characters with no reference, and both pass through.
  const std::string ruta = Fuente("Canción");
  EXPECT_EQ(Guardar(ruta, cuadro, Codificacion::Windows1252), ResultadoGuardar::Convertido);
  EXPECT_EQ(Leer(ruta), "Canci\xC3\xB3n\r\n");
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
  // mkdtemp overwrites the XXXXXX in place, hence the writable array. The folder lies outside dir,
  // so the test removes it itself; with the state moved there, dir lists just the page.
  ASSERT_TRUE(mkdtemp(plantilla));
  setenv("XDG_STATE_HOME", plantilla, 1);
  const std::string ruta = Fuente(kPagina);
  prueba::Escribir(dir / ".pagina.html.tildora~", "resto de una ejecución interrumpida");
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Convertido);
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
  // Each 8 bytes become 50: six letters turn into 8 characters apiece and two spaces stay. The
  // 102400 bytes therefore need 640000, far beyond the 262144 of the tmpfs, which also holds the
  // source.
  std::string contenido;
  while (contenido.size() < 100 * 1024) contenido += Latin1("áéíóú ñ ");  // grows eightfold
  const std::string ruta = punto + "/pagina.html";
  prueba::Escribir(ruta, contenido);
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Fallido);
  EXPECT_EQ(cuadro.mostrados, std::vector<Mensaje>{Error(kMensajeConversion)});
  EXPECT_EQ(Leer(ruta), contenido);
  EXPECT_EQ(Listar(punto), "pagina.html tildora");
  EXPECT_EQ(Listar(punto + "/tildora"), "tildora.lock");
  // The checks above use EXPECT so that this line is reached even when one fails. They must come
  // first, since the files vanish with the mount. MNT_DETACH detaches it even if something there
  // is still in use.
  umount2(punto.c_str(), MNT_DETACH);
#endif
}

// Another conversion holds the turn: the tool waits as long as it runs, the window a few seconds.
TEST_F(GuardarTest, EsperaAOtraConversion) {
  const std::string ruta = Fuente(kPagina);
  CarpetasTrabajo otra;
  // A false result from Preparar means success here, unlike TomarTurno.
  ASSERT_FALSE(otra.Preparar());
  ASSERT_TRUE(otra.TomarTurno(1));
  // Guardar blocks while otra has the turn, so it runs on its own thread. The timeout after 7
  // seconds shows that it is still waiting, and DejarTurno has to come before get, which would
  // otherwise block without end.
  auto guardado = std::async(std::launch::async,
                             [&] { return Guardar(ruta, cuadro, std::nullopt, Turno::Esperar); });
  EXPECT_EQ(guardado.wait_for(std::chrono::seconds(7)), std::future_status::timeout);
  EXPECT_EQ(Leer(ruta), kPagina);
  otra.DejarTurno();
  EXPECT_EQ(guardado.get(), ResultadoGuardar::Convertido);
  EXPECT_EQ(Leer(ruta), kConvertida);
}

TEST_F(GuardarTest, LaVentanaNoEsperaMasDeUnosSegundos) {
  const std::string ruta = Fuente(kPagina);
  CarpetasTrabajo otra;
  ASSERT_FALSE(otra.Preparar());
  ASSERT_TRUE(otra.TomarTurno(1));
  // Without a Turno argument Guardar gives up by itself: otra still holds the turn when the call
  // returns, and the page is untouched.
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Fallido);
  EXPECT_EQ(cuadro.mostrados, std::vector<Mensaje>{Error(kMensajeTurno)});
  EXPECT_EQ(Leer(ruta), kPagina);
}

}  // namespace
}  // namespace tildora
