// tildora-cli.exe as Windows runs it: real processes, binary output, several at once, killed.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "ApoyoWindows.h"
#include "Mensajes.h"
#include "TextoWindows.h"
#include "Trabajo.h"
#include "Unidades.h"

namespace tildora {
namespace {

using prueba::DirectorioTemporal;
using prueba::Latin1;
using prueba::Leer;
using prueba::Listar;

// The tool, started with its output going to files in a folder, or its standard output to the
// console this process has. Arguments are UTF-8.
class Proceso {
 public:
  // Where standard output goes: a new file, the end of that file as it is, a console.
  enum class Hacia { Fichero, FicheroAlFinal, ConsolaHeredada, Consola };
  Proceso(const std::string& carpeta, const std::vector<std::string>& args,
          const std::string& sufijo = "", Hacia salida = Hacia::Fichero,
          const std::string& actual = "")  // its current folder, if not this process's
      : salida_(carpeta + "\\salida" + sufijo), errores_(carpeta + "\\errores" + sufijo) {
    std::wstring linea = L"\"" + Utf16(TILDORA_CLI) + L"\"";
    for (const std::string& arg : args) linea += L" \"" + Utf16(arg) + L"\"";
    SECURITY_ATTRIBUTES heredable{sizeof heredable, nullptr, TRUE};
    const HANDLE out =
        salida == Hacia::Consola
            ? ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, &heredable, OPEN_EXISTING, 0,
                            nullptr)
            : ::CreateFileW(RutaLarga(salida_).c_str(),
                            salida == Hacia::FicheroAlFinal ? FILE_APPEND_DATA : GENERIC_WRITE,
                            FILE_SHARE_READ, &heredable,
                            salida == Hacia::FicheroAlFinal ? OPEN_EXISTING : CREATE_ALWAYS, 0,
                            nullptr);
    const HANDLE err = ::CreateFileW(RutaLarga(errores_).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                     &heredable, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    inicio.dwFlags = STARTF_USESTDHANDLES;
    inicio.hStdOutput = out;
    inicio.hStdError = err;
    PROCESS_INFORMATION info{};
    EXPECT_TRUE(::CreateProcessW(nullptr, linea.data(), nullptr, nullptr, TRUE,
                                 salida == Hacia::Fichero ? DETACHED_PROCESS : 0, nullptr,
                                 actual.empty() ? nullptr : Utf16(actual).c_str(), &inicio, &info))
        << Utf8(linea);
    ::CloseHandle(out);
    ::CloseHandle(err);
    ::CloseHandle(info.hThread);
    proceso_ = info.hProcess;
  }
  Proceso(const Proceso&) = delete;
  Proceso& operator=(const Proceso&) = delete;
  ~Proceso() {
    if (proceso_) ::CloseHandle(proceso_);
    ::DeleteFileW(RutaLarga(salida_).c_str());
    ::DeleteFileW(RutaLarga(errores_).c_str());
  }

  // The exit status, or nothing when the process is still running after the wait.
  std::optional<DWORD> Esperar(DWORD milisegundos = 60000) {
    if (::WaitForSingleObject(proceso_, milisegundos) != WAIT_OBJECT_0) return std::nullopt;
    DWORD estado = 0;
    ::GetExitCodeProcess(proceso_, &estado);
    return estado;
  }
  void Matar() {
    ::TerminateProcess(proceso_, 137);
    ::WaitForSingleObject(proceso_, INFINITE);
  }
  std::string Salida() const { return prueba::Existe(salida_) ? Leer(salida_) : ""; }
  std::string Errores() const { return Leer(errores_); }

