#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "Ficheros.h"
#include "Paginas.h"
#include "Trabajo.h"

namespace tildora {
namespace {

// Repeats a read that a signal interrupted.
template <typename Lectura>
std::ptrdiff_t SinInterrupcion(Lectura leer) {
  for (;;) {
    const ssize_t leido = leer();
    if (leido >= 0 || errno != EINTR) return leido;
  }
}

std::int64_t Nanosegundos(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Huella HuellaDe(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size), Nanosegundos(st.st_mtim),
          Nanosegundos(st.st_ctim)};
}

// A file just opened without blocking, once it is known to be a regular one: blocking again.
// A folder is refused with EISDIR, anything else that is not a regular file with ENODEV.
std::error_code Regular(int fd, struct stat& st) {
  if (::fstat(fd, &st) != 0) return UltimoError();
  if (S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  if (!S_ISREG(st.st_mode)) return std::make_error_code(std::errc::no_such_device);
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return UltimoError();
  return {};
}

// Opens a folder for the *at calls, fsync and the file flags; one we may pass through but not
// read only for the *at calls. A path longer than the system takes is opened a folder at a time.
Manejador AbrirCarpeta(int base, const std::string& ruta) {
  for (const int modo : {O_RDONLY, O_PATH}) {
    Manejador fd(::openat(base, ruta.c_str(), modo | O_DIRECTORY | O_CLOEXEC));
    if (fd) return fd;
    if (errno == ENAMETOOLONG) break;
    if (errno != EACCES) return {};
  }
  if (errno != ENAMETOOLONG) return {};
  std::size_t inicio = 0;
  Manejador actual(ruta[0] == '/' ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : ::dup(base));
  while (actual && inicio < ruta.size()) {
    std::size_t fin = ruta.find('/', inicio);
    if (fin == std::string::npos) fin = ruta.size();
    if (fin > inicio) {
      const std::string parte = ruta.substr(inicio, fin - inicio);
      const bool ultima = ruta.find_first_not_of('/', fin) == std::string::npos;
      Manejador siguiente(
          ultima ? ::openat(actual.get(), parte.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
      if (!siguiente) {
        siguiente =
            Manejador(::openat(actual.get(), parte.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      }
      actual = std::move(siguiente);
    }
    inicio = fin + 1;
  }
  return actual;
}

// After a rename the folder's entry itself must reach the disk.
void SincronizarCarpeta(const Manejador& carpeta) {
  ::fsync(carpeta.get());
}

// Append-only and immutable files and folders refuse a replacement, or let a new file be made
// and never removed again.
bool Protegido(const Manejador& fd) {
  int banderas = 0;
  if (::ioctl(fd.get(), FS_IOC_GETFLAGS, &banderas) != 0) return false;  // no such flags here
  return (banderas & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

constexpr std::string_view kAclAcceso = "system.posix_acl_access";

// Every extended attribute of the source that this process may set, the access list among them;
// an access list that the new file got from its folder and the source lacks goes.
bool CopiarExtendidos(int fuente, int destino) {
  ssize_t largo = ::flistxattr(fuente, nullptr, 0);
  if (largo < 0) return errno == ENOTSUP;  // a filesystem without them
  std::vector<char> nombres(static_cast<std::size_t>(largo));
  if (largo > 0) largo = ::flistxattr(fuente, nombres.data(), nombres.size());
  if (largo < 0) return false;
  bool conAcl = false;
  std::vector<char> valor;
  for (std::size_t i = 0; i < static_cast<std::size_t>(largo);) {
    const char* const nombre = nombres.data() + i;
    i += std::char_traits<char>::length(nombre) + 1;
    const bool acl = nombre == kAclAcceso;
    conAcl = conAcl || acl;
    ssize_t n = ::fgetxattr(fuente, nombre, nullptr, 0);
    if (n >= 0) {
      valor.resize(static_cast<std::size_t>(n));
      n = ::fgetxattr(fuente, nombre, valor.data(), valor.size());
    }
    if (n < 0) return false;
    if (::fsetxattr(destino, nombre, valor.data(), static_cast<std::size_t>(n), 0) != 0) {
      // What the process may not set (another's namespace, a capability) stays behind; an
      // access list never does, since without it the file would be open to others.
      if (acl || (errno != EPERM && errno != EACCES && errno != ENOTSUP)) return false;
    }
  }
  if (!conAcl && ::fremovexattr(destino, kAclAcceso.data()) != 0 && errno != ENODATA &&
      errno != ENOTSUP) {
    return false;
  }
  return true;
}

// Gives the new content what the source carries: owner and group (as root), permission bits,
// access lists and extended attributes; then flushes it.
bool CopiarAtributos(int destino, int fuente, const struct stat& st) {
  if (::geteuid() == 0) {
    if (::fchown(destino, st.st_uid, st.st_gid) != 0) return false;
  } else {
    (void)::fchown(destino, static_cast<uid_t>(-1), st.st_gid);  // only for our own groups
  }
  // After fchown, which clears set-id bits, and before the access list, which sets the group's.
  return ::fchmod(destino, st.st_mode & 07777) == 0 && CopiarExtendidos(fuente, destino) &&
         ::fsync(destino) == 0;
}

// The hidden name of the copy beside the target. It is fixed per target, so a run that was
// killed leaves at most one and the next run on the same file finds it. A name too long to take
// the dot and the suffix is cut, and a hash of the whole name keeps it apart from its neighbours.
std::string NombreJunto(std::string nombre) {
  constexpr std::string_view kSufijo = ".tildora~";
  constexpr std::size_t kHuella = 16;
  if (1 + nombre.size() + kSufijo.size() > NAME_MAX) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a: the same in every build
    for (const char c : nombre) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    char huella[kHuella + 1];
    std::snprintf(huella, sizeof huella, "%016llx", static_cast<unsigned long long>(hash));
    nombre = nombre.substr(0, NAME_MAX - 1 - kSufijo.size() - kHuella) + huella;
  }
  return "." + nombre + std::string(kSufijo);
}

bool CopiarContenido(int entrada, int salida) {
  const auto bloque = std::make_unique<char[]>(kBloque);
  std::int64_t posicion = 0;
  for (;;) {
    const std::ptrdiff_t n = SinInterrupcion(
        [&] { return ::pread(entrada, bloque.get(), kBloque, static_cast<off_t>(posicion)); });
    if (n <= 0) return n == 0;
    if (!EscribirTodo(salida, bloque.get(), static_cast<std::size_t>(n))) return false;
    posicion += n;
  }
}

}  // namespace

bool EscribirTodo(int fd, const char* datos, std::size_t n) {
  while (n > 0) {
    const ssize_t escrito = ::write(fd, datos, n);
    if (escrito < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    datos += escrito;
    n -= static_cast<std::size_t>(escrito);
  }
  return true;
}

Manejador::Manejador(Nativo nativo) : nativo_(nativo < 0 ? kNinguno : nativo) {}

std::error_code Manejador::Cerrar() {
  if (nativo_ == kNinguno) return {};
  const bool bien = ::close(std::exchange(nativo_, kNinguno)) == 0;
  return bien ? std::error_code() : UltimoError();
}

std::error_code UltimoError() {
  return {errno, std::system_category()};
}

bool SonElMismo(Manejador::Nativo a, Manejador::Nativo b) {
  struct stat uno, otro;
  return ::fstat(a, &uno) == 0 && ::fstat(b, &otro) == 0 && uno.st_dev == otro.st_dev &&
         uno.st_ino == otro.st_ino;
}

std::error_code FicheroLectura::Abrir(const std::string& ruta) {
  // Non-blocking so that a FIFO cannot hang the open; it is refused.
  Manejador fd(::open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return UltimoError();
  struct stat st;
  if (const std::error_code error = Regular(fd.get(), st)) return error;
  manejador_ = std::move(fd);
  return {};
}

std::ptrdiff_t FicheroLectura::Leer(char* datos, std::size_t n) {
  return SinInterrupcion([&] { return ::read(manejador_.get(), datos, n); });
}

std::ptrdiff_t FicheroLectura::LeerEn(char* datos, std::size_t n, std::int64_t posicion) const {
  return SinInterrupcion(
      [&] { return ::pread(manejador_.get(), datos, n, static_cast<off_t>(posicion)); });
}

std::int64_t FicheroLectura::Tamano() const {
  struct stat st;
  return ::fstat(manejador_.get(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool FicheroLectura::Rebobinar() {
  return ::lseek(manejador_.get(), 0, SEEK_SET) == 0;
}

std::error_code Origen::Abrir(const std::string& ruta) {
  // A link is followed by hand, a folder at a time, so that the folder of the file itself is
  // the one held.
  constexpr int kSaltos = 40;
  std::string camino = ruta;
  Manejador base;  // none: the current folder
  for (int salto = 0; salto <= kSaltos; ++salto) {
    const auto barra = camino.rfind('/');
    const std::string nombre = barra == std::string::npos ? camino : camino.substr(barra + 1);
    // A path that ends in a folder's name.
    if (nombre.empty() || nombre == "." || nombre == "..") {
      return std::make_error_code(std::errc::is_a_directory);
    }
    const std::string carpeta =
        barra == std::string::npos ? "." : (barra == 0 ? "/" : camino.substr(0, barra));
    Manejador fd = AbrirCarpeta(base ? base.get() : AT_FDCWD, carpeta);
    if (!fd) return UltimoError();
    base = std::move(fd);

    struct stat st;
    if (::fstatat(base.get(), nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return UltimoError();
    if (!S_ISLNK(st.st_mode)) return Abrir(std::move(base), nombre);
    std::vector<char> destino(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlinkat(base.get(), nombre.c_str(), destino.data(), destino.size());
    if (n < 0) return UltimoError();
    if (n == 0 || static_cast<std::size_t>(n) == destino.size()) {
      return std::make_error_code(std::errc::filename_too_long);  // changed while it was read
    }
    camino.assign(destino.data(), static_cast<std::size_t>(n));
  }
  return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

std::error_code Origen::Abrir(Manejador carpeta, const std::string& nombre) {
  // Non-blocking so that a FIFO cannot hang the open; it is refused.
  Manejador fd(
      ::openat(carpeta.get(), nombre.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return UltimoError();
  struct stat st;
  if (const std::error_code error = Regular(fd.get(), st)) return error;
  fichero_ = FicheroLectura(std::move(fd));
  carpeta_ = std::move(carpeta);
  nombre_ = nombre;
  huella_ = HuellaDe(st);
  return {};
}

bool Origen::SinCambios() const {
  struct stat abierto, nombrado;
  return ::fstat(fichero_.manejador().get(), &abierto) == 0 && HuellaDe(abierto) == huella_ &&
         ::fstatat(carpeta_.get(), nombre_.c_str(), &nombrado, AT_SYMLINK_NOFOLLOW) == 0 &&
         nombrado.st_dev == abierto.st_dev && nombrado.st_ino == abierto.st_ino;
}

std::optional<Fallo> Origen::Reemplazar(Temporal& temporal) {
  const int fuente = fichero_.manejador().get();
  const int carpeta = carpeta_.get();
  const char* const nombre = nombre_.c_str();
  // The scratch file goes with every failure; the system's error is taken before.
  const auto fallar = [&temporal](TipoFallo tipo, std::error_code error) {
    temporal.Descartar();
    return Fallo{tipo, {}, error};
  };
  struct stat st, nuevo;
  if (::fstat(fuente, &st) != 0 || ::fstat(temporal.manejador().get(), &nuevo) != 0) {
    return fallar(TipoFallo::Reemplazo, UltimoError());
  }
  // Read-only for everybody means read-only for us too, even as root.
  const std::error_code denegado = std::make_error_code(std::errc::permission_denied);
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return fallar(TipoFallo::Reemplazo, denegado);
  }
  if (::faccessat(carpeta, nombre, W_OK, 0) != 0) {
    return fallar(TipoFallo::Reemplazo, UltimoError());
  }
  if (Protegido(fichero_.manejador()) || Protegido(carpeta_)) {
    return fallar(TipoFallo::Reemplazo, std::make_error_code(std::errc::operation_not_permitted));
  }

  // A copy left by a killed run goes, whichever way this run replaces the file.
  const std::string junto = NombreJunto(nombre_);
  ::unlinkat(carpeta, junto.c_str(), 0);
  // On the source's filesystem the scratch file itself takes the name.
  if (nuevo.st_dev == st.st_dev) {
    if (!CopiarAtributos(temporal.manejador().get(), fuente, st)) {
      return fallar(TipoFallo::Reemplazo, UltimoError());
    }
    if (!SinCambios()) return fallar(TipoFallo::Cambiado, {});
    const std::error_code error = temporal.PonerEnLugarDe(carpeta_, nombre_);
    if (!error) {
      SincronizarCarpeta(carpeta_);
      return std::nullopt;
    }
    if (error != std::errc::cross_device_link) return fallar(TipoFallo::Reemplazo, error);
  }

  // Elsewhere a copy beside the source keeps the final rename on one filesystem.
  Manejador salida(
      ::openat(carpeta, junto.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!salida) return fallar(TipoFallo::Reemplazo, UltimoError());
  std::error_code error;
  if (!CopiarContenido(temporal.manejador().get(), salida.get()) ||
      !CopiarAtributos(salida.get(), fuente, st)) {
    error = UltimoError();
  }
  if (const std::error_code cierre = salida.Cerrar(); cierre && !error) error = cierre;
  temporal.Cerrar();
  std::optional<Fallo> fallo;
  if (error) {
    fallo = Fallo{TipoFallo::Reemplazo, {}, error};
  } else if (!SinCambios()) {
    fallo = Fallo{TipoFallo::Cambiado, {}, {}};
  } else if (::renameat(carpeta, junto.c_str(), carpeta, nombre) == 0) {
    SincronizarCarpeta(carpeta_);
    temporal.Descartar();
    return std::nullopt;
  } else {
    fallo = Fallo{TipoFallo::Reemplazo, {}, UltimoError()};
  }
  ::unlinkat(carpeta, junto.c_str(), 0);
  temporal.Descartar();
  return fallo;
}

Manejador::Nativo SalidaEstandar() {
  return STDOUT_FILENO;
}

}  // namespace tildora
