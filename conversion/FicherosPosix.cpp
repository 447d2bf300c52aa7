#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

#include "Ficheros.h"
#include "Rutas.h"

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

std::string Directorio(const std::string& ruta) {
  const auto barra = ruta.rfind('/');
  if (barra == std::string::npos) return ".";
  return barra == 0 ? "/" : ruta.substr(0, barra);
}

// After a rename the directory entry itself must reach the disk.
void SincronizarDirectorio(const std::string& ruta) {
  const int fd = ::open(Directorio(ruta).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Gives the new content the source's permission bits and, as root, its owner and group.
bool CopiarAtributos(int fd, const struct stat& st) {
  if (::geteuid() == 0) {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) return false;
  } else {
    (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);  // allowed only for our own groups
  }
  // After fchown, which clears set-id bits.
  return ::fchmod(fd, st.st_mode & 07777) == 0 && ::fsync(fd) == 0;
}

// The hidden name of the copy beside the target. It is fixed per target, so a run that was
// killed leaves at most one and the next run on the same file finds it. A name too long to take
// the dot and the suffix is cut, and a hash of the whole name keeps it apart from its neighbours.
std::string NombreJunto(const std::string& destino) {
  constexpr std::string_view kSufijo = ".tildora~";
  constexpr std::size_t kHuella = 16;
  const auto barra = destino.rfind('/');
  std::string nombre = destino.substr(barra + 1);
  if (1 + nombre.size() + kSufijo.size() > NAME_MAX) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a: the same in every build
    for (const unsigned char c : nombre) hash = (hash ^ c) * 1099511628211ULL;
    char huella[kHuella + 1];
    std::snprintf(huella, sizeof huella, "%016llx", static_cast<unsigned long long>(hash));
    nombre = nombre.substr(0, NAME_MAX - 1 - kSufijo.size() - kHuella) + huella;
  }
  return destino.substr(0, barra + 1) + "." + nombre + std::string(kSufijo);
}

// A copy of the scratch file beside the target, so that the final rename stays on one
// filesystem.
bool ReemplazarConCopia(const std::string& destino, const std::string& junto, const struct stat& st,
                        const std::string& rutaTemporal) {
  const int salida = ::open(junto.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (salida < 0) return false;
  bool bien = true;
  FicheroLectura entrada;
  if (entrada.Abrir(rutaTemporal)) {
    constexpr std::size_t kBloque = 256 * 1024;
    const auto bloque = std::make_unique<char[]>(kBloque);
    std::ptrdiff_t n = 0;
    while (bien && (n = entrada.Leer(bloque.get(), kBloque)) > 0) {
      bien = EscribirTodo(salida, bloque.get(), static_cast<std::size_t>(n));
    }
    bien = bien && n == 0;
  } else {
    bien = false;
  }
  bien = bien && CopiarAtributos(salida, st);
  bien = (::close(salida) == 0) && bien;
  bien = bien && ::rename(junto.c_str(), destino.c_str()) == 0;
  if (!bien) {
    ::unlink(junto.c_str());
    return false;
  }
  SincronizarDirectorio(destino);
  return true;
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
  if (manejador_ >= 0) ::close(Fd(manejador_));
  manejador_ = -1;
}

bool FicheroEscritura::Crear(const std::string& ruta) {
  Cerrar();
  const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  manejador_ = fd;
  propio_ = true;
  return true;
}

void FicheroEscritura::UsarSalidaEstandar() {
  Cerrar();
  manejador_ = STDOUT_FILENO;
  propio_ = false;
}

bool FicheroEscritura::Escribir(const char* datos, std::size_t n) {
  return manejador_ >= 0 && EscribirTodo(Fd(manejador_), datos, n);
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

bool BorrarFichero(const std::string& ruta) {
  return ::unlink(ruta.c_str()) == 0;
}

bool CrearDirectorio(const std::string& ruta) {
  return ::mkdir(ruta.c_str(), 0700) == 0;
}

bool BorrarDirectorio(const std::string& ruta) {
  return ::rmdir(ruta.c_str()) == 0;
}

bool ReemplazarOrigen(const std::string& origen, FicheroEscritura& temporal,
                      const std::string& rutaTemporal) {
  // A symbolic link stays a link: what changes is the file it points to.
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(origen.c_str(), nullptr),
                                                         &std::free);
  if (!real) return false;
  const std::string destino = real.get();
  struct stat st;
  if (::stat(destino.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Read-only for everybody means read-only for us too, even as root.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  if (::access(destino.c_str(), W_OK) != 0) return false;

  if (!CopiarAtributos(Fd(temporal.manejador_), st)) return false;
  // A copy left by a killed run goes, whichever way this run replaces the file.
  const std::string junto = NombreJunto(destino);
  ::unlink(junto.c_str());
  if (::rename(rutaTemporal.c_str(), destino.c_str()) == 0) {
    SincronizarDirectorio(destino);
    return true;
  }
  if (errno != EXDEV) return false;
  temporal.Cerrar();
  return ReemplazarConCopia(destino, junto, st, rutaTemporal);
}

bool Cerrojo::Adquirir(int segundos) {
  Liberar();
  // The lock lives in the drive folder itself, which no clean-up ever removes.
  const std::string unidad = RutaLocal("C:");
  for (std::size_t barra = unidad.find('/', 1); barra != std::string::npos;
       barra = unidad.find('/', barra + 1)) {
    ::mkdir(unidad.substr(0, barra).c_str(), 0700);
  }
  ::mkdir(unidad.c_str(), 0700);
  const int fd = ::open((unidad + "/tildora.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;

  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= limite) {
      ::close(fd);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  manejador_ = fd;
  return true;
}

void Cerrojo::Liberar() {
  if (manejador_ >= 0) ::close(Fd(manejador_));
  manejador_ = -1;
}

}  // namespace tildora
