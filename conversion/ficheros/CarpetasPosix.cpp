#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "Rutas.h"
#include "Trabajo.h"

namespace tildora {
namespace {

const std::string kSistema(Nombre(DirSistema));
const std::string kTemporal(Nombre(DirTemporal));
const std::string kFicheroTemporal(Nombre(RutaTemporal));
constexpr const char* kFicheroTurno = "tildora.lock";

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
Manejador AbrirOCrear(int base, const std::string& nombre, bool& creado) {
  const int opciones = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  Manejador fd(::openat(base, nombre.c_str(), opciones));
  if (!fd && errno == ENOENT) {
    creado = ::mkdirat(base, nombre.c_str(), 0700) == 0;
    fd = Manejador(::openat(base, nombre.c_str(), opciones));
  }
  // With O_DIRECTORY the system tells a link only as "not a folder".
  struct stat st;
  if (!fd && errno == ENOTDIR && ::fstatat(base, nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    errno = ELOOP;
  }
  return fd;
}

// A folder of the scratch file that cannot be used: made unsafe by others, or not made at all.
Fallo FalloCarpeta(const std::string& ruta) {
  if (errno == ELOOP) return {TipoFallo::CarpetaInsegura, ruta, {}};
  return {TipoFallo::Destino, ruta, UltimoError()};
}

}  // namespace

std::optional<Fallo> Unidad::Preparar() {
  const auto ubicacion = UbicarUnidad();
  if (!ubicacion) return Fallo{TipoFallo::SinCasa, {}, {}};
  // The folders above are looked at as they really are, from the root down, each opened in the
  // one before, so that what is checked is what is used. Those of the drive's path that exist
  // already are among them with their links resolved: a link must not lead past a folder that
  // others may change.
  const std::unique_ptr<char, decltype(&std::free)> real(
      ::realpath(ubicacion->base.c_str(), nullptr), &std::free);
  if (!real) {
    const bool sinCasa = errno == ENOENT || errno == ENOTDIR;
    return Fallo{sinCasa ? TipoFallo::SinCasa : TipoFallo::Destino, ubicacion->base, UltimoError()};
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
  Manejador fd(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (std::size_t inicio = 1; fd;) {
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !Segura(st)) {
      return Fallo{TipoFallo::CarpetaInsegura, ruta, {}};
    }
    if (inicio >= base.size()) break;
    std::size_t fin = base.find('/', inicio);
    if (fin == std::string::npos) fin = base.size();
    const std::string parte = base.substr(inicio, fin - inicio);
    fd = Manejador(
        ::openat(fd.get(), parte.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    ruta = Unir(ruta, parte);
    inicio = fin + 1;
  }
  if (!fd) return Fallo{TipoFallo::Destino, ruta, UltimoError()};

  // Below it what is missing is made; the drive's own folder must be private.
  for (std::size_t i = hechas; i < ubicacion->debajo.size(); ++i) {
    const bool unidad = i + 1 == ubicacion->debajo.size();
    bool creado = false;
    ruta = Unir(ruta, ubicacion->debajo[i]);
    fd = AbrirOCrear(fd.get(), ubicacion->debajo[i], creado);
    // A link here (the drive's folder, or one made since the path was resolved) is not ours.
    if (!fd) return FalloCarpeta(ruta);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !(unidad ? Propia(st) : Segura(st))) {
      return Fallo{TipoFallo::CarpetaInsegura, ruta, {}};
    }
  }
  // The turn is a lock on a file of the drive's own folder, which no clean-up removes.
  Manejador cerrojo(
      ::openat(fd.get(), kFicheroTurno, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!cerrojo) return Fallo{TipoFallo::Destino, Unir(ruta, kFicheroTurno), UltimoError()};
  carpeta_ = std::move(fd);
  cerrojo_ = std::move(cerrojo);
  ruta_ = ruta;
  return std::nullopt;
}

Turno::~Turno() {
  if (creadoTemporal_) ::unlinkat(sistema_.get(), kTemporal.c_str(), AT_REMOVEDIR);
  if (creadoSistema_) ::unlinkat(unidad_.carpeta().get(), kSistema.c_str(), AT_REMOVEDIR);
  // Last, once the clean-up is done.
  if (tomado_) ::flock(unidad_.cerrojo().get(), LOCK_UN);
}

std::optional<Fallo> Turno::Tomar(std::optional<std::chrono::milliseconds> espera) {
  const auto limite =
      std::chrono::steady_clock::now() + espera.value_or(std::chrono::milliseconds(0));
  while (::flock(unidad_.cerrojo().get(), espera ? LOCK_EX | LOCK_NB : LOCK_EX) != 0) {
    const bool ocupado = errno == EWOULDBLOCK && std::chrono::steady_clock::now() < limite;
    if (errno != EINTR && !ocupado) {
      return Fallo{TipoFallo::Turno, unidad_.ruta(),
                   errno == EWOULDBLOCK ? std::error_code() : UltimoError()};
    }
    if (ocupado) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  tomado_ = true;
  return std::nullopt;
}

std::optional<Fallo> Turno::CrearTemporal(Temporal& temporal) {
  // Each folder below the drive's is made private when missing and refused when it is a link
  // or others may change it.
  const auto abrir = [](const Manejador& base, const std::string& nombre, const std::string& ruta,
                        Manejador& fd, bool& creado) -> std::optional<Fallo> {
    if (fd) return std::nullopt;  // made or checked for an earlier scratch file of this turn
    fd = AbrirOCrear(base.get(), nombre, creado);
    if (!fd) return FalloCarpeta(ruta);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !Propia(st)) {
      return Fallo{TipoFallo::CarpetaInsegura, ruta, {}};
    }
    return std::nullopt;
  };
  const std::string sistema = Unir(unidad_.ruta(), kSistema);
  const std::string carpeta = Unir(sistema, kTemporal);
  if (auto fallo = abrir(unidad_.carpeta(), kSistema, sistema, sistema_, creadoSistema_)) {
    return fallo;
  }
  if (auto fallo = abrir(sistema_, kTemporal, carpeta, temporal_, creadoTemporal_)) return fallo;

  ::unlinkat(temporal_.get(), kFicheroTemporal.c_str(), 0);  // left by a run that was killed
  const std::string ruta = Unir(carpeta, kFicheroTemporal);
  Manejador fd(::openat(temporal_.get(), kFicheroTemporal.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return Fallo{TipoFallo::Destino, ruta, UltimoError()};
  temporal.Tomar(std::move(fd), temporal_, kFicheroTemporal, ruta);
  return std::nullopt;
}

void Temporal::Tomar(Manejador fichero, const Manejador& carpeta, std::string nombre,
                     std::string ruta) {
  assert(!pendiente_ && "a scratch file taken in place of another");
  fichero_ = std::move(fichero);
  escritura_ = Escritura(fichero_.get());
  carpeta_ = carpeta.get();
  nombre_ = std::move(nombre);
  ruta_ = std::move(ruta);
  pendiente_ = true;
}

std::error_code Temporal::Sincronizar() {
  return ::fsync(fichero_.get()) == 0 ? std::error_code() : UltimoError();
}

std::error_code Temporal::PonerEnLugarDe(const Manejador& carpeta, const std::string& nombre) {
  if (::renameat(carpeta_, nombre_.c_str(), carpeta.get(), nombre.c_str()) != 0) {
    return UltimoError();
  }
  Conservar();
  return {};
}

void Temporal::Descartar() {
  if (!pendiente_) return;
  fichero_.Cerrar();
  ::unlinkat(carpeta_, nombre_.c_str(), 0);
  pendiente_ = false;
}

}  // namespace tildora
