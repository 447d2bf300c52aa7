// Paths as Windows users give them: names outside the ANSI code page, paths beyond MAX_PATH,
// relative and share paths, symbolic links.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Apoyo.h"
#include "ApoyoWindows.h"
#include "Ficheros.h"
#include "Motor.h"
#include "TextoWindows.h"
#include "Trabajo.h"
#include "Unidades.h"

namespace tildora {
namespace {

using namespace std::chrono_literals;
using prueba::DirectorioTemporal;
using prueba::Leer;
using prueba::Listar;

const std::string kPagina = "<p>Canci\xF3n</p>\r\n";
const std::string kConvertida = "<p>Canci&oacute;n</p>\r\n";

std::wstring Actual() {
  std::wstring actual(::GetCurrentDirectoryW(0, nullptr), L'\0');
  actual.resize(::GetCurrentDirectoryW(static_cast<DWORD>(actual.size()), actual.data()));
  return actual;
}

// Restores the current directory at the end.
class EnCarpeta {
 public:
  explicit EnCarpeta(const std::string& carpeta) : antes_(Actual()) {
    ::SetCurrentDirectoryW(Utf16(carpeta).c_str());
  }
  ~EnCarpeta() { ::SetCurrentDirectoryW(antes_.c_str()); }
  EnCarpeta(const EnCarpeta&) = delete;
  EnCarpeta& operator=(const EnCarpeta&) = delete;

