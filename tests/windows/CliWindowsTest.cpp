// tildora-cli.exe as Windows runs it: real processes, binary output, several at once, killed.
#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "Ficheros.h"
#include "Rutas.h"
#include "Unidades.h"

namespace tildora {
namespace {

using prueba::DirectorioTemporal;
using prueba::Latin1;
using prueba::Leer;
using prueba::Listar;

// The tool, started with its output going to files in a folder.
class Proceso {
 public:
  Proceso(const std::string& carpeta, const std::vector<std::string>& args,
          const std::string& sufijo = "")
      : salida_(carpeta + "\\salida" + sufijo), errores_(carpeta + "\\errores" + sufijo) {
    std::string linea = "\"" + std::string(TILDORA_CLI) + "\"";
    for (const std::string& arg : args) linea += " \"" + arg + "\"";
    SECURITY_ATTRIBUTES heredable{sizeof heredable, nullptr, TRUE};
    const HANDLE out = ::CreateFileA(salida_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &heredable,
                                     CREATE_ALWAYS, 0, nullptr);
    const HANDLE err = ::CreateFileA(errores_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &heredable,
                                     CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA inicio{};
    inicio.cb = sizeof inicio;
    inicio.dwFlags = STARTF_USESTDHANDLES;
    inicio.hStdOutput = out;
    inicio.hStdError = err;
    PROCESS_INFORMATION info{};
    EXPECT_TRUE(::CreateProcessA(nullptr, linea.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                                 nullptr, nullptr, &inicio, &info))
        << linea;
    ::CloseHandle(out);
    ::CloseHandle(err);
    ::CloseHandle(info.hThread);
    proceso_ = info.hProcess;
  }
  Proceso(const Proceso&) = delete;
  Proceso& operator=(const Proceso&) = delete;
  ~Proceso() {
    if (proceso_) ::CloseHandle(proceso_);
    ::DeleteFileA(salida_.c_str());
    ::DeleteFileA(errores_.c_str());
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
  std::string Salida() const { return Leer(salida_); }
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

// Messages come in the system's code page, as the file names typed on the command line do.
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

// A read-only file is reported under its name, and the next file is still converted.
TEST(CliWindows, SoloLecturaYLosDemas) {
  DirectorioTemporal dir;
  prueba::Escribir(dir / "solo.html", kPagina);
  ASSERT_TRUE(::SetFileAttributesA((dir / "solo.html").c_str(), FILE_ATTRIBUTE_READONLY));
  prueba::Escribir(dir / "bien.html", kPagina);
  Proceso proceso(dir.Ruta(), {dir / "solo.html", dir / "bien.html"});
  EXPECT_EQ(proceso.Esperar(), DWORD{1});
  EXPECT_EQ(proceso.Errores(), (dir / "solo.html") +
                                   ": No se puede reemplazar el fichero de origen. El fichero no "
                                   "se ha modificado.\r\n");
  EXPECT_EQ(Leer(dir / "solo.html"), kPagina);
  EXPECT_EQ(Leer(dir / "bien.html"), kConvertida);
  ::SetFileAttributesA((dir / "solo.html").c_str(), FILE_ATTRIBUTE_NORMAL);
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
  ::DeleteFileA((dir / "esperada.html").c_str());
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
  EXPECT_FALSE(prueba::Existe(RutaLocal(RutaTemporal)));
  ::DeleteFileA(segunda.c_str());
}

// While another conversion holds the scratch file, the tool waits for it.
TEST(CliWindows, EsperaAOtraConversion) {
  DirectorioTemporal dir;
  prueba::Escribir(dir / "a.html", kPagina);
  CarpetasTrabajo otra;
  ASSERT_FALSE(otra.Preparar());
  ASSERT_TRUE(otra.TomarTurno(1));
  Proceso proceso(dir.Ruta(), {dir / "a.html"});
  EXPECT_EQ(proceso.Esperar(1500), std::nullopt);
  EXPECT_EQ(Leer(dir / "a.html"), kPagina);
  otra.DejarTurno();
  EXPECT_EQ(proceso.Esperar(), DWORD{0}) << proceso.Errores();
  EXPECT_EQ(Leer(dir / "a.html"), kConvertida);
}

// Killed at any moment, on the scratch file's drive or another, the source is wholly old or
// wholly new; a later run clears what the killed one left and converts.
TEST(CliWindows, MatadoEnCualquierMomento) {
  DirectorioTemporal dir;
  const std::string vieja = PaginaGrande(), nueva = Convertida(dir, vieja);
  std::vector<std::string> carpetas{dir / "aqui"};
  ::CreateDirectoryA(carpetas[0].c_str(), nullptr);
  if (const auto otra = UnidadOtra()) carpetas.push_back(*otra);
  for (const std::string& carpeta : carpetas) {
    const std::string ruta = carpeta + "\\grande.html";
    int viejas = 0, nuevas = 0;
    for (DWORD espera : {0, 40, 80, 120, 160, 200, 240, 280, 320, 400}) {
      prueba::Escribir(ruta, vieja);
      Proceso proceso(dir.Ruta(), {ruta});
      ::Sleep(espera);
      proceso.Matar();
      const std::string ahora = Leer(ruta);
      ASSERT_TRUE(ahora == vieja || ahora == nueva) << carpeta << ", killed after " << espera;
      (ahora == vieja ? viejas : nuevas)++;
    }
    prueba::Escribir(ruta, vieja);
    Proceso proceso(dir.Ruta(), {ruta});
    EXPECT_EQ(proceso.Esperar(), DWORD{0}) << proceso.Errores();
    EXPECT_EQ(Leer(ruta), nueva);
    EXPECT_EQ(Listar(carpeta + "\\"), "grande.html") << carpeta;
    std::cout << carpeta << ": old " << viejas << ", new " << nuevas << " after the kills\n";
    ::DeleteFileA(ruta.c_str());
  }
  EXPECT_FALSE(prueba::Existe(RutaLocal(RutaTemporal)));
}

}  // namespace
}  // namespace tildora
