// The walk on Windows: each folder listed through its handle, each name below opened relative to
// its folder's handle (NtCreateFile with a root directory), so that no path is looked up again,
// no length limit applies, and a reparse point (a symbolic link, a junction, a mount point) is
// opened as itself and never followed.
#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "RecorridoSistema.h"
#include "TextoWindows.h"

namespace tildora {
namespace recorrido {
namespace {

constexpr ULONG kCompartirTodo = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK kAccesoCarpeta = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

std::error_code Error(DWORD error) {
  return {static_cast<int>(error), std::system_category()};
}

// The name `nombre` of the open folder, opened as itself: nothing above it is looked up again,
// and a reparse point is not followed. Null, with the system's error, when it cannot be.
HANDLE AbrirEn(HANDLE carpeta, const std::wstring& nombre, ACCESS_MASK acceso, ULONG opciones,
               DWORD& error) {
  UNICODE_STRING texto;
  texto.Buffer = const_cast<wchar_t*>(nombre.c_str());
  texto.Length = texto.MaximumLength = static_cast<USHORT>(nombre.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES atributos;
  InitializeObjectAttributes(&atributos, &texto, 0, carpeta, nullptr);
  IO_STATUS_BLOCK estado;
  HANDLE abierto = nullptr;
  const NTSTATUS resultado = ::NtCreateFile(
      &abierto, acceso | SYNCHRONIZE, &atributos, &estado, nullptr, 0, kCompartirTodo, FILE_OPEN,
      opciones | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (resultado < 0) {
    error = ::RtlNtStatusToDosError(resultado);
    return nullptr;
  }
  return abierto;
}

bool Ausente(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The handle's file as the walk takes it: its attributes, and its identity on the volume.
bool Describir(HANDLE fichero, DWORD& atributos, Identidad& identidad) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(fichero, &info)) return false;
  atributos = info.dwFileAttributes;
  identidad = {info.dwVolumeSerialNumber,
               (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return true;
}

// Holds the open folder, which must be a folder and not a reparse point.
bool Tomar(HANDLE fd, Nivel& nivel, const std::wstring& larga, DWORD& error) {
  nivel.carpeta = std::make_shared<const Manejador>(fd);
  DWORD atributos = 0;
  if (!Describir(fd, atributos, nivel.identidad)) {
    error = ::GetLastError();
    return false;
  }
  error = ERROR_SUCCESS;
  nivel.apertura = Utf8(larga);
  return (atributos & FILE_ATTRIBUTE_DIRECTORY) && !(atributos & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A name as the walk takes it: a folder that is no reparse point, or a page that is a file on a
// disk (not a device or a pipe, which the system may show in a folder too) checked through its
// own handle.
std::optional<Entrada> Anotar(HANDLE carpeta, const FILE_ID_BOTH_DIR_INFO& info,
                              const std::wstring& nombre) {
  if (nombre == L"." || nombre == L".." || (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return std::nullopt;
  }
  std::string utf8 = Utf8(nombre);
  if (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return Entrada{std::move(utf8), Tipo::Carpeta, {}, {}};
  }
  if (!EsPagina(utf8)) return std::nullopt;
  DWORD error = ERROR_SUCCESS;
  const HANDLE fichero = AbrirEn(carpeta, nombre, FILE_READ_ATTRIBUTES, 0, error);
  if (!fichero) {
    if (Ausente(error)) return std::nullopt;  // gone since the listing
    return Entrada{std::move(utf8), Tipo::Fallo, {}, Error(error)};
  }
  DWORD atributos = 0;
  Identidad identidad;
  const bool descrito = Describir(fichero, atributos, identidad);
  error = ::GetLastError();
  const bool enDisco = ::GetFileType(fichero) == FILE_TYPE_DISK;
  ::CloseHandle(fichero);
  if (!enDisco ||
      (descrito && (atributos & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))) {
    return std::nullopt;
  }
  if (!descrito) return Entrada{std::move(utf8), Tipo::Fallo, {}, Error(error)};
  return Entrada{std::move(utf8), Tipo::Pagina, identidad, {}};
}

}  // namespace

bool AbrirRaiz(const std::string& carpeta, Nivel& nivel, Recorrido& recorrido) {
  const std::wstring larga = RutaLarga(carpeta);
  DWORD error = ERROR_INVALID_NAME;
  // The folder given by name is followed when it is a link.
  const HANDLE fd = larga.empty()
                        ? INVALID_HANDLE_VALUE
                        : ::CreateFileW(larga.c_str(), kAccesoCarpeta, kCompartirTodo, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (fd != INVALID_HANDLE_VALUE) {
    if (Tomar(fd, nivel, larga, error)) return true;
    if (error == ERROR_SUCCESS) error = ERROR_DIRECTORY;
  } else if (!larga.empty()) {
    error = ::GetLastError();
  }
  recorrido.errores.push_back({carpeta, FalloRecorrido::Abrir, Error(error)});
  return false;
}

bool Entrar(const Nivel& padre, const std::string& nombre, const std::string& ruta, Nivel& nivel,
            Recorrido& recorrido) {
  const std::wstring amplio = Utf16(nombre);
  DWORD error = ERROR_SUCCESS;
  const HANDLE fd =
      AbrirEn(padre.carpeta->get(), amplio, kAccesoCarpeta, FILE_DIRECTORY_FILE, error);
  if (!fd) {
    // Gone, or made a file since the listing.
    if (!Ausente(error) && error != ERROR_DIRECTORY) {
      recorrido.errores.push_back({ruta, FalloRecorrido::Abrir, Error(error)});
    }
    return false;
  }
  if (Tomar(fd, nivel, Utf16(Unir(padre.apertura, nombre)), error)) return true;
  // Made a reparse point since the listing: passed over as one listed so.
  if (error != ERROR_SUCCESS)
    recorrido.errores.push_back({ruta, FalloRecorrido::Comprobar, Error(error)});
  return false;
}

std::error_code Listar(Nivel& nivel) {
  constexpr std::size_t kBloque = 64 * 1024;
  const auto bloque = std::make_unique<std::uint64_t[]>(kBloque / sizeof(std::uint64_t));
  // Each with its name as the system has it, to sort them by.
  std::vector<std::pair<std::wstring, Entrada>> entradas;
  std::error_code error;
  for (FILE_INFO_BY_HANDLE_CLASS clase = FileIdBothDirectoryRestartInfo;;
       clase = FileIdBothDirectoryInfo) {
    if (!::GetFileInformationByHandleEx(nivel.carpeta->get(), clase, bloque.get(), kBloque)) {
      if (::GetLastError() != ERROR_NO_MORE_FILES) error = Error(::GetLastError());
      break;
    }
    const auto* datos = reinterpret_cast<const unsigned char*>(bloque.get());
    for (;;) {
      const auto& info = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(datos);
      std::wstring nombre(info.FileName, info.FileNameLength / sizeof(wchar_t));
      if (auto entrada = Anotar(nivel.carpeta->get(), info, nombre)) {
        entradas.emplace_back(std::move(nombre), std::move(*entrada));
      }
      if (info.NextEntryOffset == 0) break;
      datos += info.NextEntryOffset;
    }
  }
  std::sort(entradas.begin(), entradas.end(),
            [](const auto& a, const auto& b) { return NombreAntes(a.first, b.first); });
  for (auto& [amplio, entrada] : entradas) nivel.entradas.push_back(std::move(entrada));
  return error;
}

}  // namespace recorrido

bool EsCarpeta(const std::string& ruta) {
  const std::wstring larga = RutaLarga(ruta);
  const DWORD atributos =
      larga.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(larga.c_str());
  return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace tildora