 private:
  std::string salida_, errores_;
  HANDLE proceso_ = nullptr;
};

const std::string kPagina = Latin1("<p class=\"ñ\">Canción</p>\r\n");
const std::string kConvertida = Latin1("<p class=\"ñ\">") + "Canci&oacute;n</p>\r\n";

// Standard output carries the converted bytes as they are: a lone LF stays, CR LF stays.
TEST(CliWindows, SalidaEstandarBinaria) {
  DirectorioTemporal dir;
  prueba::Escribir(dir / "a.html", Latin1("á\n<b>é</b>\rñ"));
  Proceso proceso(dir.Ruta(), {"--stdout", dir / "a.html"});
  EXPECT_EQ(proceso.Esperar(), DWORD{0}) << proceso.Errores();
  EXPECT_EQ(proceso.Salida(), "&aacute;\n<b>&eacute;</b>\r\n&ntilde;\r\n");
  EXPECT_EQ(Leer(dir / "a.html"), Latin1("á\n<b>é</b>\rñ"));
}

// --stdout into the very file it reads is refused: the file would grow until the disk is full.
// The files after it still go to the output.
TEST(CliWindows, SalidaEstandarNoEsElOrigen) {
  DirectorioTemporal dir;
  const std::string ruta = dir / "salida";  // where the process's standard output goes
  prueba::Escribir(ruta, kPagina);
  prueba::Escribir(dir / "b.html", Latin1("é"));
  Proceso proceso(dir.Ruta(), {"--stdout", ruta, dir / "b.html"}, "",
                  Proceso::Hacia::FicheroAlFinal);
  EXPECT_EQ(proceso.Esperar(), DWORD{1});
  EXPECT_EQ(proceso.Errores(), ruta + Latin1(": " + std::string(kMensajeSalidaEsOrigen) + "\r\n"));
  EXPECT_EQ(Leer(ruta), kPagina + "&eacute;\r\n");
}

// With no console at all, texts come in the system's ANSI code page.
TEST(CliWindows, MensajesEnLaPaginaDelSistema) {
  DirectorioTemporal dir;
  Proceso uso(dir.Ruta(), {"--encoding=latin9", "a.html"});
  EXPECT_EQ(uso.Esperar(), DWORD{2});
  EXPECT_EQ(uso.Errores().rfind(Latin1("tildora-cli: codificación no válida: latin9"), 0), 0u)
      << uso.Errores();
  Proceso ayuda(dir.Ruta(), {"--help"});
  EXPECT_EQ(ayuda.Esperar(), DWORD{0});
  EXPECT_NE(ayuda.Salida().find(Latin1("Convierte en su sitio cada página HTML")),
            std::string::npos);
}

// File names come from the wide command line: each converts its own file, "Ānna.html" not
// "Anna.html"; a name the code page cannot show is shown with "?" for what it lacks, never with
// a look-alike letter.
TEST(CliWindows, NombresDeLaLineaDeOrdenes) {
  DirectorioTemporal dir;
  for (const char* nombre : {"Ānna.html", "Anna.html", "日本.html"}) {
    prueba::Escribir(dir / nombre, kPagina);
  }
  Proceso proceso(dir.Ruta(), {dir / "Ānna.html", dir / "日本.html", dir / "Ελλάς.html"});
  EXPECT_EQ(proceso.Esperar(), DWORD{1});
  EXPECT_EQ(proceso.Errores(), (dir / "?????.html") + ": " + std::string(kMensajeOrigen) + "\r\n");
  EXPECT_EQ(Leer(dir / "Ānna.html"), kConvertida);
  EXPECT_EQ(Leer(dir / "日本.html"), kConvertida);
  EXPECT_EQ(Leer(dir / "Anna.html"), kPagina);
}

// "*" and "?" in a file argument's last part stand for the files that match, in the order of
// their names, letter case aside, written as the argument writes its folder (in the long form
// too); hidden files and folders stay out; a pattern that matches nothing, or that has wildcards
// in a folder, is reported as a file that cannot be opened.
TEST(CliWindows, Comodines) {
  DirectorioTemporal dir;
  ::CreateDirectoryW(RutaLarga(dir / "sub").c_str(), nullptr);
  for (const char* nombre :
       {"a.html", "B.HTML", "c.htm", "d.txt", "oculto.html", "ñ.html", "sub\\e.html"}) {
    prueba::Escribir(dir / nombre, kPagina);
  }
  ::SetFileAttributesW(RutaLarga(dir / "oculto.html").c_str(), FILE_ATTRIBUTE_HIDDEN);
  const std::string barra = dir.Ruta() + "\\", larga = Utf8(RutaLarga(dir.Ruta()));
  const std::string kNoAbre = ": " + std::string(kMensajeOrigen) + "\r\n";
  struct Caso {
    std::vector<std::string> args;
    std::string salida, errores;
  };
  const Caso casos[] = {
      {{barra + "*.html"},
       barra + "a.html\r\n" + barra + "B.HTML\r\n" + Latin1(barra + "ñ.html\r\n"),
       ""},
      {{dir / "?.htm"}, (dir / "c.htm") + "\r\n", ""},
      {{dir / "*.txt", dir / "a.*"}, (dir / "d.txt") + "\r\n" + (dir / "a.html") + "\r\n", ""},
      {{barra + "s?b\\*.html"}, "", barra + "s?b\\*.html" + kNoAbre},
      {{dir / "nada*.html", dir / "c.htm"},
       (dir / "c.htm") + "\r\n",
       (dir / "nada*.html") + kNoAbre},
      {{barra + "*"},  // the folder "sub" matches too, but it is no file
       barra + "a.html\r\n" + barra + "B.HTML\r\n" + barra + "c.htm\r\n" + barra + "d.txt\r\n" +
           Latin1(barra + "ñ.html\r\n"),
       ""},
      {{larga + "\\?.htm"}, larga + "\\c.htm\r\n", ""},
  };
  for (const Caso& caso : casos) {
    Proceso proceso(dir.Ruta(), [&] {
      std::vector<std::string> args{"--check"};
      args.insert(args.end(), caso.args.begin(), caso.args.end());
      return args;
    }());
    EXPECT_EQ(proceso.Esperar(), DWORD{1}) << caso.args[0];
    EXPECT_EQ(proceso.Salida(), caso.salida) << caso.args[0];
    EXPECT_EQ(proceso.Errores(), caso.errores) << caso.args[0];
  }
  // And in place: the matches are converted, the rest left alone.
  Proceso proceso(dir.Ruta(), {barra + "*.htm*"});
  EXPECT_EQ(proceso.Esperar(), DWORD{0}) << proceso.Errores();
  for (const char* nombre : {"a.html", "B.HTML", "c.htm", "ñ.html"}) {
    EXPECT_EQ(Leer(dir / nombre), kConvertida) << nombre;
  }
  for (const char* nombre : {"d.txt", "oculto.html", "sub\\e.html"}) {
    EXPECT_EQ(Leer(dir / nombre), kPagina) << nombre;
  }
}

// Text as the tool writes it to a file: Windows-1252 (the code page Wine has when there is no
// console), lines ending in CR LF.
std::string Redirigido(const std::string& utf8) {
  std::string texto;
  for (const char c : Latin1(utf8)) {
    if (c == '\n') texto += '\r';
    texto += c;
  }
  return texto;
}

// What -r makes of trees on Windows: it finds pages beyond MAX_PATH, reports a folder that cannot
// be opened with the system's reason (exit status 1, --check included), follows no link below
// the folder given (Unix links stand for NTFS ones: Wine shows a link to a folder as a reparse
// point, and one to a file as the file itself, so that case is the Linux tests'), leaves devices
// and pipes alone, and sorts names as Windows does. Each case lists with --check, then converts
// and checks again; nothing outside the tree changes.
TEST(CliWindows, RecorridoDeArboles) {
  struct Error {
    std::string ruta;  // below the argument, empty for the argument itself
    std::string mensaje;
  };
  struct Caso {
    std::string nombre;
    // Fills the folder "sitio", with the folder "fuera" beside it.
    std::function<void(const std::string& sitio, const std::string& fuera)> preparar;
    std::vector<std::string> paginas;  // below the argument, in the order walked
    std::vector<Error> errores;
    std::string cerrada;    // a folder below "sitio" that another program holds with no sharing
    std::string argumento;  // the folder given
  };
  const auto pagina = [](const std::string& ruta) { prueba::Escribir(ruta, kPagina); };
  const auto carpeta = [](const std::string& ruta) {
    EXPECT_TRUE(::CreateDirectoryW(RutaLarga(ruta).c_str(), nullptr)) << ruta;
  };
  const std::string hondo =
      std::string(100, 'a') + "\\" + std::string(100, 'b') + "\\" + std::string(100, 'c');
  const Caso casos[] = {
      {"hondo",
       [&](const std::string& sitio, const std::string&) {
         pagina(sitio + "\\a.html");
         std::string ruta = sitio;
         for (const char letra : {'a', 'b', 'c'}) carpeta(ruta += "\\" + std::string(100, letra));
         pagina(ruta + "\\b.html");
       },
       {"a.html", hondo + "\\b.html"},
       {},
       "",
       "sitio"},
      {"carpeta_cerrada",
       [&](const std::string& sitio, const std::string&) {
         carpeta(sitio + "\\b");
         pagina(sitio + "\\a.html");
         pagina(sitio + "\\b\\q.html");
       },
       {"a.html"},
       {{"b", std::string(kMensajeCarpetaAbrir) + "está en uso."}},
       "b",
       "sitio"},
      {"enlaces",  // to a folder outside, and to the folder above
       [&](const std::string& sitio, const std::string& fuera) {
         carpeta(sitio + "\\b");
         pagina(sitio + "\\p.html");
         pagina(sitio + "\\b\\q.html");
         pagina(fuera + "\\f.html");
         EXPECT_TRUE(prueba::EnlaceUnix(sitio, "afuera", "../fuera"));
         EXPECT_TRUE(prueba::EnlaceUnix(sitio + "\\b", "arriba", ".."));
       },
       {"b\\q.html", "p.html"},
       {},
       "",
       "sitio"},
      {"especiales",
       [&](const std::string& sitio, const std::string&) {
         pagina(sitio + "\\p.html");
         // Listed, though the system tells nothing more of them.
         EXPECT_TRUE(prueba::OrdenUnix(sitio, L"Z:\\bin\\mkfifo fifo.html",
                                       [&] { return Listar(sitio) == "fifo.html p.html"; }));
         EXPECT_TRUE(prueba::OrdenUnix(sitio, L"Z:\\bin\\mknod nulo.html c 1 3", [&] {
           return Listar(sitio) == "fifo.html nulo.html p.html";
         }));
       },
       {"p.html"},
       {},
       "",
       "sitio"},
      {"nombres",  // Wine lists names with control characters, but opens none of them
       [&](const std::string& sitio, const std::string&) {
         pagina(sitio + "\\ñ.html");
         pagina(sitio + "\\p.html");
         EXPECT_TRUE(prueba::OrdenUnix(
             sitio,
             L"Z:\\bin\\sh -c \"for n in 'a\\nb.html' '\\033[2J.html'; do cp p.html "
             L"\\\"$(printf \\\"$n\\\")\\\"; done; rm p.html\"",
             [&] { return !prueba::Existe(sitio + "\\p.html"); }));
       },
       {"ñ.html"},
       {{"\033[2J.html", std::string(kMensajeComprobar) + "nombre no válido."},
        {"a\nb.html", std::string(kMensajeComprobar) + "nombre no válido."}},
       "",
       "sitio"},
      {"orden",  // letter case aside
       [&](const std::string& sitio, const std::string&) {
         for (const char* nombre : {"c.html", "B.html", "a.html"}) pagina(sitio + "\\" + nombre);
       },
       {"a.html", "B.html", "c.html"},
       {},
       "",
       "sitio"},
      {"argumento_enlace",  // a folder given by name is followed
       [&](const std::string& sitio, const std::string&) {
         carpeta(sitio + "\\b");
         pagina(sitio + "\\b\\q.html");
         EXPECT_TRUE(prueba::EnlaceUnix(sitio + "\\..", "enlace", "sitio"));
       },
       {"b\\q.html"},
       {},
       "",
       "enlace"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    DirectorioTemporal dir;
    const std::string sitio = dir.Ruta() + "\\sitio", fuera = dir.Ruta() + "\\fuera",
                      argumento = dir.Ruta() + "\\" + caso.argumento;
    carpeta(sitio);
    carpeta(fuera);
    caso.preparar(sitio, fuera);
    const HANDLE cerrada =
        caso.cerrada.empty()
            ? INVALID_HANDLE_VALUE
            : ::CreateFileW(RutaLarga(sitio + "\\" + caso.cerrada).c_str(), FILE_LIST_DIRECTORY, 0,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    std::string paginas, errores;
    for (const std::string& p : caso.paginas) {
      paginas += Redirigido(std::string(argumento).append("\\" + p + "\n"));
    }
    for (const Error& e : caso.errores) {
      errores += Redirigido((e.ruta.empty() ? argumento : argumento + "\\" + e.ruta) + ": " +
                            e.mensaje + "\n");
    }
    const DWORD estado = caso.errores.empty() ? 0 : 1;

    Proceso lista(dir.Ruta(), {"--check", "-r", argumento});
    EXPECT_EQ(lista.Esperar(), DWORD{1});
    EXPECT_EQ(lista.Salida(), paginas);
    EXPECT_EQ(lista.Errores(), errores);
    Proceso enSitio(dir.Ruta(), {"-r", argumento}, "2");
    EXPECT_EQ(enSitio.Esperar(), estado);
    EXPECT_EQ(enSitio.Salida(), "");
    EXPECT_EQ(enSitio.Errores(), errores);
    Proceso despues(dir.Ruta(), {"--check", "-r", argumento}, "3");
    EXPECT_EQ(despues.Esperar(), estado);
    EXPECT_EQ(despues.Salida(), "") << "every page converted";
    EXPECT_EQ(despues.Errores(), errores);
    EXPECT_EQ(Leer(argumento + "\\" + caso.paginas[0]), kConvertida);
    if (prueba::Existe(fuera + "\\f.html")) {
      EXPECT_EQ(Leer(fuera + "\\f.html"), kPagina);
    }
    if (cerrada != INVALID_HANDLE_VALUE) ::CloseHandle(cerrada);
    // Links, special files and such names are for the system's own tools to remove.
    EXPECT_TRUE(prueba::OrdenUnix(dir.Ruta(), L"Z:\\bin\\rm -rf sitio fuera enlace", [&] {
      return !prueba::Existe(sitio) && !prueba::Existe(argumento);
    }));
  }
}

// A name that the system rewrites when it is typed ("both.html.", whose final dot it drops) is
// opened as the wildcard listed it: it converts itself, and "both.html" is left alone.
TEST(CliWindows, ComodinConNombreQueElSistemaReescribe) {
  DirectorioTemporal dir;
  prueba::Escribir(dir / "both.html", kConvertida);
  const ULONGLONG antes = prueba::IdFichero(dir / "both.html");
  const std::string punto = Utf8(RutaLarga(dir.Ruta())) + "\\both.html.";
  prueba::Escribir(punto, kPagina);
  ASSERT_EQ(Listar(dir.Ruta()), "both.html both.html.");
  {
    Proceso proceso(dir.Ruta(), {dir.Ruta() + "\\both*"});
    EXPECT_EQ(proceso.Esperar(), DWORD{0}) << proceso.Errores();
  }
  EXPECT_EQ(Leer(punto), kConvertida);
  EXPECT_EQ(prueba::IdFichero(dir / "both.html"), antes);
  EXPECT_EQ(Listar(dir.Ruta()), "both.html both.html.");
  ::DeleteFileW(Utf16(punto).c_str());  // which the clean-up would take for "both.html"
}

// "/?" and "-?" are the help, as for every Windows tool. No argument that looks like an option
// is taken for a pattern, not even after "--": the one-letter files in the root of the current
// drive stay as they are.
TEST(CliWindows, AyudaYOpciones) {
  const auto otra = UnidadOtra();
  if (!otra) GTEST_SKIP() << "no drive of this test's own, whose root it may write";
  DirectorioTemporal dir;
  const std::string raiz = *otra + "\\", kNoAbre = ": " + std::string(kMensajeOrigen) + "\r\n";
  prueba::Escribir(raiz + "q", kPagina);
  for (const char* ayuda : {"/?", "-?"}) {
    Proceso proceso(dir.Ruta(), {ayuda, "q"}, "", Proceso::Hacia::Fichero, raiz);
    EXPECT_EQ(proceso.Esperar(), DWORD{0}) << ayuda;
    EXPECT_EQ(proceso.Salida().rfind("Uso: tildora-cli", 0), 0u) << ayuda;
  }
  for (const char* nombre : {"/?", "/q*"}) {
    Proceso proceso(dir.Ruta(), {"--", nombre}, "", Proceso::Hacia::Fichero, raiz);
    EXPECT_EQ(proceso.Esperar(), DWORD{1}) << nombre;
    EXPECT_EQ(proceso.Errores(), nombre + kNoAbre);
  }
  EXPECT_EQ(Leer(raiz + "q"), kPagina);
  ::DeleteFileW(RutaLarga(raiz + "q").c_str());
}

// In a console the texts go in as Unicode, whatever its code page; redirected they come in the
// console's own code page; and the console keeps its code page.
TEST(CliWindows, Consola) {
  // A console of this test's own (Wine may have given the process one it cannot change).
  ::FreeConsole();
  if (!::AllocConsole()) GTEST_SKIP() << "no console for this process";
  const UINT kPagina850 = 850;  // á is 0xA0 in it, 0xE1 in Windows-1252
  if (!::SetConsoleOutputCP(kPagina850)) GTEST_SKIP() << "Wine's console takes no code page here";
  DirectorioTemporal dir;
  prueba::Escribir(dir / "日本.html", kPagina);

  Proceso redirigido(dir.Ruta(), {"--help"}, "", Proceso::Hacia::ConsolaHeredada);
  EXPECT_EQ(redirigido.Esperar(), DWORD{0});
  EXPECT_NE(redirigido.Salida().find("Convierte en su sitio cada p\xA0gina HTML"),
            std::string::npos)
      << redirigido.Salida();
  EXPECT_EQ(::GetConsoleOutputCP(), kPagina850);

  Proceso version(dir.Ruta(), {"--version"}, "", Proceso::Hacia::Consola);
  EXPECT_EQ(version.Esperar(), DWORD{0});
  EXPECT_EQ(::GetConsoleOutputCP(), kPagina850);
  Proceso enConsola(dir.Ruta(), {"--check", dir / "日本.html"}, "", Proceso::Hacia::Consola);
  EXPECT_EQ(enConsola.Esperar(), DWORD{1}) << enConsola.Errores();
  EXPECT_EQ(::GetConsoleOutputCP(), kPagina850);
  const HANDLE pantalla =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(pantalla, &info));
  std::wstring texto(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
  DWORD leidos = 0;
  ::ReadConsoleOutputCharacterW(pantalla, texto.data(), static_cast<DWORD>(texto.size()), {0, 0},
                                &leidos);
  ::CloseHandle(pantalla);
  EXPECT_NE(texto.find(L"Tildora 1.0"), std::wstring::npos);
  EXPECT_NE(texto.find(L"日本.html"), std::wstring::npos);
  ::FreeConsole();
}

// A read-only file is reported under its name, and the next file is still converted.
TEST(CliWindows, SoloLecturaYLosDemas) {
  DirectorioTemporal dir;
  prueba::Escribir(dir / "solo.html", kPagina);
  ASSERT_TRUE(::SetFileAttributesW(RutaLarga(dir / "solo.html").c_str(), FILE_ATTRIBUTE_READONLY));
  prueba::Escribir(dir / "bien.html", kPagina);
  Proceso proceso(dir.Ruta(), {dir / "solo.html", dir / "bien.html"});
  EXPECT_EQ(proceso.Esperar(), DWORD{1});
  EXPECT_EQ(proceso.Errores(),
            (dir / "solo.html") + ": " + std::string(kMensajeReemplazo) + "\r\n");
  EXPECT_EQ(Leer(dir / "solo.html"), kPagina);
  EXPECT_EQ(Leer(dir / "bien.html"), kConvertida);
  ::SetFileAttributesW(RutaLarga(dir / "solo.html").c_str(), FILE_ATTRIBUTE_NORMAL);
}

std::string PaginaGrande() {
  std::string pagina;
  const std::string parrafo = Latin1("<p class=\"acción\">El niño comió ñoquis en Cádiz.</p>\r\n");
  while (pagina.size() < 8 * 1024 * 1024) pagina += parrafo;
  return pagina;
}

std::string Convertida(const DirectorioTemporal& dir, const std::string& pagina) {
  prueba::Escribir(dir / "esperada.html", pagina);
  Proceso proceso(dir.Ruta(), {dir / "esperada.html"});
  EXPECT_EQ(proceso.Esperar(), DWORD{0});
  std::string convertida = Leer(dir / "esperada.html");
  ::DeleteFileW(RutaLarga(dir / "esperada.html").c_str());
  return convertida;
}

// Two processes at once take turns with the one scratch file; neither page takes the other's text.
TEST(CliWindows, DosProcesosALaVez) {
  DirectorioTemporal dir;
  const std::string vieja = PaginaGrande(), otra = vieja + Latin1("Fin del segundo: ñ\r\n");
  const std::string nueva = Convertida(dir, vieja), otraNueva = Convertida(dir, otra);
  const std::string segunda = UnidadOtra().value_or(dir.Ruta()) + "\\dos.html";
  prueba::Escribir(dir / "uno.html", vieja);
  prueba::Escribir(segunda, otra);
  Proceso uno(dir.Ruta(), {dir / "uno.html"}, "1");
  Proceso dos(dir.Ruta(), {segunda}, "2");
  EXPECT_EQ(uno.Esperar(), DWORD{0}) << uno.Errores();
  EXPECT_EQ(dos.Esperar(), DWORD{0}) << dos.Errores();
  EXPECT_EQ(Leer(dir / "uno.html"), nueva);
  EXPECT_EQ(Leer(segunda), otraNueva);
  EXPECT_FALSE(prueba::Existe(prueba::Temporal()));
  ::DeleteFileW(RutaLarga(segunda).c_str());
}

// Two conversions of one large file, the second started while the first runs: the second waits
// for its turn before it opens the file, so neither blocks the other's replacement; the file is
// converted once, and the second finds it converted and leaves it as it is.
TEST(CliWindows, DosConversionesDelMismoFichero) {
  DirectorioTemporal dir;
  std::string pagina;
  const std::string parrafo = Latin1("<p class=\"acción\">El niño comió ñoquis en Cádiz.</p>\r\n");
  while (pagina.size() < 150 * 1024 * 1024) pagina += parrafo;
  const std::string convertida = Convertida(dir, pagina);
  ::CreateDirectoryW(RutaLarga(dir / "sitio").c_str(), nullptr);
  const std::string ruta = dir / "sitio\\grande.html";
  prueba::Escribir(ruta, pagina);
  pagina.clear();
  pagina.shrink_to_fit();
  Proceso uno(dir.Ruta(), {ruta}, "1");
  ::Sleep(400);
  Proceso dos(dir.Ruta(), {ruta}, "2");
  EXPECT_EQ(uno.Esperar(), DWORD{0}) << uno.Errores();
  FILETIME finUno;
  ::GetSystemTimeAsFileTime(&finUno);
  const bool dosEsperaba = !dos.Esperar(0);
  EXPECT_EQ(dos.Esperar(), DWORD{0}) << dos.Errores();
  EXPECT_EQ(uno.Errores() + dos.Errores(), "");
  EXPECT_TRUE(Leer(ruta) == convertida);
  // Written by the first, not again by the second.
  const ULONGLONG escrito = prueba::IdentidadDe(ruta).escrito;
  EXPECT_LE(escrito, (ULONGLONG{finUno.dwHighDateTime} << 32) | finUno.dwLowDateTime);
  EXPECT_EQ(Listar(dir / "sitio"), "grande.html");
  std::cout << "the second conversion " << (dosEsperaba ? "was still waiting" : "had ended")
            << " when the first ended\n";
}

// Another program keeps writing to the page while it converts: the page is not replaced, the
// user is told, and the page holds everything the other program wrote.
TEST(CliWindows, CambiaMientrasSeConvierte) {
  DirectorioTemporal dir;
  ::CreateDirectoryW(RutaLarga(dir / "sitio").c_str(), nullptr);
  const std::string ruta = dir / "sitio\\pagina.html", anadido = "<p>y m\xE1s</p>\r\n";
  std::string esperada = PaginaGrande();
  prueba::Escribir(ruta, esperada);
  Proceso proceso(dir.Ruta(), {ruta});
  while (!proceso.Esperar(1)) {
    const HANDLE h = ::CreateFileW(RutaLarga(ruta).c_str(), FILE_APPEND_DATA,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    DWORD escrito = 0;
    if (h != INVALID_HANDLE_VALUE &&
        ::WriteFile(h, anadido.data(), static_cast<DWORD>(anadido.size()), &escrito, nullptr)) {
      esperada += anadido;
    }
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
  EXPECT_EQ(proceso.Esperar(), DWORD{1});
  // Redirected, in the system's code page.
  EXPECT_EQ(proceso.Errores(), ruta + ": " + Latin1(kMensajeCambiado) + "\r\n");
  EXPECT_TRUE(Leer(ruta) == esperada);
  EXPECT_EQ(Listar(dir / "sitio"), "pagina.html");
  EXPECT_FALSE(prueba::Existe(prueba::Temporal()));
}

// While another conversion holds the scratch file, the tool waits for it.
TEST(CliWindows, EsperaAOtraConversion) {
  DirectorioTemporal dir;
  prueba::Escribir(dir / "a.html", kPagina);
  Unidad otra;
  ASSERT_FALSE(otra.Preparar());
  std::optional<Turno> ocupado;
  ocupado.emplace(otra);
  ASSERT_FALSE(ocupado->Tomar(std::nullopt));
  Proceso proceso(dir.Ruta(), {dir / "a.html"});
  EXPECT_EQ(proceso.Esperar(1500), std::nullopt);
  EXPECT_EQ(Leer(dir / "a.html"), kPagina);
  ocupado.reset();
  EXPECT_EQ(proceso.Esperar(), DWORD{0}) << proceso.Errores();
  EXPECT_EQ(Leer(dir / "a.html"), kConvertida);
}

// Size of a file, -1 when there is none.
std::int64_t Tamano(const std::string& ruta) {
  WIN32_FILE_ATTRIBUTE_DATA datos;
  if (!::GetFileAttributesExW(RutaLarga(ruta).c_str(), GetFileExInfoStandard, &datos)) return -1;
  return static_cast<std::int64_t>((std::uint64_t{datos.nFileSizeHigh} << 32) | datos.nFileSizeLow);
}

// Killed at any moment, on the scratch file's drive or another, the source is wholly old or
// wholly new; a later run clears what the killed one left and converts. The kills come as the
// scratch file fills: at once, at each quarter of the new text, and when it is all written; at
// least one must find the new text half written.
TEST(CliWindows, MatadoEnCualquierMomento) {
  DirectorioTemporal dir;
  const std::string vieja = PaginaGrande(), nueva = Convertida(dir, vieja);
  std::vector<std::string> carpetas{dir / "aqui"};
  ::CreateDirectoryW(RutaLarga(carpetas[0]).c_str(), nullptr);
  if (const auto otra = UnidadOtra()) carpetas.push_back(*otra);
  const std::string temporal = prueba::Temporal();
  for (const std::string& carpeta : carpetas) {
    const std::string ruta = carpeta + "\\grande.html";
    int aMedias = 0;
    for (int cuartos = 0; cuartos <= 4; ++cuartos) {
      prueba::Escribir(ruta, vieja);
      ::DeleteFileW(RutaLarga(temporal).c_str());  // the kill before's, which the run removes
      Proceso proceso(dir.Ruta(), {ruta});
      const auto hasta = static_cast<std::int64_t>(nueva.size()) * cuartos / 4;
      while (cuartos > 0 && Tamano(temporal) < hasta && !proceso.Esperar(1)) continue;
      proceso.Matar();
      const std::string ahora = Leer(ruta);
      ASSERT_TRUE(ahora == vieja || ahora == nueva) << carpeta << ", killed at " << cuartos << "/4";
      const std::int64_t escrito = Tamano(temporal);
      if (escrito > 0 && escrito < static_cast<std::int64_t>(nueva.size())) {
        ++aMedias;
        EXPECT_TRUE(ahora == vieja)
            << carpeta << ": the new text was half written at " << cuartos << "/4";
      }
    }
    EXPECT_GT(aMedias, 0) << carpeta << ": no kill came while the new text was being written";
    prueba::Escribir(ruta, vieja);
    Proceso proceso(dir.Ruta(), {ruta});
    EXPECT_EQ(proceso.Esperar(), DWORD{0}) << proceso.Errores();
    EXPECT_EQ(Leer(ruta), nueva);
    EXPECT_EQ(Listar(carpeta + "\\"), "grande.html") << carpeta;
    ::DeleteFileW(RutaLarga(ruta).c_str());
  }
  EXPECT_FALSE(prueba::Existe(temporal));
}

}  // namespace
}  // namespace tildora
