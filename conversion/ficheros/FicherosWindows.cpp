#include <windows.h>

#include <aclapi.h>

#include <atomic>
#include <cwchar>
#include <memory>

#include "Ficheros.h"
#include "Mensajes.h"
#include "Rutas.h"
#include "TextoWindows.h"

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

// Others may read, write, rename and delete a file while it is read: on Windows a rename over
// the file succeeds only when every handle to it shares deletion. (Wine refuses to replace a
// file that is open at all, which is why a conversion opens its source only in its turn, and
// closes it before the rename.)
constexpr DWORD kCompartirTodo = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens through the long form; a path that has none opens nothing.
HANDLE AbrirRuta(const std::wstring& ruta, DWORD acceso, DWORD compartir, DWORD creacion,
                 DWORD atributos) {
  if (ruta.empty()) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(ruta.c_str(), acceso, compartir, nullptr, creacion, atributos, nullptr);
}

// The path the handle's file has now, links resolved, in the long form.
std::wstring RutaFinal(HANDLE fichero) {
  std::wstring ruta(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(fichero, ruta.data(),
                                                static_cast<DWORD>(ruta.size()), VOLUME_NAME_DOS);
    if (n == 0) return {};
    const bool cabe = n < ruta.size();
    ruta.resize(n);
    if (cabe) return ruta;
  }
}

// Identity, size and times of an open file. Times are the system's 100 ns units; they are only
// compared.
bool HuellaDe(HANDLE fichero, Huella& huella) {
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO tiempos;
  if (!::GetFileInformationByHandle(fichero, &info) ||
      !::GetFileInformationByHandleEx(fichero, FileBasicInfo, &tiempos, sizeof tiempos)) {
    return false;
  }
  huella.dispositivo = info.dwVolumeSerialNumber;
  huella.identificador =
      static_cast<std::uint64_t>(Entero64(info.nFileIndexHigh, info.nFileIndexLow));
  huella.tamano = Entero64(info.nFileSizeHigh, info.nFileSizeLow);
  huella.modificado = tiempos.LastWriteTime.QuadPart;
  huella.cambiado = tiempos.ChangeTime.QuadPart;
  return true;
}

bool MismoFichero(const Huella& a, const Huella& b) {
  return a.dispositivo == b.dispositivo && a.identificador == b.identificador;
}

