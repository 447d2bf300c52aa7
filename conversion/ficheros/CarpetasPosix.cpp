#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <thread>

#include "Ficheros.h"
#include "Mensajes.h"
#include "Rutas.h"

namespace tildora {
namespace {

constexpr const char* kSistema = "WINDOWS";
constexpr const char* kTemporal = "TEMP";
constexpr const char* kFicheroTemporal = "temp.web";
constexpr const char* kFicheroTurno = "tildora.lock";

int Fd(std::intptr_t manejador) {
  return static_cast<int>(manejador);
}

void CerrarFd(std::intptr_t& fd) {
  if (fd >= 0) ::close(Fd(fd));
  fd = -1;
}

bool DeConfianza(const struct stat& st) {
  return st.st_uid == ::geteuid() || st.st_uid == 0;
}

// Drive C:'s folder and those below it are ours alone: no one else may make, swap or read what
// they hold.
bool Propia(const struct stat& st) {
  return S_ISDIR(st.st_mode) && DeConfianza(st) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder above them may be shared only where no one else may rename what it holds.
bool Segura(const struct stat& st) {
  return S_ISDIR(st.st_mode) && DeConfianza(st) &&
         ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0);
}

std::string Unir(const std::string& carpeta, const std::string& nombre) {
  return carpeta == "/" ? "/" + nombre : carpeta + "/" + nombre;
}

// Opens the folder `nombre` in `base`, making it (private) when missing; a link fails (ELOOP).
int AbrirOCrear(int base, const char* nombre, bool& creado) {
  const int opciones = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(base, nombre, opciones);
  if (fd < 0 && errno == ENOENT) {
    creado = ::mkdirat(base, nombre, 0700) == 0;
    fd = ::openat(base, nombre, opciones);
  }
  // With O_DIRECTORY the system tells a link only as "not a folder".
  struct stat st;
  if (fd < 0 && errno == ENOTDIR && ::fstatat(base, nombre, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    errno = ELOOP;
  }
  return fd;
}

}  // namespace

CarpetasTrabajo::~CarpetasTrabajo() {
  if (creadoTemporal_) ::unlinkat(Fd(sistema_), kTemporal, AT_REMOVEDIR);
  if (creadoSistema_) ::unlinkat(Fd(unidad_), kSistema, AT_REMOVEDIR);
  CerrarFd(temporal_);
  CerrarFd(sistema_);
  CerrarFd(unidad_);
  CerrarFd(turno_);  // last, once the clean-up is done
}

std::optional<std::string> CarpetasTrabajo::Preparar() {
  const auto ubicacion = UbicarUnidad();
  if (!ubicacion) return std::string(kMensajeSinCasa);
  // The folders above are looked at as they really are, from the root down, each opened in the
  // one before, so that what is checked is what is used. Those of the drive's path that exist
  // already are among them with their links resolved: a link must not lead past a folder that
  // others may change.
  const std::unique_ptr<char, decltype(&std::free)> real(
      ::realpath(ubicacion->base.c_str(), nullptr), &std::free);
  if (!real) {
    if (errno == ENOENT || errno == ENOTDIR) return std::string(kMensajeSinCasa);
    return std::string(kMensajeDestino);
  }
  std::string base = real.get();
  std::size_t hechas = 0;
  for (; hechas + 1 < ubicacion->debajo.size(); ++hechas) {
    const std::unique_ptr<char, decltype(&std::free)> dentro(
        ::realpath(Unir(base, ubicacion->debajo[hechas]).c_str(), nullptr), &std::free);
    if (!dentro) break;
    base = dentro.get();
  }
  std::string ruta = "/";
  int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t inicio = 1; fd >= 0;) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !Segura(st)) {
      ::close(fd);
      return MensajeCarpetaInsegura(ruta);
    }
    if (inicio >= base.size()) break;
    std::size_t fin = base.find('/', inicio);
    if (fin == std::string::npos) fin = base.size();
    const std::string parte = base.substr(inicio, fin - inicio);
    const int siguiente =
        ::openat(fd, parte.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(fd);
    fd = siguiente;
    ruta = Unir(ruta, parte);
    inicio = fin + 1;
  }
  if (fd < 0) return std::string(kMensajeDestino);

  // Below it what is missing is made; the drive's own folder must be private.
  for (std::size_t i = hechas; i < ubicacion->debajo.size(); ++i) {
    const bool unidad = i + 1 == ubicacion->debajo.size();
    bool creado = false;
    const int siguiente = AbrirOCrear(fd, ubicacion->debajo[i].c_str(), creado);
    ::close(fd);
    fd = siguiente;
    ruta = Unir(ruta, ubicacion->debajo[i]);
    // A link here (the drive's folder, or one made since the path was resolved) is not ours.
    if (fd < 0 && errno != ELOOP) return std::string(kMensajeDestino);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !(unidad ? Propia(st) : Segura(st))) {
      if (fd >= 0) ::close(fd);
      return MensajeCarpetaInsegura(ruta);
    }
  }
  unidad_ = fd;
  rutaUnidad_ = ruta;
  // The turn is a lock on a file of the drive's own folder, which no clean-up removes.
  turno_ = ::openat(fd, kFicheroTurno, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (turno_ < 0) return std::string(kMensajeDestino);
  return std::nullopt;
}

bool CarpetasTrabajo::TomarTurno(std::optional<int> segundos) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos.value_or(0));
  while (::flock(Fd(turno_), segundos ? LOCK_EX | LOCK_NB : LOCK_EX) != 0) {
    const bool ocupado = errno == EWOULDBLOCK && std::chrono::steady_clock::now() < limite;
    if (errno != EINTR && !ocupado) return false;
    if (ocupado) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void CarpetasTrabajo::DejarTurno() {
  if (turno_ >= 0) ::flock(Fd(turno_), LOCK_UN);
}

std::optional<std::string> CarpetasTrabajo::CrearTemporal(FicheroEscritura& temporal) {
  // Each folder below the drive's is made private when missing and refused when it is a link
  // or others may change it.
  const auto abrir = [](std::intptr_t base, const char* nombre, const std::string& ruta,
                        std::intptr_t& fd, bool& creado) -> std::optional<std::string> {
    fd = AbrirOCrear(Fd(base), nombre, creado);
    if (fd < 0 && errno != ELOOP) return std::string(kMensajeDestino);
    struct stat st;
    if (fd < 0 || ::fstat(Fd(fd), &st) != 0 || !Propia(st)) return MensajeCarpetaInsegura(ruta);
    return std::nullopt;
  };
  const std::string sistema = rutaUnidad_ + "/" + kSistema;
  if (auto mensaje = abrir(unidad_, kSistema, sistema, sistema_, creadoSistema_)) return mensaje;
  if (auto mensaje =
          abrir(sistema_, kTemporal, sistema + "/" + kTemporal, temporal_, creadoTemporal_)) {
    return mensaje;
  }
  const int carpeta = Fd(temporal_);

  ::unlinkat(carpeta, kFicheroTemporal, 0);  // left by a run that was killed
  const int fd =
      ::openat(carpeta, kFicheroTemporal, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::string(kMensajeDestino);
  temporal.Cerrar();
  temporal.manejador_ = fd;
  temporal.propio_ = true;
  temporal.escritos_ = 0;
  temporal.carpeta_ = carpeta;
  temporal.nombre_ = kFicheroTemporal;
  return std::nullopt;
}

void CarpetasTrabajo::BorrarTemporal(FicheroEscritura& temporal) {
  temporal.Cerrar();
  if (temporal_ >= 0) ::unlinkat(Fd(temporal_), kFicheroTemporal, 0);
}

}  // namespace tildora
