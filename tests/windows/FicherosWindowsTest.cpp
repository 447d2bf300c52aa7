// The replacement as Windows does it: attributes and access rights, other drives, a full drive,
// the scratch file, a file that needs no change, a file that changes meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "ApoyoWindows.h"
#include "Ficheros.h"
#include "Motor.h"
#include "Trabajo.h"
#include "Unidades.h"

namespace tildora {
namespace {

using prueba::DirectorioTemporal;
using prueba::Latin1;
using prueba::Leer;
using prueba::Listar;

const std::string kPagina = Latin1("<p title=\"ñ\">Canción</p>\r\n");
const std::string kConvertida = Latin1("<p title=\"ñ\">") + "Canci&oacute;n</p>\r\n";

using namespace std::chrono_literals;
using prueba::Atributos;
using prueba::Existe;
using prueba::IdentidadDe;
using prueba::IdFichero;

TEST(FicherosWindows, SoloLecturaNoSeCambia) {
  DirectorioTemporal dir;
  const std::string ruta = dir / "pagina.html";
  prueba::Escribir(ruta, kPagina);
  ASSERT_TRUE(::SetFileAttributesW(RutaLarga(ruta).c_str(), FILE_ATTRIBUTE_READONLY));
  const Resultado r = Guardar(ruta);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.fallo().tipo, TipoFallo::Reemplazo);
  EXPECT_EQ(Leer(ruta), kPagina);
  EXPECT_TRUE(Atributos(ruta) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Listar(dir.Ruta()), "pagina.html");
  EXPECT_FALSE(Existe(prueba::Temporal()));
  ::SetFileAttributesW(RutaLarga(ruta).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The new content keeps the source's attributes, whether the scratch file itself moves into
// place (same drive) or a copy of it does (another drive).
TEST(FicherosWindows, ConservaLosAtributos) {
  DirectorioTemporal dir;
  std::vector<std::string> carpetas{dir.Ruta()};
  if (const auto otra = UnidadOtra()) carpetas.push_back(*otra);
  for (const std::string& carpeta : carpetas) {
    for (const DWORD atributos :
         {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM}}) {
      const std::string ruta = carpeta + "\\pagina.html";
      prueba::Escribir(ruta, kPagina);
      ASSERT_TRUE(::SetFileAttributesW(RutaLarga(ruta).c_str(), atributos));
      EXPECT_TRUE(Guardar(ruta)) << carpeta;
      EXPECT_EQ(Leer(ruta), kConvertida) << carpeta;
      // Changed, so due for backup.
      EXPECT_EQ(Atributos(ruta), atributos | FILE_ATTRIBUTE_ARCHIVE) << carpeta;
      EXPECT_EQ(Listar(carpeta + "\\"), "pagina.html") << carpeta;
      ::SetFileAttributesW(RutaLarga(ruta).c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileW(RutaLarga(ruta).c_str());
    }
  }
}

// A conversion stopped right before its replacement: the turn taken, the source bound and its
// converted text whole in the scratch file.
struct AntesDeReemplazar {
  bool Preparar(const std::string& ruta) {
    return !unidad.Preparar() && !turno.Tomar(1000ms) && !origen.Abrir(ruta) &&
           !turno.CrearTemporal(temporal) &&
           temporal.Escribir(kConvertida.data(), kConvertida.size()) && !temporal.Sincronizar();
  }
  Unidad unidad;
  Turno turno{unidad};
  Origen origen;
  Temporal temporal;
};

// On the source's drive the complete scratch file is the new file: nothing is copied.
TEST(FicherosWindows, EnLaMismaUnidadSeMueveElTemporal) {
  DirectorioTemporal dir;
  const std::string ruta = dir / "pagina.html";
  prueba::Escribir(ruta, kPagina);
  AntesDeReemplazar antes;
  ASSERT_TRUE(antes.Preparar(ruta));
  const ULONGLONG id = IdFichero(prueba::Temporal());
  ASSERT_NE(id, 0u);
  EXPECT_FALSE(antes.origen.Reemplazar(antes.temporal));
  EXPECT_EQ(IdFichero(ruta), id);
  EXPECT_EQ(Leer(ruta), kConvertida);
  EXPECT_EQ(Listar(dir.Ruta()), "pagina.html");
}

// A source on another drive: the copy goes beside it, and what a killed run left there is
// removed by the next run on the same file.
TEST(FicherosWindows, OtraUnidad) {
  const auto carpeta = UnidadOtra();
  if (!carpeta) GTEST_SKIP() << "drive " << kUnidadOtra << " is not mapped";
  const std::string ruta = *carpeta + "\\pagina.html";
  prueba::Escribir(ruta, kPagina);
  prueba::Escribir(*carpeta + "\\.pagina.html.tildora~", "copia de una ejecución interrumpida");
  EXPECT_TRUE(Guardar(ruta));
  EXPECT_EQ(Leer(ruta), kConvertida);
  EXPECT_EQ(Listar(*carpeta + "\\"), "pagina.html");
  EXPECT_FALSE(Existe(prueba::Temporal()));
  ::DeleteFileW(RutaLarga(ruta).c_str());
}

// The copy beside the source does not fit on its drive.
TEST(FicherosWindows, UnidadLlena) {
  const auto carpeta = UnidadLlena();
  if (!carpeta) GTEST_SKIP() << "drive " << kUnidadLlena << " is not mapped (needs root)";
  std::string contenido;
  while (contenido.size() < 100 * 1024) contenido += Latin1("áéíóú ñ ");  // grows eightfold
  const std::string ruta = *carpeta + "\\pagina.html";
  prueba::Escribir(ruta, contenido);
  const Resultado r = Guardar(ruta);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.fallo().tipo, TipoFallo::Reemplazo);
  EXPECT_EQ(Leer(ruta), contenido);
  EXPECT_EQ(Listar(*carpeta + "\\"), "pagina.html");
  EXPECT_FALSE(Existe(prueba::Temporal()));
  ::DeleteFileW(RutaLarga(ruta).c_str());
}

// A folder stands at "C:\WINDOWS\TEMP\temp.web": it cannot be the scratch file, and it is not
// the program's to remove.
TEST(FicherosWindows, TemporalImposibleDeCrear) {
  DirectorioTemporal dir;
  const std::string ruta = dir / "pagina.html";
  prueba::Escribir(ruta, kPagina);
  ASSERT_TRUE(::CreateDirectoryW(RutaLarga(prueba::Temporal()).c_str(), nullptr));
  const Resultado r = Guardar(ruta);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.fallo().tipo, TipoFallo::Destino);
  EXPECT_EQ(Leer(ruta), kPagina);
  EXPECT_TRUE(Atributos(prueba::Temporal()) & FILE_ATTRIBUTE_DIRECTORY);
  ::RemoveDirectoryW(RutaLarga(prueba::Temporal()).c_str());
}

// A page that converts to itself is left as it is: the same file, written at the same time.
TEST(FicherosWindows, SinCambiosNoSeReemplaza) {
  DirectorioTemporal dir;
  const std::string ruta = dir / "hola.html";
  prueba::Escribir(ruta, "<p>Hola</p>\r\n<p title=\"\xE1\">&aacute;</p>\r\n");
  const prueba::Identidad antes = IdentidadDe(ruta);
  ::Sleep(50);  // a new file would be written later than this
  EXPECT_TRUE(Guardar(ruta));
  EXPECT_TRUE(IdentidadDe(ruta) == antes);
  EXPECT_EQ(Listar(dir.Ruta()), "hola.html");
  EXPECT_FALSE(Existe(prueba::Temporal()));
}

// What another writer does to the source between its opening and its replacement: each is
// seen, the source stays as that writer left it, and nothing of the conversion is left.
TEST(FicherosWindows, CambiadoDuranteLaConversion) {
  DirectorioTemporal dir;
  const std::string ruta = dir / "pagina.html";
  const auto escribir = [&](const std::string& texto) {
    const HANDLE h = ::CreateFileW(RutaLarga(ruta).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    DWORD escrito = 0;
    ::WriteFile(h, texto.data(), static_cast<DWORD>(texto.size()), &escrito, nullptr);
    ::SetEndOfFile(h);
    ::CloseHandle(h);
  };
  struct Caso {
    const char* nombre;
    std::function<void()> cambio;
    std::string queda;  // what the source then holds
  };
  const std::string otra = "<p>Otra</p>\r\n";
  const Caso casos[] = {
      {"nada", [] {}, kConvertida},
      {"alargado", [&] { escribir(kPagina + "<p>y m\xE1s</p>\r\n"); },
       kPagina + "<p>y m\xE1s</p>\r\n"},
      {"recortado", [&] { escribir(kPagina.substr(0, 10)); }, kPagina.substr(0, 10)},
      // The same size: only the time of the write tells it.
      {"reescrito", [&] { ::Sleep(50), escribir(Latin1("<p title=\"ñ\">Camión</p>\r\n")); },
       Latin1("<p title=\"ñ\">Camión</p>\r\n")},
      // The name now leads to another file; the one read is elsewhere.
      {"sustituido",
       [&] {
         ::MoveFileExW(RutaLarga(ruta).c_str(), RutaLarga(dir / "leido.html").c_str(), 0);
         prueba::Escribir(ruta, otra);
       },
       otra},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    prueba::Escribir(ruta, kPagina);
    AntesDeReemplazar antes;
    ASSERT_TRUE(antes.Preparar(ruta));
    caso.cambio();
    const auto fallo = antes.origen.Reemplazar(antes.temporal);
    if (caso.queda == kConvertida) {
      EXPECT_FALSE(fallo);
    } else {
      ASSERT_TRUE(fallo);
      EXPECT_EQ(fallo->tipo, TipoFallo::Cambiado);
    }
    EXPECT_EQ(Leer(ruta), caso.queda);
    ::DeleteFileW(RutaLarga(dir / "leido.html").c_str());
    EXPECT_EQ(Listar(dir.Ruta()), "pagina.html");
    EXPECT_FALSE(Existe(prueba::Temporal()));
  }
}

// The access list a user set on the page: the new content keeps it, on the scratch file's drive
// (the scratch file moves into place) and on another (a copy does).
TEST(FicherosWindows, ConservaLosPermisos) {
  const auto lista = [](const std::string& ruta) {
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(RutaLarga(ruta).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, &acl, nullptr, &descriptor) != ERROR_SUCCESS) {
      return std::string("(none)");
    }
    LPWSTR texto = nullptr;
    ::ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &texto, nullptr);
    std::string sddl = texto ? Utf8(texto) : "(none)";
    ::LocalFree(texto);
    ::LocalFree(descriptor);
    return sddl;
  };
  DirectorioTemporal dir;
  std::vector<std::string> carpetas{dir.Ruta()};
  if (const auto otra = UnidadOtra()) carpetas.push_back(*otra);
  // This user alone, nothing for anyone else, nothing inherited from the folder. (Wine keeps
  // only what the Unix permission bits can say: the owner's entry, and no one else's.)
  std::string usuario;
  {
    HANDLE ficha = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &ficha));
    alignas(TOKEN_USER) char datos[256];
    DWORD largo = 0;
    ASSERT_TRUE(::GetTokenInformation(ficha, TokenUser, datos, sizeof datos, &largo));
    ::CloseHandle(ficha);
    LPWSTR sid = nullptr;
    ASSERT_TRUE(::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(datos)->User.Sid, &sid));
    usuario = Utf8(sid);
    ::LocalFree(sid);
  }
  const std::wstring kPuesta = Utf16("D:P(A;;FA;;;" + usuario + ")");
  for (const std::string& carpeta : carpetas) {
    const std::string ruta = carpeta + "\\pagina.html", nueva = carpeta + "\\nueva.html";
    prueba::Escribir(nueva, "");
    prueba::Escribir(ruta, kPagina);
    PSECURITY_DESCRIPTOR puesto = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        kPuesta.c_str(), SDDL_REVISION_1, &puesto, nullptr));
    ASSERT_TRUE(::SetFileSecurityW(RutaLarga(ruta).c_str(), DACL_SECURITY_INFORMATION, puesto));
    ::LocalFree(puesto);
    const std::string antes = lista(ruta);
    ASSERT_NE(antes, lista(nueva)) << "the access list was not set";
    ::DeleteFileW(RutaLarga(nueva).c_str());
    EXPECT_TRUE(Guardar(ruta)) << carpeta;
    EXPECT_EQ(Leer(ruta), kConvertida) << carpeta;
    EXPECT_EQ(lista(ruta), antes) << carpeta;
    ::DeleteFileW(RutaLarga(ruta).c_str());
  }
}

}  // namespace
}  // namespace tildora
