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

namespace tildora {
namespace {

int Fd(std::intptr_t manejador) {
  return static_cast<int>(manejador);
}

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

// Repeats a read that a signal interrupted.
template <typename Lectura>
std::ptrdiff_t SinInterrupcion(Lectura leer) {
  for (;;) {
    const ssize_t leido = leer();
    if (leido >= 0 || errno != EINTR) return leido;
  }
}

void CerrarFd(std::intptr_t& fd) {
  if (fd >= 0) ::close(Fd(fd));
  fd = -1;
}

std::int64_t Nanosegundos(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Huella HuellaDe(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size), Nanosegundos(st.st_mtim),
          Nanosegundos(st.st_ctim)};
}

// Opens a folder for the *at calls, fsync and the file flags; one we may pass through but not
// read only for the *at calls. A path longer than the system takes is opened a folder at a time.
int AbrirCarpeta(int base, const std::string& ruta) {
  for (const int modo : {O_RDONLY, O_PATH}) {
    const int fd = ::openat(base, ruta.c_str(), modo | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno == ENAMETOOLONG) break;
    if (errno != EACCES) return -1;
  }
  if (errno != ENAMETOOLONG) return -1;
  std::size_t inicio = 0;
  int actual = ruta[0] == '/' ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : ::dup(base);
  while (actual >= 0 && inicio < ruta.size()) {
    std::size_t fin = ruta.find('/', inicio);
    if (fin == std::string::npos) fin = ruta.size();
    if (fin > inicio) {
      const std::string parte = ruta.substr(inicio, fin - inicio);
      const bool ultima = ruta.find_first_not_of('/', fin) == std::string::npos;
      int siguiente =
          ultima ? ::openat(actual, parte.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
      if (siguiente < 0)
        siguiente = ::openat(actual, parte.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      ::close(actual);
      actual = siguiente;
    }
    inicio = fin + 1;
  }
  return actual;
}

// After a rename the folder's entry itself must reach the disk.
void SincronizarCarpeta(std::intptr_t carpeta) {
  ::fsync(Fd(carpeta));
}

// Append-only and immutable files and folders refuse a replacement, or let a new file be made
// and never removed again.
bool Protegido(std::intptr_t fd) {
  int banderas = 0;
  if (::ioctl(Fd(fd), FS_IOC_GETFLAGS, &banderas) != 0) return false;  // no such flags here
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
    for (const unsigned char c : nombre) hash = (hash ^ c) * 1099511628211ULL;
    char huella[kHuella + 1];
    std::snprintf(huella, sizeof huella, "%016llx", static_cast<unsigned long long>(hash));
    nombre = nombre.substr(0, NAME_MAX - 1 - kSufijo.size() - kHuella) + huella;
  }
  return "." + nombre + std::string(kSufijo);
}

bool CopiarContenido(int entrada, int salida) {
  constexpr std::size_t kBloque = 256 * 1024;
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

bool FicheroLectura::Abrir(const std::string& ruta) {
  Cerrar();
  // Non-blocking so that a FIFO cannot hang the open; it is refused below.
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  manejador_ = fd;
  return true;
}

std::ptrdiff_t FicheroLectura::Leer(char* datos, std::size_t n) {
  return SinInterrupcion([&] { return ::read(Fd(manejador_), datos, n); });
}

std::ptrdiff_t FicheroLectura::LeerEn(char* datos, std::size_t n, std::int64_t posicion) const {
  return SinInterrupcion(
      [&] { return ::pread(Fd(manejador_), datos, n, static_cast<off_t>(posicion)); });
}

std::int64_t FicheroLectura::Tamano() const {
  struct stat st;
  return ::fstat(Fd(manejador_), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool FicheroLectura::Rebobinar() {
  return ::lseek(Fd(manejador_), 0, SEEK_SET) == 0;
}

void FicheroLectura::Cerrar() {
  CerrarFd(manejador_);
}

bool FicheroLectura::EsLaSalidaEstandar() const {
  struct stat fichero, salida;
  return ::fstat(Fd(manejador_), &fichero) == 0 && ::fstat(STDOUT_FILENO, &salida) == 0 &&
         fichero.st_dev == salida.st_dev && fichero.st_ino == salida.st_ino;
}

Origen::~Origen() {
  CerrarFd(carpeta_);
}

bool Origen::Abrir(const std::string& ruta) {
  fichero_.Cerrar();
  CerrarFd(carpeta_);
  // A link is followed by hand, a folder at a time, so that the folder of the file itself is
  // the one held.
  constexpr int kSaltos = 40;
  std::string camino = ruta;
  int base = AT_FDCWD;
  for (int salto = 0; salto <= kSaltos; ++salto) {
    const auto barra = camino.rfind('/');
    const std::string nombre = barra == std::string::npos ? camino : camino.substr(barra + 1);
    if (nombre.empty() || nombre == "." || nombre == "..") break;
    const std::string carpeta =
        barra == std::string::npos ? "." : (barra == 0 ? "/" : camino.substr(0, barra));
    const int fd = AbrirCarpeta(base, carpeta);
    if (base != AT_FDCWD) ::close(base);
    base = fd;
    if (fd < 0) return false;

    struct stat st;
    if (::fstatat(fd, nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) break;
    if (S_ISLNK(st.st_mode)) {
      std::vector<char> destino(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) +
                                1);
      const ssize_t n = ::readlinkat(fd, nombre.c_str(), destino.data(), destino.size());
      if (n <= 0 || static_cast<std::size_t>(n) == destino.size()) break;
      camino.assign(destino.data(), static_cast<std::size_t>(n));
      continue;
    }
    // Non-blocking so that a FIFO cannot hang the open; it is refused below.
    const int fichero =
        ::openat(fd, nombre.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fichero < 0) break;
    if (::fstat(fichero, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fichero, F_SETFL, ::fcntl(fichero, F_GETFL) & ~O_NONBLOCK) != 0) {
      ::close(fichero);
      break;
    }
    fichero_.manejador_ = fichero;
    carpeta_ = fd;
    nombre_ = nombre;
    huella_ = HuellaDe(st);
    return true;
  }
  if (base != AT_FDCWD) ::close(base);
  return false;
}

bool Origen::SinCambios() const {
  struct stat abierto, nombrado;
  return ::fstat(Fd(fichero_.manejador_), &abierto) == 0 && HuellaDe(abierto) == huella_ &&
         ::fstatat(Fd(carpeta_), nombre_.c_str(), &nombrado, AT_SYMLINK_NOFOLLOW) == 0 &&
         nombrado.st_dev == abierto.st_dev && nombrado.st_ino == abierto.st_ino;
}

void FicheroEscritura::UsarSalidaEstandar() {
  Cerrar();
  manejador_ = STDOUT_FILENO;
  propio_ = false;
}

bool FicheroEscritura::Escribir(const char* datos, std::size_t n) {
  if (manejador_ < 0 || !EscribirTodo(Fd(manejador_), datos, n)) return false;
  escritos_ += static_cast<std::int64_t>(n);
  return true;
}

bool FicheroEscritura::Sincronizar() {
  return manejador_ >= 0 && ::fsync(Fd(manejador_)) == 0;
}

bool FicheroEscritura::Cerrar() {
  bool bien = true;
  if (manejador_ >= 0 && propio_) bien = ::close(Fd(manejador_)) == 0;
  manejador_ = -1;
  propio_ = false;
  return bien;
}

Reemplazo ReemplazarOrigen(Origen& origen, FicheroEscritura& temporal) {
  const int fuente = Fd(origen.fichero_.manejador_);
  const int carpeta = Fd(origen.carpeta_);
  const char* const nombre = origen.nombre_.c_str();
  struct stat st, nuevo;
  if (::fstat(fuente, &st) != 0 || ::fstat(Fd(temporal.manejador_), &nuevo) != 0) {
    return Reemplazo::Fallido;
  }
  // Read-only for everybody means read-only for us too, even as root.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Reemplazo::Fallido;
  if (::faccessat(carpeta, nombre, W_OK, 0) != 0) return Reemplazo::Fallido;
  if (Protegido(origen.fichero_.manejador_) || Protegido(origen.carpeta_)) {
    return Reemplazo::Fallido;
  }

  // A copy left by a killed run goes, whichever way this run replaces the file.
  const std::string junto = NombreJunto(origen.nombre_);
  ::unlinkat(carpeta, junto.c_str(), 0);
  // On the source's filesystem the scratch file itself takes the name.
  if (nuevo.st_dev == st.st_dev) {
    if (!CopiarAtributos(Fd(temporal.manejador_), fuente, st)) return Reemplazo::Fallido;
    if (!origen.SinCambios()) return Reemplazo::Cambiado;
    if (::renameat(Fd(temporal.carpeta_), temporal.nombre_.c_str(), carpeta, nombre) == 0) {
      SincronizarCarpeta(origen.carpeta_);
      return Reemplazo::Hecho;
    }
    if (errno != EXDEV) return Reemplazo::Fallido;
  }

  // Elsewhere a copy beside the source keeps the final rename on one filesystem.
  const int salida =
      ::openat(carpeta, junto.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (salida < 0) return Reemplazo::Fallido;
  bool bien =
      CopiarContenido(Fd(temporal.manejador_), salida) && CopiarAtributos(salida, fuente, st);
  bien = ::close(salida) == 0 && bien;
  temporal.Cerrar();
  Reemplazo resultado = Reemplazo::Fallido;
  if (bien && !origen.SinCambios()) {
    resultado = Reemplazo::Cambiado;
  } else if (bien && ::renameat(carpeta, junto.c_str(), carpeta, nombre) == 0) {
    SincronizarCarpeta(origen.carpeta_);
    return Reemplazo::Hecho;
  }
  ::unlinkat(carpeta, junto.c_str(), 0);
  return resultado;
}

}  // namespace tildora
