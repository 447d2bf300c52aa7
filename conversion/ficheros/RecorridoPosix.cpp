#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "RecorridoSistema.h"

namespace tildora {
namespace recorrido {
namespace {

std::error_code Errno(int error) {
  return {error, std::system_category()};
}

Identidad IdentidadDe(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Each folder that holds pages stays open until they are done: as many descriptors as the
// system lets this process have.
void AmpliarDescriptores() {
  rlimit limite{};
  if (::getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur < limite.rlim_max) {
    limite.rlim_cur = limite.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limite);
  }
}

// Holds the open folder, and the path that reaches it through its descriptor while the system
// offers one (through the user's path otherwise).
bool Tomar(int fd, Nivel& nivel, const std::string& ruta) {
  nivel.carpeta = std::make_shared<const Manejador>(fd);
  static const bool conProc = ::access("/proc/self/fd", X_OK) == 0;
  nivel.apertura = conProc ? "/proc/self/fd/" + std::to_string(fd) : ruta;
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  nivel.identidad = IdentidadDe(st);
  return true;
}

// What a name in the folder is, from the folder's handle: its type as the listing gave it, and
// as the folder itself tells when the listing did not, or when it is a page.
void Anotar(int carpeta, const dirent& entrada, std::vector<Entrada>& entradas) {
  const std::string_view nombre = entrada.d_name;
  if (nombre == "." || nombre == "..") return;
  if (entrada.d_type == DT_DIR) {
    entradas.push_back({std::string(nombre), Tipo::Carpeta, {}, {}});
    return;
  }
  // Links, special files and other files are nothing to the walk.
  if (entrada.d_type != DT_UNKNOWN && (entrada.d_type != DT_REG || !EsPagina(nombre))) return;
  struct stat st;
  if (::fstatat(carpeta, entrada.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // A name gone since the listing is no failure.
    if (errno != ENOENT) entradas.push_back({std::string(nombre), Tipo::Fallo, {}, UltimoError()});
    return;
  }
  if (S_ISDIR(st.st_mode)) {
    entradas.push_back({std::string(nombre), Tipo::Carpeta, {}, {}});
  } else if (S_ISREG(st.st_mode) && EsPagina(nombre)) {
    entradas.push_back({std::string(nombre), Tipo::Pagina, IdentidadDe(st), {}});
  }
}

}  // namespace

bool AbrirRaiz(const std::string& carpeta, Nivel& nivel, Recorrido& recorrido) {
  AmpliarDescriptores();
  const int fd = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || !Tomar(fd, nivel, carpeta)) {
    recorrido.errores.push_back({carpeta, FalloRecorrido::Abrir, UltimoError()});
    return false;
  }
  return true;
}

bool Entrar(const Nivel& padre, const std::string& nombre, const std::string& ruta, Nivel& nivel,
            Recorrido& recorrido) {
  const int fd = ::openat(padre.carpeta->get(), nombre.c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    struct stat st;
    const bool yaNoEs =
        (error == ENOTDIR || error == ELOOP || error == ENOENT) &&
        (::fstatat(padre.carpeta->get(), nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
         !S_ISDIR(st.st_mode));
    if (!yaNoEs) recorrido.errores.push_back({ruta, FalloRecorrido::Abrir, Errno(error)});
    return false;
  }
  if (!Tomar(fd, nivel, ruta)) {
    recorrido.errores.push_back({ruta, FalloRecorrido::Comprobar, UltimoError()});
    return false;
  }
  return true;
}

std::error_code Listar(Nivel& nivel) {
  // The listing takes a descriptor of its own, so that the folder's stays for its pages.
  const int copia = ::fcntl(nivel.carpeta->get(), F_DUPFD_CLOEXEC, 0);
  DIR* const listado = copia < 0 ? nullptr : ::fdopendir(copia);
  if (!listado) {
    const std::error_code error = UltimoError();
    if (copia >= 0) ::close(copia);
    return error;
  }
  std::error_code error;
  for (;;) {
    errno = 0;
    const dirent* const entrada = ::readdir(listado);
    if (!entrada) {
      if (errno != 0) error = UltimoError();
      break;
    }
    Anotar(nivel.carpeta->get(), *entrada, nivel.entradas);
  }
  ::closedir(listado);
  // By their bytes, as the C locale sorts them.
  std::sort(nivel.entradas.begin(), nivel.entradas.end(),
            [](const Entrada& a, const Entrada& b) { return a.nombre < b.nombre; });
  return error;
}

}  // namespace recorrido

bool EsCarpeta(const std::string& ruta) {
  struct stat st;
  return !ruta.empty() && ::stat(ruta.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace tildora
