#include <windows.h>

#include <aclapi.h>

#include <atomic>
#include <cassert>
#include <cwchar>
#include <memory>

#include "Ficheros.h"
#include "Paginas.h"
#include "Rutas.h"
#include "TextoWindows.h"
#include "Trabajo.h"

namespace tildora {
namespace {

std::int64_t Entero64(DWORD alto, DWORD bajo) {
  return static_cast<std::int64_t>((std::uint64_t{alto} << 32) | bajo);
}

// Others may read, write, rename and delete a file while it is read: on Windows a rename over
// the file succeeds only when every handle to it shares deletion. (Wine refuses to replace a
// file that is open at all, which is why a conversion opens its source only in its turn, and
// closes it before the rename.)
constexpr DWORD kCompartirTodo = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens through the long form; a path that has none opens nothing (ERROR_INVALID_NAME).
Manejador AbrirRuta(const std::wstring& ruta, DWORD acceso, DWORD compartir, DWORD creacion,
                    DWORD atributos) {
  if (ruta.empty()) {
    ::SetLastError(ERROR_INVALID_NAME);
    return {};
  }
  return Manejador(
      ::CreateFileW(ruta.c_str(), acceso, compartir, nullptr, creacion, atributos, nullptr));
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
  const Manejador otro = AbrirRuta(ruta, FILE_READ_ATTRIBUTES, kCompartirTodo, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS);
  Huella nombrado;
  return otro && HuellaDe(otro.get(), nombrado) && MismoFichero(nombrado, huella);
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
bool Renombrar(const std::wstring& nuevo, const std::wstring& origen) {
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
  Manejador salida = AbrirRuta(copia, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN);
  if (!salida) return false;
  FicheroLectura entrada;
  bool bien = !entrada.Abrir(rutaTemporal);
  if (bien) {
    const auto bloque = std::make_unique<char[]>(kBloque);
    std::ptrdiff_t n = 0;
    while (bien && (n = entrada.Leer(bloque.get(), kBloque)) > 0) {
      bien = EscribirTodo(salida.get(), bloque.get(), static_cast<std::size_t>(n));
    }
    bien = bien && n == 0 && ::FlushFileBuffers(salida.get());
  }
  return !salida.Cerrar() && bien;
}

// Held by this process: the named mutex is recursive within a thread, the turn must not be.
std::atomic<bool> turnoTomado{false};

std::error_code Denegado() {
  return std::make_error_code(std::errc::permission_denied);
}

}  // namespace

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

Manejador::Manejador(Nativo nativo) : nativo_(nativo == INVALID_HANDLE_VALUE ? kNinguno : nativo) {}

std::error_code Manejador::Cerrar() {
  if (nativo_ == kNinguno) return {};
  return ::CloseHandle(std::exchange(nativo_, kNinguno)) ? std::error_code() : UltimoError();
}

std::error_code UltimoError() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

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

bool SonElMismo(Manejador::Nativo a, Manejador::Nativo b) {
  Huella uno, otro;
  return ::GetFileType(a) == FILE_TYPE_DISK && ::GetFileType(b) == FILE_TYPE_DISK &&
         HuellaDe(a, uno) && HuellaDe(b, otro) && MismoFichero(uno, otro);
}

std::error_code FicheroLectura::Abrir(const std::string& ruta) {
  Manejador fichero = AbrirRuta(RutaLarga(ruta), GENERIC_READ, kCompartirTodo, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
  if (!fichero) return UltimoError();
  // Devices such as "CON" or a pipe are not files to convert.
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(fichero.get()) != FILE_TYPE_DISK) {
    return std::make_error_code(std::errc::no_such_device);
  }
  if (!::GetFileInformationByHandle(fichero.get(), &info)) return UltimoError();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  manejador_ = std::move(fichero);
  return {};
}

std::ptrdiff_t FicheroLectura::Leer(char* datos, std::size_t n) {
  const DWORD tramo = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  DWORD leido = 0;
  if (!::ReadFile(manejador_.get(), datos, tramo, &leido, nullptr)) return -1;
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
  if (!::ReadFile(manejador_.get(), datos, tramo, &leido, &desde)) {
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return static_cast<std::ptrdiff_t>(leido);
}

std::int64_t FicheroLectura::Tamano() const {
  LARGE_INTEGER tamano;
  return ::GetFileSizeEx(manejador_.get(), &tamano) ? tamano.QuadPart : -1;
}

bool FicheroLectura::Rebobinar() {
  LARGE_INTEGER cero{};
  return ::SetFilePointerEx(manejador_.get(), cero, nullptr, FILE_BEGIN);
}

// The link, if the path is one, is resolved here once: the file read is the file replaced,
// wherever the link points later.
std::error_code Origen::Abrir(const std::string& ruta) {
  if (const std::error_code error = fichero_.Abrir(ruta)) return error;
  const HANDLE fichero = fichero_.manejador().get();
  if (!HuellaDe(fichero, huella_)) {
    const std::error_code error = UltimoError();
    fichero_.Cerrar();
    return error;
  }
  // Wine 8 reports no final path longer than MAX_PATH, and drops a name's final dot
  // ("both.html" for "both.html."); the path as given stands in there, and the check before
  // the rename still holds it to the file read.
  rutaFinal_ = RutaFinal(fichero);
  if (rutaFinal_.empty() || !LlevaA(rutaFinal_, huella_)) rutaFinal_ = RutaLarga(ruta);
  return {};
}

bool Origen::SinCambios() const {
  Huella ahora;
  return HuellaDe(fichero_.manejador().get(), ahora) && ahora == huella_ &&
         LlevaA(rutaFinal_, huella_);
}

std::optional<Fallo> Origen::Reemplazar(Temporal& temporal) {
  const std::wstring& ruta = rutaFinal_;
  const std::wstring rutaTemporal = RutaLarga(temporal.ruta());
  // The scratch file goes with every failure; the system's error is taken before.
  const auto fallar = [&temporal](TipoFallo tipo, std::error_code error) {
    temporal.Descartar();
    return Fallo{tipo, {}, error};
  };
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(fichero_.manejador().get(), &info)) {
    return fallar(TipoFallo::Reemplazo, UltimoError());
  }
  if (rutaTemporal.empty() ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    return fallar(TipoFallo::Reemplazo, Denegado());
  }
  if (const std::error_code error = temporal.Cerrar()) return fallar(TipoFallo::Reemplazo, error);

  const std::wstring copia = CopiaJunto(ruta);
  ::DeleteFileW(copia.c_str());
  // On the source's volume the scratch file itself is the new file, else a copy beside it.
  const bool mover = MismoVolumen(ruta, rutaTemporal);
  if (!mover && !Copiar(temporal.ruta(), copia)) {
    const std::error_code error = UltimoError();
    ::DeleteFileW(copia.c_str());
    return fallar(TipoFallo::Reemplazo, error);
  }
  HeredarDe(fichero_.manejador().get(), mover ? rutaTemporal : copia, info.dwFileAttributes);
  // Checked as late as the rename allows: the source must be closed before it (see above).
  const bool sinCambios = SinCambios();
  fichero_.Cerrar();
  if (!sinCambios) {
    ::DeleteFileW(copia.c_str());
    return fallar(TipoFallo::Cambiado, {});
  }
  if (mover) {
    const std::error_code error = temporal.PonerEnLugarDe(ruta);
    if (!error) return std::nullopt;
    return fallar(TipoFallo::Reemplazo, error);
  }
  if (Renombrar(copia, ruta)) {
    temporal.Descartar();
    return std::nullopt;
  }
  const std::error_code error = UltimoError();
  ::DeleteFileW(copia.c_str());
  return fallar(TipoFallo::Reemplazo, error);
}

Manejador::Nativo SalidaEstandar() {
  return ::GetStdHandle(STD_OUTPUT_HANDLE);
}

std::optional<Fallo> Unidad::Preparar() {
  // A mutex, not a file: nothing on disk for the clean-up to trip over, and a killed holder
  // releases it. One per session, as the files of other users' runs are not ours to touch.
  mutex_ = Manejador(::CreateMutexW(nullptr, FALSE, L"Local\\Tildora.temp.web"));
  if (!mutex_) return Fallo{TipoFallo::Destino, std::string(RutaTemporal), UltimoError()};
  return std::nullopt;
}

Turno::~Turno() {
  if (creadoTemporal_) ::RemoveDirectoryW(RutaLarga(DirTemporal).c_str());
  if (creadoSistema_) ::RemoveDirectoryW(RutaLarga(DirSistema).c_str());
  if (tomado_) {
    turnoTomado = false;
    ::ReleaseMutex(unidad_.mutex().get());
  }
}

std::optional<Fallo> Turno::Tomar(std::optional<std::chrono::milliseconds> espera) {
  const ULONGLONG limite =
      ::GetTickCount64() +
      static_cast<ULONGLONG>(espera.value_or(std::chrono::milliseconds(0)).count());
  const HANDLE mutex = unidad_.mutex().get();
  for (;;) {
    const ULONGLONG ahora = ::GetTickCount64();
    const DWORD plazo =
        !espera ? INFINITE : (ahora < limite ? static_cast<DWORD>(limite - ahora) : 0);
    const DWORD resultado = ::WaitForSingleObject(mutex, plazo);
    if (resultado == WAIT_FAILED) return Fallo{TipoFallo::Turno, {}, UltimoError()};
    if (resultado != WAIT_OBJECT_0 && resultado != WAIT_ABANDONED) {
      return Fallo{TipoFallo::Turno, {}, {}};
    }
    if (!turnoTomado.exchange(true)) {
      tomado_ = true;
      return std::nullopt;
    }
    // This very thread holds it already.
    ::ReleaseMutex(mutex);
    if (espera && ::GetTickCount64() >= limite) return Fallo{TipoFallo::Turno, {}, {}};
    ::Sleep(20);
  }
}

std::optional<Fallo> Turno::CrearTemporal(Temporal& temporal) {
  creadoSistema_ = ::CreateDirectoryW(RutaLarga(DirSistema).c_str(), nullptr) || creadoSistema_;
  creadoTemporal_ = ::CreateDirectoryW(RutaLarga(DirTemporal).c_str(), nullptr) || creadoTemporal_;
  const std::wstring larga = RutaLarga(RutaTemporal);
  ::DeleteFileW(larga.c_str());  // left by a run that was killed
  Manejador fichero =
      AbrirRuta(larga, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
  if (!fichero) return Fallo{TipoFallo::Destino, std::string(RutaTemporal), UltimoError()};
  temporal.Tomar(std::move(fichero), std::string(RutaTemporal));
  return std::nullopt;
}

void Temporal::Tomar(Manejador fichero, std::string ruta) {
  assert(!pendiente_ && "a scratch file taken in place of another");
  fichero_ = std::move(fichero);
  escritura_ = Escritura(fichero_.get());
  ruta_ = std::move(ruta);
  pendiente_ = true;
}

std::error_code Temporal::Sincronizar() {
  return ::FlushFileBuffers(fichero_.get()) ? std::error_code() : UltimoError();
}

std::error_code Temporal::PonerEnLugarDe(const std::wstring& destino) {
  fichero_.Cerrar();
  if (!Renombrar(RutaLarga(ruta_), destino)) return UltimoError();
  Conservar();
  return {};
}

void Temporal::Descartar() {
  if (!pendiente_) return;
  fichero_.Cerrar();
  ::DeleteFileW(RutaLarga(ruta_).c_str());
  pendiente_ = false;
}

}  // namespace tildora