 private:
  std::wstring antes_;
};

TEST(RutasWindows, FormaLarga) {
  const std::wstring actual = Actual();
  const std::wstring dentro = actual.back() == L'\\' ? actual : actual + L'\\';
  struct Caso {
    std::string ruta;
    std::wstring larga;
  };
  const Caso casos[] = {
      {R"(C:\web\a.html)", LR"(\\?\C:\web\a.html)"},
      {"C:/web/sub/../a.html", LR"(\\?\C:\web\a.html)"},  // as the system resolves it
      {"a.html", LR"(\\?\)" + dentro + L"a.html"},
      {R"(\\servidor\recurso\a.html)", LR"(\\?\UNC\servidor\recurso\a.html)"},
      {R"(\\?\C:\ya\larga.html)", LR"(\\?\C:\ya\larga.html)"},
      {R"(C:\u\Ānna.html)", LR"(\\?\C:\u\Ānna.html)"},
      {R"(C:\日本\日本.html)", LR"(\\?\C:\日本\日本.html)"},
      {"CON", LR"(\\.\CON)"},
      // No stand-ins: a path that is not UTF-8, or holds a NUL, names no file at all.
      {"C:\\u\\\xC1nna.html", L""},
      {std::string("C:\\a.html\0b", 11), L""},
      {"", L""},
  };
  for (const Caso& caso : casos) EXPECT_EQ(RutaLarga(caso.ruta), caso.larga) << caso.ruta;
}

// Each name converts its own file: "Ānna" is not "Anna", and "日本" is not "??", as the ANSI
// code page would make them.
TEST(RutasWindows, NombresFueraDeLaPaginaDeCodigos) {
  DirectorioTemporal dir;
  const std::vector<std::string> nombres = {"Ānna.html", "Anna.html", "日本.html", "Ελλάδα.html"};
  for (const char* elegido : {"Ānna.html", "日本.html", "Ελλάδα.html"}) {
    for (const std::string& nombre : nombres) prueba::Escribir(dir / nombre, kPagina);
    EXPECT_TRUE(Guardar(dir / elegido)) << elegido;
    for (const std::string& nombre : nombres) {
      EXPECT_EQ(Leer(dir / nombre), nombre == elegido ? kConvertida : kPagina)
          << elegido << ": " << nombre;
    }
    EXPECT_EQ(Listar(dir.Ruta()), "Anna.html Ānna.html Ελλάδα.html 日本.html");
  }
  // What the code page makes of a name is not a way to another file.
  const Resultado r = Guardar(dir / "\xC1nna.html");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.fallo().tipo, TipoFallo::Origen);
}

// Paths of 255 characters, whose hidden copy beside the source passes MAX_PATH, and of 300, on
// the scratch file's drive and on another; given whole and relative to the current directory.
TEST(RutasWindows, RutasLargas) {
  DirectorioTemporal dir;
  std::vector<std::string> bases{dir.Ruta()};
  if (const auto otra = UnidadOtra()) bases.push_back(*otra);
  for (const std::string& base : bases) {
    const std::string primera = std::string(base).append("\\").append(100, 'a');
    const std::string subcarpetas = std::string(100, 'a').append("\\").append(80, 'b');
    const std::string carpeta = std::string(base).append("\\").append(subcarpetas);
    ASSERT_TRUE(::CreateDirectoryW(RutaLarga(primera).c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(RutaLarga(carpeta).c_str(), nullptr)) << carpeta;
    for (const std::size_t largo : {255, 300}) {
      const std::size_t sobra = largo - Utf16(carpeta).size() - 1;
      ASSERT_GT(sobra, 10u) << carpeta;
      const std::string nombre = std::string(sobra - 6, 'c') + "ñ.html";
      const std::string ruta = std::string(carpeta).append("\\").append(nombre);
      ASSERT_EQ(Utf16(ruta).size(), largo);
      for (const bool relativo : {false, true}) {
        SCOPED_TRACE(ruta + (relativo ? ", relative" : ""));
        prueba::Escribir(ruta, kPagina);
        const EnCarpeta en(base + "\\");
        const std::string relativa = std::string(subcarpetas).append("\\").append(nombre);
        EXPECT_TRUE(Guardar(relativo ? relativa : ruta));
        EXPECT_EQ(Leer(ruta), kConvertida);
        EXPECT_EQ(Listar(carpeta), nombre);
        EXPECT_FALSE(prueba::Existe(prueba::Temporal()));
      }
      ::DeleteFileW(RutaLarga(ruta).c_str());
    }
    ::RemoveDirectoryW(RutaLarga(carpeta).c_str());
    ::RemoveDirectoryW(RutaLarga(primera).c_str());
  }
}

// A symbolic link to a file: its target takes the new content and the link stays, leading to
// it. Wine shows a Unix link as the file it leads to, as Windows shows an NTFS one; a rename
// over the link itself would replace the link.
TEST(RutasWindows, EnlaceSimbolico) {
  DirectorioTemporal dir;
  const std::string& carpeta = dir.Ruta();
  ::CreateDirectoryW(RutaLarga(dir / "real").c_str(), nullptr);
  prueba::Escribir(dir / "real\\pagina.html", kPagina);
  ASSERT_TRUE(prueba::EnlaceUnix(carpeta, "enlace.html", "real/pagina.html"));
  EXPECT_TRUE(Guardar(dir / "enlace.html"));
  EXPECT_EQ(Leer(dir / "real\\pagina.html"), kConvertida);
  EXPECT_EQ(prueba::IdFichero(dir / "enlace.html"), prueba::IdFichero(dir / "real\\pagina.html"));
  EXPECT_EQ(Listar(dir / "real"), "pagina.html");
  ::DeleteFileW(RutaLarga(dir / "enlace.html").c_str());  // the link: the clean-up would spin on it
}

// The link is resolved once, when the source opens: the file read is the file replaced, even
// when the link is pointed elsewhere meanwhile.
TEST(RutasWindows, EnlaceResueltoAlAbrir) {
  DirectorioTemporal dir;
  const std::string& carpeta = dir.Ruta();
  prueba::Escribir(dir / "uno.html", kPagina);
  prueba::Escribir(dir / "dos.html", kPagina);
  ASSERT_TRUE(prueba::EnlaceUnix(carpeta, "actual.html", "uno.html"));
  Unidad unidad;
  ASSERT_FALSE(unidad.Preparar());
  Turno turno(unidad);
  ASSERT_FALSE(turno.Tomar(1000ms));
  Origen origen;
  ASSERT_FALSE(origen.Abrir(dir / "actual.html"));
  Temporal temporal;
  ASSERT_FALSE(turno.CrearTemporal(temporal));
  ASSERT_TRUE(temporal.Escribir(kConvertida.data(), kConvertida.size()));
  ASSERT_FALSE(temporal.Sincronizar());
  ASSERT_TRUE(prueba::EnlaceUnix(carpeta, "actual.html", "dos.html"));
  EXPECT_FALSE(origen.Reemplazar(temporal));
  EXPECT_EQ(Leer(dir / "uno.html"), kConvertida);
  EXPECT_EQ(Leer(dir / "dos.html"), kPagina);
  EXPECT_EQ(prueba::IdFichero(dir / "actual.html"), prueba::IdFichero(dir / "dos.html"));
  ::DeleteFileW(RutaLarga(dir / "actual.html").c_str());  // the link: the clean-up would spin on it
}

}  // namespace
}  // namespace tildora