// Whether the path leads to the file of that identity now.
bool LlevaA(const std::wstring& ruta, const Huella& huella) {
  const HANDLE otro = AbrirRuta(ruta, FILE_READ_ATTRIBUTES, kCompartirTodo, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS);
  if (otro == INVALID_HANDLE_VALUE) return false;
  Huella nombrado;
  const bool mismo = HuellaDe(otro, nombrado) && MismoFichero(nombrado, huella);
  ::CloseHandle(otro);
  return mismo;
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

// The volume root ("\\?\C:\") that holds the path.
std::wstring Volumen(const std::wstring& ruta) {
  std::wstring raiz(ruta.size() + 2, L'\0');
  if (!::GetVolumePathNameW(ruta.c_str(), raiz.data(), static_cast<DWORD>(raiz.size()))) {
    return {};
  }
  raiz.resize(std::wcslen(raiz.c_str()));
  return raiz;
}

bool MismoVolumen(const std::wstring& a, const std::wstring& b) {
  const std::wstring va = Volumen(a), vb = Volumen(b);
  return !va.empty() && ::CompareStringOrdinal(va.c_str(), -1, vb.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Our copy beside the source has a name fixed per source: a run that was killed leaves at most
// that one, and the next run on the same file removes it.
std::wstring CopiaJunto(const std::wstring& origen) {
  const auto barra = origen.find_last_of(L'\\');
  return origen.substr(0, barra + 1) + L"." + origen.substr(barra + 1) + L".tildora~";
}

// The new file takes the source's access rights, where this user may set them, and its
// attributes: a file made elsewhere would otherwise bring the rights of its own folder.
void HeredarDe(HANDLE origen, const std::wstring& nuevo, DWORD atributos) {
  PACL lista = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(origen, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &lista,
                        nullptr, &descriptor) == ERROR_SUCCESS) {
    ::SetFileSecurityW(nuevo.c_str(), DACL_SECURITY_INFORMATION, descriptor);
    ::LocalFree(descriptor);
  }
  ::SetFileAttributesW(nuevo.c_str(), atributos);
}

// One rename over the source, atomic within a volume: its path holds the old file or the new
// one, never neither, even if the process dies. ReplaceFileW is not used for this: it moves
// the source aside first and the new file in after, and a death in between leaves no source.
// Another program that has the source open for a moment (a scanner, an indexer, or another
// conversion looking at it; Wine refuses while any handle is open) is waited for, a little.
bool PonerEnLugarDe(const std::wstring& nuevo, const std::wstring& origen) {
  for (int intento = 0;; ++intento) {
    if (::MoveFileExW(nuevo.c_str(), origen.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD error = ::GetLastError();
    if (intento == 20 || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) {
      return false;
    }
    ::Sleep(50);
  }
}

// A copy of the scratch file beside the source, so that the replacement stays on one volume.
bool Copiar(const std::string& rutaTemporal, const std::wstring& copia) {
  const HANDLE salida = AbrirRuta(copia, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN);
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

std::wstring Utf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int largo = static_cast<int>(utf8.size());
  std::wstring amplio(
      static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), largo, nullptr, 0)),
      L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), largo, amplio.data(),
                        static_cast<int>(amplio.size()));
  return amplio;
}

std::string Utf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int largo = static_cast<int>(utf16.size());
  std::string texto(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), largo,
                                                                   nullptr, 0, nullptr, nullptr)),
                    '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), largo, texto.data(),
                        static_cast<int>(texto.size()), nullptr, nullptr);
  return texto;
}

std::wstring RutaLarga(std::string_view ruta) {
  if (ruta.empty() || ruta.find('\0') != std::string_view::npos) return {};
  const int largo = static_cast<int>(ruta.size());
  const int n =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, ruta.data(), largo, nullptr, 0);
  if (n <= 0) return {};
  std::wstring amplia(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, ruta.data(), largo, amplia.data(), n);
  // Already in the long form: the system takes it as it stands.
  if (amplia.rfind(LR"(\\?\)", 0) == 0) return amplia;

  std::wstring completa(MAX_PATH, L'\0');
  for (;;) {
    const DWORD m = ::GetFullPathNameW(amplia.c_str(), static_cast<DWORD>(completa.size()),
                                       completa.data(), nullptr);
    if (m == 0) return {};
    const bool cabe = m < completa.size();
    completa.resize(m);
    if (cabe) break;
  }
  if (completa.rfind(LR"(\\?\)", 0) == 0 || completa.rfind(LR"(\\.\)", 0) == 0) return completa;
  if (completa.rfind(LR"(\\)", 0) == 0) return LR"(\\?\UNC\)" + completa.substr(2);
  return LR"(\\?\)" + completa;
}

bool NombreAntes(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
}

