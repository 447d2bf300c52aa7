// tildora-cli as scripts use it: a real process on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Apoyo.h"
#include "Mensajes.h"

extern char** environ;

namespace tildora {
namespace {

namespace fs = std::filesystem;
using prueba::DirectorioTemporal;
using prueba::Latin1;
using prueba::Leer;
using prueba::Listar;

struct Salida {
  int estado = -1;
  std::string salida;
  std::string errores;
};

// Starts tildora-cli, through the command `antes` if given, with its output going to files in
// the directory; its standard error (and, with `salidaAlTerminal`, its standard output) to the
// terminal `terminal` instead, when one is given.
pid_t Lanzar(const DirectorioTemporal& dir, const std::vector<std::string>& args,
             const std::string& sufijo = "", const std::vector<std::string>& antes = {},
             int terminal = -1, bool salidaAlTerminal = false) {
  std::vector<std::string> todos = antes;
  todos.emplace_back(TILDORA_CLI);
  todos.insert(todos.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(todos.size() + 1);
  for (auto& a : todos) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  const std::string out = dir / ("salida" + sufijo), err = dir / ("errores" + sufijo);
  if (terminal < 0 || !salidaAlTerminal) {
    posix_spawn_file_actions_addopen(&acciones, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else {
    posix_spawn_file_actions_adddup2(&acciones, terminal, 1);
  }
  if (terminal < 0) {
    posix_spawn_file_actions_addopen(&acciones, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else {
    posix_spawn_file_actions_adddup2(&acciones, terminal, 2);
    posix_spawn_file_actions_addclose(&acciones, terminal);
  }
  pid_t pid = -1;
  EXPECT_EQ(posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&acciones);
  return pid;
}

int Esperar(pid_t pid) {
  int estado = 0;
  waitpid(pid, &estado, 0);
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
}

Salida Ejecutar(const DirectorioTemporal& dir, const std::vector<std::string>& args,
                const std::vector<std::string>& antes = {}) {
  Salida s;
  s.estado = Esperar(Lanzar(dir, args, "", antes));
  s.salida = Leer(dir / "salida");
  s.errores = Leer(dir / "errores");
  fs::remove(dir / "salida");
  fs::remove(dir / "errores");
  return s;
}

const std::string kPagina = Latin1("<p class=\"ñ\">Canción</p>\r\n");
const std::string kConvertida = Latin1("<p class=\"ñ\">") + "Canci&oacute;n</p>\r\n";
const std::string kRutaVacia(kMensajeRutaVacia);
const std::string kOrigen(kMensajeOrigen);
const std::string kReemplazo(kMensajeReemplazo);

TEST(Cli, Uso) {
  struct Caso {
    std::vector<std::string> args;
    int estado;
    std::string salida;   // exact standard output
    std::string errores;  // text standard error must contain
  };
  const Caso casos[] = {
      {{}, 2, "", "falta el FICHERO"},
      {{"--stdout"}, 2, "", "falta el FICHERO"},
      {{"--bogus", "a.html"}, 2, "", "opción desconocida: --bogus"},
      {{"-x"}, 2, "", "opción desconocida: -x"},
      {{"a.html", "--encoding"}, 2, "", "falta el valor de --encoding"},
      {{"--encoding=latin9", "a.html"}, 2, "", "codificación no válida: latin9"},
      {{"--encoding=iso-2022-kr", "a.html"}, 2, "", "codificación no válida: iso-2022-kr"},
      {{"-0", "a.html"}, 2, "", "--null solo vale con --check"},
      {{"--null", "--stdout", "a.html"}, 2, "", "--null solo vale con --check"},
      {{"--version"}, 0, "Tildora 1.0\n", ""},
  };
  DirectorioTemporal dir;
  for (const Caso& caso : casos) {
    const Salida s = Ejecutar(dir, caso.args);
    const std::string nombre = caso.args.empty() ? "(nada)" : caso.args[0];
    EXPECT_EQ(s.estado, caso.estado) << nombre;
    EXPECT_EQ(s.salida, caso.salida) << nombre;
    EXPECT_NE(s.errores.find(caso.errores), std::string::npos) << nombre << ": " << s.errores;
  }
  for (const char* ayuda : {"-h", "--help"}) {
    const Salida s = Ejecutar(dir, {ayuda});
    EXPECT_EQ(s.estado, 0);
    EXPECT_EQ(s.salida.rfind("Uso: tildora-cli [opciones] FICHERO...\n", 0), 0u) << s.salida;
    for (const char* opcion : {"--all", "-r, --recursive", "--stdout", "--check", "-0, --null",
                               "--encoding", "--version"}) {
      EXPECT_NE(s.salida.find(opcion), std::string::npos) << opcion;
    }
    for (const char* linea : {"\nPágina de Tildora: https://tildora.example/\n",
                              "\nSi algo no funciona como dice esta ayuda, escribe a "
                              "quelmar@tildora.example\n"}) {
      EXPECT_NE(s.salida.find(linea), std::string::npos) << linea;
    }
  }
}

TEST(Cli, ConvierteEnSitioSinDecirNada) {
  DirectorioTemporal dir;
  prueba::Escribir(dir / "a.html", kPagina);
  prueba::Escribir(dir / "-b.html", kPagina);
  const Salida s = Ejecutar(dir, {dir / "a.html", "--", "-b.html"});
  EXPECT_EQ(s.estado, 1) << "relative to the test's own directory, -b.html is not found";
  const Salida t = Ejecutar(dir, {"--", dir / "-b.html"});
  EXPECT_EQ(t.estado, 0) << t.errores;
  EXPECT_EQ(t.salida + t.errores, "");
  EXPECT_EQ(Leer(dir / "a.html"), kConvertida);
  EXPECT_EQ(Leer(dir / "-b.html"), kConvertida);
  EXPECT_EQ(Listar(dir.Unidad()), "tildora.lock");
}

TEST(Cli, SalidaEstandarNoTocaElFichero) {
  DirectorioTemporal dir;
  prueba::Escribir(dir / "a.html", kPagina);
  prueba::Escribir(dir / "b.html", "é");
  const Salida s = Ejecutar(dir, {"--stdout", dir / "a.html", dir / "b.html"});
  EXPECT_EQ(s.estado, 0) << s.errores;
  EXPECT_EQ(s.salida, kConvertida + "&eacute;\r\n");
  EXPECT_EQ(Leer(dir / "a.html"), kPagina);
}

// --stdout into the very file it reads, appended to it or through another hard link, is refused:
// the file would grow until the disk is full. The files after it still go to the output. (The
// limit on the file's size stops a run that would not refuse.)
TEST(Cli, SalidaEstandarNoEsElOrigen) {
  DirectorioTemporal dir;
  const std::string ruta = dir / "p.html", enlace = dir / "enlace.html";
  prueba::Escribir(dir / "b.html", "é");
  for (const std::string& salida : {ruta, enlace}) {
    prueba::Escribir(ruta, kPagina);
    if (!prueba::Existe(enlace)) fs::create_hard_link(ruta, enlace);
    const Salida s = Ejecutar(dir, {"--stdout", ruta, dir / "b.html"},
                              {"prlimit", "--fsize=1048576", "--", "sh", "-c",
                               R"(f=$1; shift; exec "$@" >>"$f")", "sh", salida});
    EXPECT_EQ(s.estado, 1) << salida;
    EXPECT_EQ(s.errores, ruta + ": " + std::string(kMensajeSalidaEsOrigen) + "\n");
    EXPECT_EQ(Leer(ruta), kPagina + "&eacute;\r\n") << salida;
  }
}

TEST(Cli, Comprobar) {
  DirectorioTemporal dir;
  prueba::Escribir(dir / "cambia.html", kPagina);
  prueba::Escribir(dir / "igual.html", kConvertida);
  prueba::Escribir(dir / "solo-lf.html", "sin acentos\n");  // would gain a CR LF
  const Salida s =
      Ejecutar(dir, {"--check", dir / "cambia.html", dir / "igual.html", dir / "solo-lf.html"});
  EXPECT_EQ(s.estado, 1);
  EXPECT_EQ(s.salida, (dir / "cambia.html") + "\n" + (dir / "solo-lf.html") + "\n");
  EXPECT_EQ(Leer(dir / "cambia.html"), kPagina);

  const Salida t = Ejecutar(dir, {"--check", dir / "igual.html"});
  EXPECT_EQ(t.estado, 0);
  EXPECT_EQ(t.salida + t.errores, "");
}

TEST(Cli, Codificacion) {
  struct Caso {
    std::string opcion;
    std::string salida;
  };
  const Caso casos[] = {
      {"--encoding=auto", "Canci&oacute;n\r\n"},
      {"--encoding=utf-8", "Canci&oacute;n\r\n"},
      {"--encoding=windows-1252", "Canci\xC3\xB3n\r\n"},
  };
  DirectorioTemporal dir;
  prueba::Escribir(dir / "u.html", "Canción");
  for (const Caso& caso : casos) {
    const Salida s = Ejecutar(dir, {"--stdout", caso.opcion, dir / "u.html"});
    EXPECT_EQ(s.estado, 0) << caso.opcion;
    EXPECT_EQ(s.salida, caso.salida) << caso.opcion;
  }
  const Salida separado = Ejecutar(dir, {"--stdout", "--encoding", "windows-1252", dir / "u.html"});
  EXPECT_EQ(separado.salida, "Canci\xC3\xB3n\r\n");
}

// Each page in its own charset, in every mode; the pages refused are named, exit 1, untouched,
// and the files after them still converted.
TEST(Cli, CadaPaginaEnSuCodificacion) {
  DirectorioTemporal dir;
  const std::string koi8 = "<meta charset=koi8-r><p>\xF2\xD5\xCB \xE1</p>\r\n";
  const std::string reemplazo = "<meta charset=iso-2022-kr><p>x</p>";
  const std::string binario = std::string("BM\x36\0\0\0", 6) + "\xE1";
  prueba::Escribir(dir / "koi8.html", koi8);
  prueba::Escribir(dir / "reemplazo.html", reemplazo);
  prueba::Escribir(dir / "imagen.bmp", binario);
  const std::string ilegible = (dir / "reemplazo.html") +
                               ": La página declara una codificación que Tildora no puede leer: "
                               "iso-2022-kr. El fichero de origen no se ha modificado.\n";
  const std::string noTexto =
      (dir / "imagen.bmp") +
      ": El fichero no es una página de texto. El fichero de origen no se ha modificado.\n";
  for (const char* modo : {"", "--stdout", "--check"}) {
    std::vector<std::string> args{dir / "reemplazo.html", dir / "imagen.bmp", dir / "koi8.html"};
    if (*modo) args.insert(args.begin(), modo);
    const Salida s = Ejecutar(dir, args);
    EXPECT_EQ(s.estado, 1) << modo;
    EXPECT_EQ(s.errores, ilegible + noTexto) << modo;
    if (std::string(modo) == "--stdout") {
      EXPECT_EQ(s.salida, koi8) << "the page had nothing to change";
    }
    EXPECT_EQ(Leer(dir / "reemplazo.html"), reemplazo);
    EXPECT_EQ(Leer(dir / "imagen.bmp"), binario);
  }
  const Salida todo = Ejecutar(dir, {"--stdout", "--all", dir / "koi8.html"});
  EXPECT_EQ(todo.salida, "<meta charset=koi8-r><p>&#1056;&#1091;&#1082; &#1040;</p>\r\n");
  // Any label of the Encoding Standard forces its encoding.
  const Salida forzada = Ejecutar(dir, {"--stdout", "--encoding=Latin1", dir / "koi8.html"});
  EXPECT_EQ(forzada.salida, "<meta charset=koi8-r><p>&ograve;\xD5\xCB &aacute;</p>\r\n");
}

// Every setting of TILDORA_SIMD, a level this processor lacks or a name of none included,
// converts the same: a UTF-8 page large enough to be checked in parts and converted on two
// threads.
TEST(Cli, CualquierNivelSimdConvierteIgual) {
  DirectorioTemporal dir;
  std::string pagina, convertida;
  while (pagina.size() < 3 * 1024 * 1024) {
    pagina += "<p title=\"ñ\">Canción — 中文</p>\r\n";
    convertida += "<p title=\"ñ\">Canci&oacute;n — 中文</p>\r\n";
  }
  prueba::Escribir(dir / "u.html", pagina);
  for (const char* valor : {"escalar", "sse2", "avx2", "AVX2", "avx512", ""}) {
    const Salida s =
        Ejecutar(dir, {"--stdout", dir / "u.html"}, {"env", std::string("TILDORA_SIMD=") + valor});
    EXPECT_EQ(s.estado, 0) << valor << ": " << s.errores;
    EXPECT_TRUE(s.salida == convertida) << valor;
  }
}

// The whole page: every character beyond ASCII outside tags, with every other option.
TEST(Cli, TodaLaPagina) {
  DirectorioTemporal dir;
  const std::string pagina = Latin1("<p title=\"«ñ»\">«Canción» ") + "\x97 5 \x80\xA0</p>\r\n";
  const std::string convertida =
      Latin1("<p title=\"«ñ»\">") + "&laquo;Canci&oacute;n&raquo; &mdash; 5 &euro;&nbsp;</p>\r\n";
  prueba::Escribir(dir / "a.html", pagina);
  prueba::Escribir(dir / "u.html", "¿Sí? 😀\r\n");

  const Salida s = Ejecutar(dir, {"--all", "--stdout", dir / "a.html", dir / "u.html"});
  EXPECT_EQ(s.estado, 0) << s.errores;
  EXPECT_EQ(s.salida, convertida + "&iquest;S&iacute;? &#128512;\r\n");
  EXPECT_EQ(Leer(dir / "a.html"), pagina);

  const Salida forzada =
      Ejecutar(dir, {"--stdout", "--all", "--encoding=windows-1252", dir / "u.html"});
  EXPECT_EQ(forzada.salida, "&Acirc;&iquest;S&Atilde;&shy;? &eth;&Yuml;&tilde;&euro;\r\n");

  // Converted by the letters alone, the page would still change.
  prueba::Escribir(dir / "letras.html", Latin1("«Sí»\r\n"));
  ASSERT_EQ(Ejecutar(dir, {dir / "letras.html"}).estado, 0);
  const Salida comprobar = Ejecutar(dir, {"--check", "--all", dir / "letras.html"});
  EXPECT_EQ(comprobar.estado, 1);
  EXPECT_EQ(comprobar.salida, (dir / "letras.html") + "\n");

  const Salida enSitio = Ejecutar(dir, {"--all", dir / "a.html", dir / "letras.html"});
  EXPECT_EQ(enSitio.estado, 0) << enSitio.errores;
  EXPECT_EQ(enSitio.salida + enSitio.errores, "");
  EXPECT_EQ(Leer(dir / "a.html"), convertida);
  EXPECT_EQ(Leer(dir / "letras.html"), "&laquo;S&iacute;&raquo;\r\n");
  EXPECT_EQ(Ejecutar(dir, {"--check", "--all", dir / "a.html"}).estado, 0);
}

// A small site: nested folders, upper-case extensions, files that are not pages, and links to
// a folder and a page outside it, which stay as they are.
struct Sitio {
  explicit Sitio(const DirectorioTemporal& dir) : raiz(dir / "sitio"), fuera(dir / "fuera") {
    for (const std::string& carpeta : {raiz + "/b/c", raiz + "/a-b", fuera}) {
      fs::create_directories(carpeta);
    }
    for (const std::string& pagina : paginas) prueba::Escribir(pagina, Latin1("<p>é</p>"));
    for (const std::string& otro :
         {raiz + "/nota.txt", raiz + "/b/estilo.css", raiz + "/html", fuera + "/f.html"}) {
      prueba::Escribir(otro, Latin1("é"));
    }
    fs::create_directory_symlink(fuera, raiz + "/b/enlace");
    fs::create_symlink(fuera + "/f.html", raiz + "/enlace.html");
  }
  const std::string raiz, fuera;
  // In the order they are converted.
  const std::vector<std::string> paginas{raiz + "/a-b/x.htm", raiz + "/b/B.HTM",
                                         raiz + "/b/c/z.Html", raiz + "/b/y.html",
                                         raiz + "/index.html"};
};

TEST(Cli, Recursivo) {
  DirectorioTemporal dir;
  const Sitio sitio(dir);
  prueba::Escribir(dir / "suelta.html", Latin1("<p>é</p>"));

  const Salida sinR = Ejecutar(dir, {sitio.raiz});
  EXPECT_EQ(sinR.estado, 1);
  EXPECT_EQ(sinR.errores, sitio.raiz + ": " + kOrigen + "\n");

  const Salida comprobar = Ejecutar(dir, {"--check", "-r", sitio.raiz, dir / "suelta.html"});
  EXPECT_EQ(comprobar.estado, 1);
  std::string nombres;
  for (const std::string& pagina : sitio.paginas) nombres += pagina + "\n";
  EXPECT_EQ(comprobar.salida, nombres + (dir / "suelta.html") + "\n");
  EXPECT_EQ(comprobar.errores, "");

  // One page that cannot be replaced: reported, and the others converted.
  fs::permissions(sitio.paginas[1], fs::perms::owner_read);
  const Salida s = Ejecutar(dir, {"--recursive", "--all", sitio.raiz});
  EXPECT_EQ(s.estado, 1);
  EXPECT_EQ(s.errores, sitio.paginas[1] + ": " + kReemplazo + "\n");
  EXPECT_EQ(s.salida, "");
  for (const std::string& pagina : sitio.paginas) {
    EXPECT_EQ(Leer(pagina), pagina == sitio.paginas[1] ? Latin1("<p>é</p>") : "<p>&eacute;</p>\r\n")
        << pagina;
  }
  for (const std::string& otro : {sitio.raiz + "/nota.txt", sitio.raiz + "/b/estilo.css",
                                  sitio.raiz + "/html", sitio.fuera + "/f.html"}) {
    EXPECT_EQ(Leer(otro), Latin1("é")) << otro;
  }
  EXPECT_TRUE(fs::is_symlink(sitio.raiz + "/enlace.html"));
}

TEST(Cli, RecursivoConUnaCarpetaIlegible) {
  DirectorioTemporal dir;
  const Sitio sitio(dir);
  // As root every folder can be read: the tool then runs as nobody, on a tree others may read.
  std::vector<std::string> antes;
  if (geteuid() == 0) antes = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  fs::permissions(dir.Ruta(), fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  fs::permissions(sitio.raiz + "/b", fs::perms::owner_all);
  const Salida s = Ejecutar(dir, {"--check", "-r", sitio.raiz}, antes);
  fs::permissions(sitio.raiz + "/b",
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(s.estado, 1);
  EXPECT_EQ(s.errores,
            sitio.raiz + "/b: " + std::string(kMensajeCarpetaAbrir) + "permiso denegado.\n");
  EXPECT_EQ(s.salida, sitio.paginas[0] + "\n" + sitio.paginas[4] + "\n");
}

// A chain of folders more than PATH_MAX bytes deep, below the folder `fd`: made, and reached,
// a folder at a time.
const std::string kHondo = [] {
  std::string camino;
  for (char letra = 'a'; letra < 'a' + 24; ++letra) {
    camino += (camino.empty() ? "" : "/") + std::string(200, letra);
  }
  return camino;
}();

// Makes the chain below `raiz` and writes the page `nombre` at its bottom.
void EscribirHondo(const std::string& raiz, const std::string& nombre) {
  int fd = open(raiz.c_str(), O_RDONLY | O_DIRECTORY);
  for (char letra = 'a'; letra < 'a' + 24; ++letra) {
    const std::string parte(200, letra);
    mkdirat(fd, parte.c_str(), 0755);
    const int debajo = openat(fd, parte.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = debajo;
  }
  const int pagina = openat(fd, nombre.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_EQ(write(pagina, kPagina.data(), kPagina.size()), static_cast<ssize_t>(kPagina.size()));
  close(pagina);
  close(fd);
}

// A UNIX socket bound at the path, left there when it closes.
void Enchufe(const std::string& ruta) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un direccion{};
  direccion.sun_family = AF_UNIX;
  ruta.copy(direccion.sun_path, sizeof direccion.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion), 0) << ruta;
  close(fd);
}

// What -r makes of trees it walks: it finds pages at any depth, reports every folder and entry it
// cannot open, list or check with the system's reason (exit status 1, --check included), follows
// no link below the folder given, walks no folder twice, leaves special files alone and takes
// any name. Each case lists with --check, then converts and checks again; nothing outside the
// tree changes.
TEST(Cli, RecorridoDeArboles) {
  const std::string kAbrir = std::string(kMensajeCarpetaAbrir) + "permiso denegado.";
  const std::string kComprobar = std::string(kMensajeComprobar) + "permiso denegado.";
  struct Error {
    std::string ruta;  // below the argument; empty for the argument itself
    std::string mensaje;
  };
  struct Caso {
    std::string nombre;
    // Fills the folder "sitio", with the folder "fuera" beside it.
    std::function<void(const std::string& sitio, const std::string& fuera)> preparar;
    std::vector<std::string> paginas;  // below the argument, in the order walked
    std::vector<Error> errores;
    bool comoNadie;         // as root, run as nobody, whom the folders' modes then stop
    std::string montaje;    // a folder below "sitio" that "sitio" is mounted on, as root
    std::string argumento;  // the folder given
  };
  const auto pagina = [](const std::string& ruta) { prueba::Escribir(ruta, kPagina); };
  const auto carpeta = [](const std::string& ruta) { fs::create_directories(ruta); };
  const Caso casos[] = {
      {"hondo",
       [&](const std::string& sitio, const std::string&) {
         pagina(sitio + "/a.html");
         EscribirHondo(sitio, "b.html");
       },
       {"a.html", kHondo + "/b.html"},
       {},
       false,
       "",
       "sitio"},
      {"carpeta_sin_paso",  // its names can be read, but nothing in it reached
       [&](const std::string& sitio, const std::string&) {
         for (const char* nombre : {"a.html", "b/c/d.html", "b/y.html", "b/nota.txt"}) {
           carpeta(fs::path(sitio + "/" + nombre).parent_path());
           pagina(sitio + "/" + nombre);
         }
         chmod((sitio + "/b").c_str(), 0644);
       },
       {"a.html"},
       {{"b/c", kAbrir}, {"b/y.html", kComprobar}},
       true,
       "",
       "sitio"},
      {"argumento_sin_lectura",
       [&](const std::string& sitio, const std::string&) {
         pagina(sitio + "/a.html");
         chmod(sitio.c_str(), 0300);
       },
       {},
       {{"", kAbrir}},
       true,
       "",
       "sitio"},
      {"enlaces",  // to folders and files, outside and inside, and one that leads nowhere
       [&](const std::string& sitio, const std::string& fuera) {
         carpeta(sitio + "/b");
         pagina(sitio + "/p.html");
         pagina(sitio + "/b/q.html");
         pagina(fuera + "/f.html");
         fs::create_directory_symlink(fuera, sitio + "/afuera");
         fs::create_symlink(fuera + "/f.html", sitio + "/f.html");
         fs::create_directory_symlink("..", sitio + "/b/arriba");
         fs::create_symlink("p.html", sitio + "/b/p.html");
         fs::create_symlink("nada", sitio + "/roto.html");
       },
       {"b/q.html", "p.html"},
       {},
       false,
       "",
       "sitio"},
      {"bucle_montado",
       [&](const std::string& sitio, const std::string&) {
         carpeta(sitio + "/b/montada");
         pagina(sitio + "/a.html");
         pagina(sitio + "/b/q.html");
       },
       {"a.html", "b/q.html"},
       {{"b/montada", std::string(kMensajeBucle)}},
       false,
       "b/montada",
       "sitio"},
      {"especiales",
       [&](const std::string& sitio, const std::string&) {
         pagina(sitio + "/p.html");
         mkfifo((sitio + "/fifo.html").c_str(), 0644);
         Enchufe(sitio + "/enchufe.html");
         mknod((sitio + "/nulo.html").c_str(), S_IFCHR | 0644, makedev(1, 3));  // as root
       },
       {"p.html"},
       {},
       false,
       "",
       "sitio"},
      {"nombres",
       [&](const std::string& sitio, const std::string&) {
         carpeta(sitio + "/sub\ndir");
         for (const char* nombre : {"a\nb.html", "\033[2J.html", "sub\ndir/p.html", "-r.html"}) {
           pagina(sitio + "/" + nombre);
         }
       },
       {"\033[2J.html", "-r.html", "a\nb.html", "sub\ndir/p.html"},
       {},
       false,
       "",
       "sitio"},
      {"argumento_enlace",  // a folder given by name is followed
       [&](const std::string& sitio, const std::string&) {
         carpeta(sitio + "/b");
         pagina(sitio + "/b/q.html");
         fs::create_directory_symlink("sitio", fs::path(sitio).parent_path() / "enlace");
       },
       {"b/q.html"},
       {},
       false,
       "",
       "enlace"},
  };
  std::vector<std::string> nadie;
  if (geteuid() == 0) nadie = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    DirectorioTemporal dir;
    const std::string sitio = dir / "sitio", fuera = dir / "fuera",
                      argumento = dir / caso.argumento;
    fs::create_directories(sitio);
    fs::create_directories(fuera);
    caso.preparar(sitio, fuera);
    const std::string montaje = sitio + "/" + caso.montaje;
    if (!caso.montaje.empty() && mount(sitio.c_str(), montaje.c_str(), nullptr, MS_BIND, nullptr)) {
      std::cout << caso.nombre << ": skipped, no bind mount here\n";
      continue;
    }
    fs::permissions(dir.Ruta(), fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    std::string paginas, errores;
    for (const std::string& p : caso.paginas) paginas.append(argumento).append("/" + p + "\n");
    for (const Error& e : caso.errores) {
      errores += (e.ruta.empty() ? argumento : argumento + "/" + e.ruta) + ": " + e.mensaje + "\n";
    }
    const int estado = caso.errores.empty() ? 0 : 1;

    const Salida lista = Ejecutar(dir, {"--check", "-r", argumento},
                                  caso.comoNadie ? nadie : std::vector<std::string>{});
    EXPECT_EQ(lista.estado, caso.paginas.empty() ? estado : 1);
    EXPECT_EQ(lista.salida, paginas);
    EXPECT_EQ(lista.errores, errores);
    if (!caso.comoNadie) {
      const Salida s = Ejecutar(dir, {"-r", argumento});
      EXPECT_EQ(s.estado, estado);
      EXPECT_EQ(s.salida, "");
      EXPECT_EQ(s.errores, errores);
      const Salida despues = Ejecutar(dir, {"--check", "-r", argumento});
      EXPECT_EQ(despues.estado, estado);
      EXPECT_EQ(despues.salida, "") << "every page converted";
      EXPECT_EQ(despues.errores, errores);
      for (const std::string& p : caso.paginas) {
        if (p.size() < 100) {
          EXPECT_EQ(Leer(std::string(argumento).append("/" + p)), kConvertida) << p;
        }
      }
      if (prueba::Existe(fuera + "/f.html")) {
        EXPECT_EQ(Leer(fuera + "/f.html"), kPagina);
      }
    }
    if (!caso.montaje.empty()) umount2(montaje.c_str(), MNT_DETACH);
    chmod(sitio.c_str(), 0755);
    // The deep chain is past what the clean-up's paths can reach.
    if (caso.nombre == "hondo") {
      EXPECT_EQ(std::system(("rm -rf -- '" + sitio + "'").c_str()), 0);
    }
  }
}

// Runs tildora-cli with its standard error, and with `salidaAlTerminal` its standard output, on a
// terminal that passes the bytes as they are written. Returns the exit status and what the
// terminal got.
std::pair<int, std::string> EnTerminal(const DirectorioTemporal& dir,
                                       const std::vector<std::string>& args,
                                       bool salidaAlTerminal = false) {
  int maestro = -1, esclavo = -1;
  termios crudo{};
  cfmakeraw(&crudo);
  EXPECT_EQ(openpty(&maestro, &esclavo, nullptr, &crudo, nullptr), 0);
  fcntl(maestro, F_SETFD, FD_CLOEXEC);
  const pid_t pid = Lanzar(dir, args, "", {}, esclavo, salidaAlTerminal);
  close(esclavo);
  std::string escrito;
  char bloque[4096];
  ssize_t n;
  while ((n = read(maestro, bloque, sizeof bloque)) > 0) escrito.append(bloque, n);
  close(maestro);
  return {Esperar(pid), escrito};
}

// What a terminal shows in the end of the text written to it: its last line.
std::string UltimaLinea(const std::string& escrito) {
  std::string linea;
  std::size_t columna = 0;
  for (char c : escrito) {
    if (c == '\r') {
      columna = 0;
    } else if (c == '\n') {
      linea.clear();
      columna = 0;
    } else {
      if (columna == linea.size()) linea += ' ';
      linea[columna++] = c;
    }
  }
  return linea;
}

// On a terminal, a batch shows which file it is at, on one line that is gone at the end.
TEST(Cli, ProgresoEnUnTerminal) {
  DirectorioTemporal dir;
  const Sitio sitio(dir);
  const auto [estado, escrito] = EnTerminal(dir, {"-r", sitio.raiz});
  EXPECT_EQ(estado, 0) << escrito;

  EXPECT_EQ(Leer(dir / "salida"), "");
  const std::size_t total = sitio.paginas.size();
  std::size_t desde = 0;
  for (std::size_t i = 0; i < total; ++i) {
    const std::string linea =
        "\r" + std::to_string(i) + " de " + std::to_string(total) + ": " + sitio.paginas[i];
    const std::size_t en = escrito.find(linea, desde);
    ASSERT_NE(en, std::string::npos) << linea << " in " << testing::PrintToString(escrito);
    desde = en + linea.size();
  }
  EXPECT_EQ(escrito.find('\n'), std::string::npos) << "one line, redrawn";
  EXPECT_EQ(UltimaLinea(escrito).find_first_not_of(' '), std::string::npos)
      << testing::PrintToString(escrito);
  EXPECT_EQ(Leer(sitio.paginas[0]), "<p>&eacute;</p>\r\n");
}

// Names reach a terminal with their control characters escaped: in the messages, in the list
// of --check and on the progress line. A file or a pipe gets them as they are, with --null
// separated by NUL.
TEST(Cli, NombresConControles) {
  struct Caso {
    std::string nombre, visto;
  };
  const Caso casos[] = {
      {"a\nb.html", "a\\nb.html"},
      {"\033]0;t\a\033[2J.html", R"(\033]0;t\a\033[2J.html)"},
      {"\t\r\x7f.html", R"(\t\r\177.html)"},
      {"c1\xC2\x9B"
       "2J.html",
       "c1\\302\\2332J.html"},
      {"suelto\x9B"
       "2J.html",
       "suelto\\2332J.html"},
      {"ě ñ 中.html", "ě ñ 中.html"},  // the 0x9B of "ě" is part of a letter
      {"\xFF\xE0\x80.html", "\xFF\xE0\\200.html"},
  };
  DirectorioTemporal dir;
  for (const Caso& caso : casos) {
    const std::string ruta = dir / caso.nombre;  // missing
    const auto [estado, escrito] = EnTerminal(dir, {ruta});
    EXPECT_EQ(estado, 1) << caso.visto;
    EXPECT_EQ(escrito, (dir / caso.visto) + ": " + kOrigen + "\n");
    EXPECT_EQ(Ejecutar(dir, {ruta}).errores, std::string(ruta).append(": " + kOrigen + "\n"))
        << caso.visto;
  }
  const auto [estadoUso, uso] = EnTerminal(dir, {"--\033[2J"});
  EXPECT_EQ(estadoUso, 2);
  EXPECT_EQ(uso.rfind("tildora-cli: opción desconocida: --\\033[2J\n", 0), 0u) << uso;

  const std::string sitio = dir / "sitio";
  fs::create_directory(sitio);
  std::string lineas, nulos;
  for (const char* nombre : {"\033[2J.html", "a\nb.html", "c.html", "d.html"}) {
    prueba::Escribir(sitio + "/" + nombre, kPagina);
    lineas += sitio + "/" + nombre + "\n";
    nulos += sitio + "/" + nombre + '\0';
  }
  EXPECT_EQ(Ejecutar(dir, {"--check", "-r", sitio}).salida, lineas);
  EXPECT_EQ(Ejecutar(dir, {"--check", "-0", "-r", sitio}).salida, nulos);
  EXPECT_EQ(Ejecutar(dir, {"-r", "--null", "--check", sitio}).salida, nulos);
  const auto [estado, escrito] = EnTerminal(dir, {"--check", "-r", sitio}, true);
  EXPECT_EQ(estado, 1);
  const std::string vistos[] = {sitio + "/\\033[2J.html", sitio + "/a\\nb.html"};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string linea = "\r" + std::to_string(i) + " de 4: " + vistos[i];
    EXPECT_NE(escrito.find(linea), std::string::npos) << testing::PrintToString(escrito);
    EXPECT_NE(escrito.find(vistos[i] + "\n"), std::string::npos) << testing::PrintToString(escrito);
  }
  EXPECT_EQ(escrito.find('\033'), std::string::npos) << testing::PrintToString(escrito);
}

// Each failure is reported under its file's name, and the files after it are still converted.
TEST(Cli, LosFallosNoParanLosDemas) {
  DirectorioTemporal dir;
  fs::create_directory(dir / "carpeta");
  prueba::Escribir(dir / "solo-lectura.html", kPagina);
  fs::permissions(dir / "solo-lectura.html", fs::perms::owner_read);
  prueba::Escribir(dir / "bien.html", kPagina);
  const std::vector<std::string> ficheros{dir / "no-existe.html", dir / "carpeta",
                                          dir / "solo-lectura.html", "", dir / "bien.html"};
  for (const char* modo : {"", "--stdout", "--check"}) {
    std::vector<std::string> args = ficheros;
    if (*modo) args.insert(args.begin(), modo);
    const Salida s = Ejecutar(dir, args);
    EXPECT_EQ(s.estado, 1) << modo;
    std::string esperado;
    for (const std::string& fichero : {ficheros[0], ficheros[1]}) {
      esperado.append(fichero).append(": ").append(kOrigen).append("\n");
    }
    if (*modo == '\0') {
      esperado.append(ficheros[2]).append(": ").append(kReemplazo).append("\n");
      esperado.append(": ").append(kRutaVacia).append("\n");
    } else {
      esperado += ": " + kOrigen + "\n";
    }
    EXPECT_EQ(s.errores, esperado) << modo;
  }
  EXPECT_EQ(Leer(dir / "bien.html"), kConvertida);
  EXPECT_EQ(Leer(dir / "solo-lectura.html"), kPagina);
}

std::string PaginaGrande() {
  std::string pagina;
  const std::string parrafo = Latin1("<p class=\"acción\">El niño comió ñoquis en Cádiz.</p>\r\n");
  while (pagina.size() < 24 * 1024 * 1024) pagina += parrafo;
  return pagina;
}

// Size of a file, -1 when there is none.
std::int64_t Tamano(const std::string& ruta) {
  struct stat st;
  return stat(ruta.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// Killed at any moment, the source is wholly old or wholly new, never partial or missing. The
// kills come as the scratch file fills: at once, at each eighth of the new text, and when it is
// all written; at least one must find the new text half written.
TEST(Cli, MatadoEnCualquierMomento) {
  DirectorioTemporal dir;
  const std::string vieja = PaginaGrande();
  const std::string ruta = dir / "grande.html";
  prueba::Escribir(ruta, vieja);
  ASSERT_EQ(Ejecutar(dir, {"--stdout", ruta}).estado, 0);
  prueba::Escribir(dir / "esperada.html", vieja);
  ASSERT_EQ(Ejecutar(dir, {dir / "esperada.html"}).estado, 0);
  const std::string nueva = Leer(dir / "esperada.html");
  fs::remove(dir / "esperada.html");

  int aMedias = 0;
  for (int octavos = 0; octavos <= 8; ++octavos) {
    prueba::Escribir(ruta, vieja);
    fs::remove(dir.Temporal());  // what the kill before left, which the run would remove
    const pid_t pid = Lanzar(dir, {ruta});
    const auto hasta = static_cast<std::int64_t>(nueva.size()) * octavos / 8;
    int estado = 0;
    bool terminado = false;
    while (octavos > 0 && Tamano(dir.Temporal()) < hasta &&
           !(terminado = waitpid(pid, &estado, WNOHANG) == pid)) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!terminado) {
      kill(pid, SIGKILL);
      Esperar(pid);
    }
    const std::string ahora = Leer(ruta);
    ASSERT_TRUE(ahora == vieja || ahora == nueva) << "killed at " << octavos << "/8";
    const std::int64_t escrito = Tamano(dir.Temporal());
    if (escrito > 0 && escrito < static_cast<std::int64_t>(nueva.size())) {
      ++aMedias;
      EXPECT_TRUE(ahora == vieja) << "the new text was half written at " << octavos << "/8";
    }
    EXPECT_EQ(Listar(dir.Ruta()), "errores estado grande.html salida") << octavos << "/8";
  }
  EXPECT_GT(aMedias, 0) << "no kill came while the new text was being written";
  // A later run cleans up whatever a killed one left and converts.
  prueba::Escribir(ruta, vieja);
  const Salida s = Ejecutar(dir, {ruta});
  EXPECT_EQ(s.estado, 0) << s.errores;
  EXPECT_EQ(Leer(ruta), nueva);
  // Directories a killed run made stay (they now predate this run); its scratch file does not.
  EXPECT_FALSE(prueba::Existe(dir.Temporal()));
}

// With little memory a file is converted right, or the failure is reported and the file left as
// it was: never a crash, never a scratch file left.
TEST(Cli, PocaMemoria) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need far more address space than the limits tried";
#endif
  DirectorioTemporal dir;
  const std::string vieja = PaginaGrande();
  const std::string ruta = dir / "grande.html";
  prueba::Escribir(ruta, vieja);
  ASSERT_EQ(Ejecutar(dir, {ruta}).estado, 0);
  const std::string nueva = Leer(ruta);
  int convertidas = 0, fallidas = 0;
  for (int mib = 4; mib <= 32; ++mib) {
    prueba::Escribir(ruta, vieja);
    const Salida s = Ejecutar(dir, {ruta}, {"prlimit", "--as=" + std::to_string(mib << 20), "--"});
    if (s.estado == 127) continue;  // too little for the system to load the program at all
    if (s.estado == 0) {
      EXPECT_EQ(Leer(ruta), nueva) << mib << " MiB";
      ++convertidas;
    } else {
      EXPECT_EQ(s.estado, 1) << mib << " MiB: " << s.errores;
      EXPECT_EQ(s.errores, ruta + ": " + std::string(kMensajeConversion) + "\n") << mib << " MiB";
      EXPECT_EQ(Leer(ruta), vieja) << mib << " MiB";
      ++fallidas;
    }
    EXPECT_EQ(Listar(dir.Ruta()), "estado grande.html") << mib << " MiB";
    EXPECT_FALSE(prueba::Existe(dir.Temporal())) << mib << " MiB";
  }
  EXPECT_GT(fallidas, 0) << "no limit was tight enough to make the conversion fail";
  EXPECT_GT(convertidas, 0);
}

TEST(Cli, DosProcesosALaVez) {
  DirectorioTemporal dir;
  const std::string vieja = PaginaGrande();
  prueba::Escribir(dir / "uno.html", vieja);
  prueba::Escribir(dir / "dos.html", vieja);
  const pid_t uno = Lanzar(dir, {dir / "uno.html"}, "1");
  const pid_t dos = Lanzar(dir, {dir / "dos.html"}, "2");
  EXPECT_EQ(Esperar(uno), 0) << Leer(dir / "errores1");
  EXPECT_EQ(Esperar(dos), 0) << Leer(dir / "errores2");
  prueba::Escribir(dir / "esperada.html", vieja);
  ASSERT_EQ(Ejecutar(dir, {dir / "esperada.html"}).estado, 0);
  const std::string nueva = Leer(dir / "esperada.html");
  EXPECT_EQ(Leer(dir / "uno.html"), nueva);
  EXPECT_EQ(Leer(dir / "dos.html"), nueva);
  EXPECT_EQ(Listar(dir.Unidad()), "tildora.lock");
}

}  // namespace
}  // namespace tildora
