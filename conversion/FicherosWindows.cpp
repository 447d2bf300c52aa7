#include <windows.h>

#include <atomic>
#include <memory>

#include "Ficheros.h"
#include "Mensajes.h"
#include "Rutas.h"

namespace tildora {
namespace {

HANDLE Manejador(std::intptr_t manejador) {
  return reinterpret_cast<HANDLE>(manejador);
}
std::intptr_t Entero(HANDLE manejador) {
  return reinterpret_cast<std::intptr_t>(manejador);
}

std::int64_t Entero64(DWORD alto, DWORD bajo) {
  return static_cast<std::int64_t>((std::uint64_t{alto} << 32) | bajo);
}

// Size, times and identity of an open file; the change time is not kept by this API, so the
// last write stands for it.
bool HuellaDe(HANDLE fichero, Huella& huella) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(fichero, &info)) return false;
  huella.dispositivo = info.dwVolumeSerialNumber;
  huella.identificador =
      static_cast<std::uint64_t>(Entero64(info.nFileIndexHigh, info.nFileIndexLow));
  huella.tamano = Entero64(info.nFileSizeHigh, info.nFileSizeLow);
  huella.modificado =
      Entero64(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
  huella.cambiado = huella.modificado;
  return true;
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

// Held by this process: the named mutex is recursive within a thread, the turn must not be.
std::atomic<bool> turnoTomado{false};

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

void FicheroEscritura::UsarSalidaEstandar() {
  Cerrar();
  const HANDLE salida = ::GetStdHandle(STD_OUTPUT_HANDLE);
  manejador_ = salida ? Entero(salida) : -1;
  propio_ = false;
}

bool FicheroEscritura::Escribir(const char* datos, std::size_t n) {
  if (manejador_ == -1 || !EscribirTodo(Manejador(manejador_), datos, n)) return false;
  escritos_ += static_cast<std::int64_t>(n);
  return true;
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

Origen::~Origen() = default;

bool Origen::Abrir(const std::string& ruta) {
  if (!fichero_.Abrir(ruta)) return false;
  nombre_ = ruta;
  return HuellaDe(Manejador(fichero_.manejador_), huella_);
}

bool Origen::SinCambios() const {
  Huella ahora, nombrado;
  FicheroLectura otro;
  return HuellaDe(Manejador(fichero_.manejador_), ahora) && ahora == huella_ &&
         otro.Abrir(nombre_) && HuellaDe(Manejador(otro.manejador_), nombrado) &&
         nombrado.dispositivo == ahora.dispositivo && nombrado.identificador == ahora.identificador;
}

Reemplazo ReemplazarOrigen(Origen& origen, FicheroEscritura& temporal) {
  const std::string& ruta = origen.nombre_;
  const DWORD atributos = ::GetFileAttributesA(ruta.c_str());
  if (atributos == INVALID_FILE_ATTRIBUTES ||
      (atributos & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    return Reemplazo::Fallido;
  }
  if (!temporal.Cerrar()) return Reemplazo::Fallido;
  const bool sinCambios = origen.SinCambios();
  origen.fichero_.Cerrar();  // opened without sharing deletion, it would block the rename
  if (!sinCambios) return Reemplazo::Cambiado;

  const std::string& rutaTemporal = temporal.nombre_;
  const std::string copia = CopiaJunto(ruta);
  ::DeleteFileA(copia.c_str());
  // On the source's volume the scratch file itself moves into place.
  if (MismoVolumen(ruta, rutaTemporal)) {
    HeredarDe(ruta, rutaTemporal, atributos);
    if (PonerEnLugarDe(rutaTemporal, ruta)) return Reemplazo::Hecho;
  }
  if (Copiar(rutaTemporal, copia)) {
    HeredarDe(ruta, copia, atributos);
    if (PonerEnLugarDe(copia, ruta)) return Reemplazo::Hecho;
  }
  ::DeleteFileA(copia.c_str());
  return Reemplazo::Fallido;
}

CarpetasTrabajo::~CarpetasTrabajo() {
  if (creadoTemporal_) ::RemoveDirectoryA(RutaLocal(DirTemporal).c_str());
  if (creadoSistema_) ::RemoveDirectoryA(RutaLocal(DirSistema).c_str());
  DejarTurno();
  if (turno_ != -1) ::CloseHandle(Manejador(turno_));
}

std::optional<std::string> CarpetasTrabajo::Preparar() {
  // A mutex, not a file: nothing on disk for the clean-up to trip over, and a killed holder
  // releases it. One per session, as the files of other users' runs are not ours to touch.
  const HANDLE mutex = ::CreateMutexA(nullptr, FALSE, "Local\\Tildora.temp.web");
  if (!mutex) return std::string(kMensajeDestino);
  turno_ = Entero(mutex);
  return std::nullopt;
}

bool CarpetasTrabajo::TomarTurno(std::optional<int> segundos) {
  const ULONGLONG limite = ::GetTickCount64() + static_cast<ULONGLONG>(segundos.value_or(0)) * 1000;
  for (;;) {
    const ULONGLONG ahora = ::GetTickCount64();
    const DWORD espera =
        !segundos ? INFINITE : (ahora < limite ? static_cast<DWORD>(limite - ahora) : 0);
    const DWORD resultado = ::WaitForSingleObject(Manejador(turno_), espera);
    if (resultado != WAIT_OBJECT_0 && resultado != WAIT_ABANDONED) return false;
    if (!turnoTomado.exchange(true)) {
      conTurno_ = true;
      return true;
    }
    // This very thread holds it already.
    ::ReleaseMutex(Manejador(turno_));
    if (segundos && ::GetTickCount64() >= limite) return false;
    ::Sleep(20);
  }
}

void CarpetasTrabajo::DejarTurno() {
  if (!conTurno_) return;
  conTurno_ = false;
  turnoTomado = false;
  ::ReleaseMutex(Manejador(turno_));
}

std::optional<std::string> CarpetasTrabajo::CrearTemporal(FicheroEscritura& temporal) {
  creadoSistema_ = ::CreateDirectoryA(RutaLocal(DirSistema).c_str(), nullptr);
  creadoTemporal_ = ::CreateDirectoryA(RutaLocal(DirTemporal).c_str(), nullptr);
  const std::string ruta = RutaLocal(RutaTemporal);
  ::DeleteFileA(ruta.c_str());  // left by a run that was killed
  const HANDLE fichero = ::CreateFileA(ruta.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (fichero == INVALID_HANDLE_VALUE) return std::string(kMensajeDestino);
  temporal.Cerrar();
  temporal.manejador_ = Entero(fichero);
  temporal.propio_ = true;
  temporal.escritos_ = 0;
  temporal.nombre_ = ruta;
  return std::nullopt;
}

void CarpetasTrabajo::BorrarTemporal(FicheroEscritura& temporal) {
  temporal.Cerrar();
  ::DeleteFileA(RutaLocal(RutaTemporal).c_str());
}

}  // namespace tildora