bool FicheroLectura::Abrir(const std::string& ruta) {
  Cerrar();
  const HANDLE fichero = AbrirRuta(RutaLarga(ruta), GENERIC_READ, kCompartirTodo, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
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

bool FicheroLectura::EsLaSalidaEstandar() const {
  Huella fichero, salida;
  const HANDLE estandar = ::GetStdHandle(STD_OUTPUT_HANDLE);
  return estandar && estandar != INVALID_HANDLE_VALUE &&
         ::GetFileType(estandar) == FILE_TYPE_DISK && HuellaDe(Manejador(manejador_), fichero) &&
         HuellaDe(estandar, salida) && MismoFichero(fichero, salida);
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

// The link, if the path is one, is resolved here once: the file read is the file replaced,
// wherever the link points later.
bool Origen::Abrir(const std::string& ruta) {
  if (!fichero_.Abrir(ruta)) return false;
  const HANDLE fichero = Manejador(fichero_.manejador_);
  if (!HuellaDe(fichero, huella_)) {
    fichero_.Cerrar();
    return false;
  }
  // Wine 8 reports no final path longer than MAX_PATH, and drops a name's final dot
  // ("both.html." for "both.html"); the path as given stands in there, and the check before
  // the rename still holds it to the file read.
  std::wstring final = RutaFinal(fichero);
  if (final.empty() || !LlevaA(final, huella_)) final = RutaLarga(ruta);
  nombre_ = Utf8(final);
  return true;
}

bool Origen::SinCambios() const {
  Huella ahora;
  return HuellaDe(Manejador(fichero_.manejador_), ahora) && ahora == huella_ &&
         LlevaA(Utf16(nombre_), huella_);
}

Reemplazo ReemplazarOrigen(Origen& origen, FicheroEscritura& temporal) {
  const std::wstring ruta = Utf16(origen.nombre_);
  const std::wstring rutaTemporal = RutaLarga(temporal.nombre_);
  const HANDLE fuente = Manejador(origen.fichero_.manejador_);
  BY_HANDLE_FILE_INFORMATION info;
  if (rutaTemporal.empty() || !::GetFileInformationByHandle(fuente, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    return Reemplazo::Fallido;
  }
  if (!temporal.Cerrar()) return Reemplazo::Fallido;

  const std::wstring copia = CopiaJunto(ruta);
  ::DeleteFileW(copia.c_str());
  // On the source's volume the scratch file itself is the new file, else a copy beside it.
  const bool mover = MismoVolumen(ruta, rutaTemporal);
  const std::wstring& nuevo = mover ? rutaTemporal : copia;
  if (!mover && !Copiar(temporal.nombre_, copia)) {
    ::DeleteFileW(copia.c_str());
    return Reemplazo::Fallido;
  }
  HeredarDe(fuente, nuevo, info.dwFileAttributes);
  // Checked as late as the rename allows: the source must be closed before it (see above).
  const bool sinCambios = origen.SinCambios();
  origen.fichero_.Cerrar();
  if (sinCambios && PonerEnLugarDe(nuevo, ruta)) return Reemplazo::Hecho;
  ::DeleteFileW(copia.c_str());
  return sinCambios ? Reemplazo::Fallido : Reemplazo::Cambiado;
}

CarpetasTrabajo::~CarpetasTrabajo() {
  if (creadoTemporal_) ::RemoveDirectoryW(RutaLarga(RutaLocal(DirTemporal)).c_str());
  if (creadoSistema_) ::RemoveDirectoryW(RutaLarga(RutaLocal(DirSistema)).c_str());
  DejarTurno();
  if (turno_ != -1) ::CloseHandle(Manejador(turno_));
}

std::optional<std::string> CarpetasTrabajo::Preparar() {
  // A mutex, not a file: nothing on disk for the clean-up to trip over, and a killed holder
  // releases it. One per session, as the files of other users' runs are not ours to touch.
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, L"Local\\Tildora.temp.web");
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
  creadoSistema_ = ::CreateDirectoryW(RutaLarga(RutaLocal(DirSistema)).c_str(), nullptr);
  creadoTemporal_ = ::CreateDirectoryW(RutaLarga(RutaLocal(DirTemporal)).c_str(), nullptr);
  const std::string ruta = RutaLocal(RutaTemporal);
  const std::wstring larga = RutaLarga(ruta);
  ::DeleteFileW(larga.c_str());  // left by a run that was killed
  const HANDLE fichero =
      AbrirRuta(larga, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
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
  ::DeleteFileW(RutaLarga(RutaLocal(RutaTemporal)).c_str());
}

}  // namespace tildora
