// The replacement as Windows does it: attributes, other drives, a full drive, the scratch file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "Ficheros.h"
#include "Guardar.h"
#include "Mensajes.h"
#include "Rutas.h"
#include "Unidades.h"

namespace tildora {
namespace {

using prueba::DirectorioTemporal;
using prueba::Latin1;
using prueba::Leer;
using prueba::Listar;

const std::string kPagina = Latin1("<p title=\"ñ\">Canción</p>\r\n");
const std::string kConvertida = Latin1("<p title=\"ñ\">") + "Canci&oacute;n</p>\r\n";

// Keeps the texts of the failures.
class CuadroErrores final : public CuadroMensaje {
 public:
  Respuesta Mostrar(std::string_view texto, Estilo, std::string_view) override {
    errores.emplace_back(texto);
    return Respuesta::Aceptar;
  }
  std::vector<std::string> errores;
};

DWORD Atributos(const std::string& ruta) {
  return ::GetFileAttributesA(ruta.c_str());
}

bool Existe(const std::string& ruta) {
  return Atributos(ruta) != INVALID_FILE_ATTRIBUTES;
}

std::string Temporal() {
  return RutaLocal(RutaTemporal);
}

ULONGLONG IdFichero(const std::string& ruta) {
  const HANDLE h = ::CreateFileA(ruta.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool bien = h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &info);
  if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  return bien ? (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow : 0;
}

TEST(FicherosWindows, SoloLecturaNoSeCambia) {
  DirectorioTemporal dir;
  const std::string ruta = dir / "pagina.html";
  prueba::Escribir(ruta, kPagina);
  ASSERT_TRUE(::SetFileAttributesA(ruta.c_str(), FILE_ATTRIBUTE_READONLY));
  CuadroErrores cuadro;
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Fallido);
  EXPECT_EQ(cuadro.errores, std::vector<std::string>{std::string(kMensajeReemplazo)});
  EXPECT_EQ(Leer(ruta), kPagina);
  EXPECT_TRUE(Atributos(ruta) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Listar(dir.Ruta()), "pagina.html");
  EXPECT_FALSE(Existe(Temporal()));
  ::SetFileAttributesA(ruta.c_str(), FILE_ATTRIBUTE_NORMAL);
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
      ASSERT_TRUE(::SetFileAttributesA(ruta.c_str(), atributos));
      CuadroErrores cuadro;
      EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Convertido) << carpeta;
      EXPECT_EQ(Leer(ruta), kConvertida) << carpeta;
      // Changed, so due for backup.
      EXPECT_EQ(Atributos(ruta), atributos | FILE_ATTRIBUTE_ARCHIVE) << carpeta;
      EXPECT_EQ(Listar(carpeta + "\\"), "pagina.html") << carpeta;
      ::SetFileAttributesA(ruta.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileA(ruta.c_str());
    }
  }
}

// On the source's drive the complete scratch file is the new file: nothing is copied.
TEST(FicherosWindows, EnLaMismaUnidadSeMueveElTemporal) {
  DirectorioTemporal dir;
  const std::string ruta = dir / "pagina.html";
  prueba::Escribir(ruta, kPagina);
  CarpetasTrabajo trabajo;
  ASSERT_FALSE(trabajo.Preparar());
  ASSERT_TRUE(trabajo.TomarTurno(1));
  Origen origen;
  ASSERT_TRUE(origen.Abrir(ruta));
  FicheroEscritura temporal;
  ASSERT_FALSE(trabajo.CrearTemporal(temporal));
  ASSERT_TRUE(temporal.Escribir(kConvertida.data(), kConvertida.size()));
  ASSERT_TRUE(temporal.Sincronizar());
  const ULONGLONG id = IdFichero(Temporal());
  ASSERT_NE(id, 0u);
  EXPECT_EQ(ReemplazarOrigen(origen, temporal), Reemplazo::Hecho);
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
  CuadroErrores cuadro;
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Convertido);
  EXPECT_EQ(cuadro.errores, std::vector<std::string>{});
  EXPECT_EQ(Leer(ruta), kConvertida);
  EXPECT_EQ(Listar(*carpeta + "\\"), "pagina.html");
  EXPECT_FALSE(Existe(Temporal()));
  ::DeleteFileA(ruta.c_str());
}

// The copy beside the source does not fit on its drive.
TEST(FicherosWindows, UnidadLlena) {
  const auto carpeta = UnidadLlena();
  if (!carpeta) GTEST_SKIP() << "drive " << kUnidadLlena << " is not mapped (needs root)";
  std::string contenido;
  while (contenido.size() < 100 * 1024) contenido += Latin1("áéíóú ñ ");  // grows eightfold
  const std::string ruta = *carpeta + "\\pagina.html";
  prueba::Escribir(ruta, contenido);
  CuadroErrores cuadro;
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Fallido);
  EXPECT_EQ(cuadro.errores, std::vector<std::string>{std::string(kMensajeReemplazo)});
  EXPECT_EQ(Leer(ruta), contenido);
  EXPECT_EQ(Listar(*carpeta + "\\"), "pagina.html");
  EXPECT_FALSE(Existe(Temporal()));
  ::DeleteFileA(ruta.c_str());
}

// A folder stands at "C:\WINDOWS\TEMP\temp.web": it cannot be the scratch file, and it is not
// the program's to remove.
TEST(FicherosWindows, TemporalImposibleDeCrear) {
  DirectorioTemporal dir;
  const std::string ruta = dir / "pagina.html";
  prueba::Escribir(ruta, kPagina);
  ASSERT_TRUE(::CreateDirectoryA(Temporal().c_str(), nullptr));
  CuadroErrores cuadro;
  EXPECT_EQ(Guardar(ruta, cuadro), ResultadoGuardar::Fallido);
  EXPECT_EQ(cuadro.errores, std::vector<std::string>{std::string(kMensajeDestino)});
  EXPECT_EQ(Leer(ruta), kPagina);
  EXPECT_TRUE(Atributos(Temporal()) & FILE_ATTRIBUTE_DIRECTORY);
  ::RemoveDirectoryA(Temporal().c_str());
}

}  // namespace
}  // namespace tildora
