#include <windows.h>

#include <atomic>
#include <memory>

#include "Ficheros.h"

namespace tildora {
namespace {

HANDLE Manejador(std::intptr_t manejador) {
  return reinterpret_cast<HANDLE>(manejador);
}
std::intptr_t Entero(HANDLE manejador) {
  return reinterpret_cast<std::intptr_t>(manejador);
}

bool EscribirTodo(HANDLE fichero, const char* datos, std::size_t n) {
  while (n > 0) {
    const DWORD tramo = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    DWORD escrito = 0;
    if (!::WriteFile(fichero, datos, tramo, &escrito, nullptr) || escrito == 0) return false;
    datos += escrito;
    n -= escrito;
  }
  return true;
}

// The volume root ("C:\", "\\servidor\recurso\") that holds the path.
std::string Volumen(const std::string& ruta) {
  char raiz[MAX_PATH + 1];
  if (!::GetVolumePathNameA(ruta.c_str(), raiz, sizeof raiz)) return {};
  return raiz;
}

bool MismoVolumen(const std::string& a, const std::string& b) {
  const std::string va = Volumen(a), vb = Volumen(b);
  return !va.empty() && ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, va.c_str(), -1,
                                         vb.c_str(), -1) == CSTR_EQUAL;
}

// Our copy beside the source has a name fixed per source: a run that was killed leaves at most
// that one, and the next run on the same file removes it.
std::string CopiaJunto(const std::string& origen) {
  const auto barra = origen.find_last_of("\\/:");
  if (barra == std::string::npos) return "." + origen + ".tildora~";
  return origen.substr(0, barra + 1) + "." + origen.substr(barra + 1) + ".tildora~";
}

// The new file takes the source's attributes and, where this user may set them, its access
// rights: a file made elsewhere would otherwise bring the rights of its own folder.
void HeredarDe(const std::string& origen, const std::string& nuevo, DWORD atributos) {
  DWORD largo = 0;
  ::GetFileSecurityA(origen.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &largo);
  if (largo > 0) {
    const auto descriptor = std::make_unique<char[]>(largo);
    if (::GetFileSecurityA(origen.c_str(), DACL_SECURITY_INFORMATION, descriptor.get(), largo,
                           &largo)) {
      ::SetFileSecurityA(nuevo.c_str(), DACL_SECURITY_INFORMATION, descriptor.get());
    }
  }
  ::SetFileAttributesA(nuevo.c_str(), atributos);
}

// One rename over the source, atomic within a volume: its path holds the old file or the new
// one, never neither, even if the process dies. ReplaceFileA is not used for this: it moves
// the source aside first and the new file in after, and a death in between leaves no source.
bool PonerEnLugarDe(const std::string& nuevo, const std::string& origen) {
  return ::MoveFileExA(nuevo.c_str(), origen.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// A copy of the scratch file beside the source, so that the replacement stays on one volume.
bool Copiar(const std::string& rutaTemporal, const std::string& copia) {
  const HANDLE salida = ::CreateFileA(copia.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (salida == INVALID_HANDLE_VALUE) return false;
  bool bien = false;
  FicheroLectura entrada;
  if (entrada.Abrir(rutaTemporal)) {
    constexpr std::size_t kBloque = 256 * 1024;
    const auto bloque = std::make_unique<char[]>(kBloque);
    std::ptrdiff_t n = 0;
    bien = true;
    while (bien && (n = entrada.Leer(bloque.get(), kBloque)) > 0) {
      bien = EscribirTodo(salida, bloque.get(), static_cast<std::size_t>(n));
    }
    bien = bien && n == 0 && ::FlushFileBuffers(salida);
  }
  bien = ::CloseHandle(salida) && bien;
  return bien;
}

// Held by this process: the named mutex is recursive within a thread, the lock must not be.
std::atomic<bool> cerrojoTomado{false};

}  // namespace

bool FicheroLectura::Abrir(const std::string& ruta) {
  Cerrar();
  const HANDLE fichero =
      ::CreateFileA(ruta.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (fichero == INVALID_HANDLE_VALUE) return false;
  // Devices such as "CON" or a pipe are not files to convert.
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(fichero) != FILE_TYPE_DISK || !::GetFileInformationByHandle(fichero, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(fichero);
    return false;
  }
  manejador_ = Entero(fichero);
  return true;
}

std::ptrdiff_t FicheroLectura::Leer(char* datos, std::size_t n) {
  const DWORD tramo = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  DWORD leido = 0;
  if (!::ReadFile(Manejador(manejador_), datos, tramo, &leido, nullptr)) return -1;
  return static_cast<std::ptrdiff_t>(leido);
}

std::ptrdiff_t FicheroLectura::LeerEn(char* datos, std::size_t n, std::int64_t posicion) const {
  const DWORD tramo = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  // On a handle opened for synchronous reads the offset comes from here; the system reads one
  // such request at a time, and the position it leaves is rewound before the conversion.
  OVERLAPPED desde{};
  desde.Offset = static_cast<DWORD>(posicion);
  desde.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(posicion) >> 32);
  DWORD leido = 0;
  if (!::ReadFile(Manejador(manejador_), datos, tramo, &leido, &desde)) {
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return static_cast<std::ptrdiff_t>(leido);
}

std::int64_t FicheroLectura::Tamano() const {
  LARGE_INTEGER tamano;
  return ::GetFileSizeEx(Manejador(manejador_), &tamano) ? tamano.QuadPart : -1;
}

bool FicheroLectura::Rebobinar() {
  LARGE_INTEGER cero{};
  return ::SetFilePointerEx(Manejador(manejador_), cero, nullptr, FILE_BEGIN);
}

void FicheroLectura::Cerrar() {
  if (manejador_ != -1) ::CloseHandle(Manejador(manejador_));
  manejador_ = -1;
}

bool FicheroEscritura::Crear(const std::string& ruta) {
  Cerrar();
  const HANDLE fichero = ::CreateFileA(ruta.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (fichero == INVALID_HANDLE_VALUE) return false;
  manejador_ = Entero(fichero);
  propio_ = true;
  return true;
}

void FicheroEscritura::UsarSalidaEstandar() {
  Cerrar();
  const HANDLE salida = ::GetStdHandle(STD_OUTPUT_HANDLE);
  manejador_ = salida ? Entero(salida) : -1;
  propio_ = false;
}

bool FicheroEscritura::Escribir(const char* datos, std::size_t n) {
  return manejador_ != -1 && EscribirTodo(Manejador(manejador_), datos, n);
}

bool FicheroEscritura::Sincronizar() {
  return manejador_ != -1 && ::FlushFileBuffers(Manejador(manejador_));
}

bool FicheroEscritura::Cerrar() {
  bool bien = true;
  if (manejador_ != -1 && propio_) bien = ::CloseHandle(Manejador(manejador_));
  manejador_ = -1;
  propio_ = false;
  return bien;
}

bool BorrarFichero(const std::string& ruta) {
  return ::DeleteFileA(ruta.c_str());
}

bool CrearDirectorio(const std::string& ruta) {
  return ::CreateDirectoryA(ruta.c_str(), nullptr);
}

bool BorrarDirectorio(const std::string& ruta) {
  return ::RemoveDirectoryA(ruta.c_str());
}

bool ReemplazarOrigen(const std::string& origen, FicheroEscritura& temporal,
                      const std::string& rutaTemporal) {
  const DWORD atributos = ::GetFileAttributesA(origen.c_str());
  if (atributos == INVALID_FILE_ATTRIBUTES ||
      (atributos & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    return false;
  }
  if (!temporal.Cerrar()) return false;

  const std::string copia = CopiaJunto(origen);
  ::DeleteFileA(copia.c_str());
  // On the source's volume the scratch file itself moves into place.
  if (MismoVolumen(origen, rutaTemporal)) {
    HeredarDe(origen, rutaTemporal, atributos);
    if (PonerEnLugarDe(rutaTemporal, origen)) return true;
  }
  if (Copiar(rutaTemporal, copia)) {
    HeredarDe(origen, copia, atributos);
    if (PonerEnLugarDe(copia, origen)) return true;
  }
  ::DeleteFileA(copia.c_str());
  return false;
}

bool Cerrojo::Adquirir(int segundos) {
  Liberar();
  // A mutex, not a file: nothing on disk for the clean-up to trip over, and a killed holder
  // releases it. One per session, as the files of other users' runs are not ours to touch.
  const HANDLE mutex = ::CreateMutexA(nullptr, FALSE, "Local\\Tildora.temp.web");
  if (!mutex) return false;
  const ULONGLONG limite = ::GetTickCount64() + static_cast<ULONGLONG>(segundos) * 1000;
  for (;;) {
    const ULONGLONG ahora = ::GetTickCount64();
    const DWORD espera = ahora < limite ? static_cast<DWORD>(limite - ahora) : 0;
    const DWORD resultado = ::WaitForSingleObject(mutex, espera);
    if (resultado != WAIT_OBJECT_0 && resultado != WAIT_ABANDONED) break;
    if (!cerrojoTomado.exchange(true)) {
      manejador_ = Entero(mutex);
      return true;
    }
    // This very thread holds it already.
    ::ReleaseMutex(mutex);
    if (::GetTickCount64() >= limite) break;
    ::Sleep(20);
  }
  ::CloseHandle(mutex);
  return false;
}

void Cerrojo::Liberar() {
  if (manejador_ == -1) return;
  cerrojoTomado = false;
  ::ReleaseMutex(Manejador(manejador_));
  ::CloseHandle(Manejador(manejador_));
  manejador_ = -1;
}

}  // namespace tildora
