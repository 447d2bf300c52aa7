// The page as a conversion meets it, one implementation per platform: read, bound when it opens,
// and replaced. Paths are UTF-8 on Windows (the file API gets them as UTF-16) and bytes as typed
// on POSIX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "Destino.h"
#include "Manejador.h"
#include "Resultado.h"

namespace tildora {

class Temporal;

// A regular file open for reading.
class FicheroLectura {
 public:
  FicheroLectura() = default;
  explicit FicheroLectura(Manejador abierto) : manejador_(std::move(abierto)) {}

  // Opens a regular file. Anything else is refused: a folder with EISDIR, a FIFO or a device
  // with ENODEV; the system's own error otherwise.
  std::error_code Abrir(const std::string& ruta);
  // Bytes read into datos, 0 at the end, -1 on a read error (UltimoError() says which).
  std::ptrdiff_t Leer(char* datos, std::size_t n);
  // The same from the given offset, without moving the file's position; several threads may
  // read at once.
  std::ptrdiff_t LeerEn(char* datos, std::size_t n, std::int64_t posicion) const;
  // Size in bytes, -1 if unknown.
  std::int64_t Tamano() const;
  bool Rebobinar();
  const Manejador& manejador() const { return manejador_; }
  void Cerrar() { manejador_.Cerrar(); }

 private:
  Manejador manejador_;
};

// What identifies a file and its content as the system sees it.
struct Huella {
  std::uint64_t dispositivo = 0, identificador = 0;
  std::int64_t tamano = -1, modificado = 0, cambiado = 0;  // times in the system's units
  bool operator==(const Huella& o) const {
    return dispositivo == o.dispositivo && identificador == o.identificador && tamano == o.tamano &&
           modificado == o.modificado && cambiado == o.cambiado;
  }
  bool operator!=(const Huella& o) const { return !(*this == o); }
};

// The page of a conversion in place, bound when it opens: a symbolic link is resolved once, the
// file's folder is opened once, and what the file was is kept, so that the new content goes to
// the file that was read or nowhere.
class Origen {
 public:
  // The system's error, or one of FicheroLectura::Abrir's, when it cannot be opened.
  std::error_code Abrir(const std::string& ruta);
#ifndef _WIN32
  // The page `nombre` in an open folder, which it keeps; a link there is refused (ELOOP).
  std::error_code Abrir(Manejador carpeta, const std::string& nombre);
#endif

  FicheroLectura& Fichero() {
    return fichero_;
  }
  std::int64_t Tamano() const {
    return huella_.tamano;
  }
  // True while the file is as it was opened (size, modification and change time) and its name
  // in the folder still leads to it.
  bool SinCambios() const;

  // Puts the complete, flushed scratch file in the page's place, so that the page's path always
  // holds the whole old or the whole new content, and decides the scratch file (kept when it
  // took the page's name itself, else discarded). A read-only, append-only or immutable page,
  // or one in an append-only or immutable folder, is refused. The new file takes the page's
  // permissions, owner and group (as root), access lists and extended attributes first. On
  // failure nothing of ours is left beside the page: a Fallo of TipoFallo::Reemplazo, or
  // TipoFallo::Cambiado when the page changed meanwhile.
  std::optional<Fallo> Reemplazar(Temporal& temporal);

 private:
  FicheroLectura fichero_;
  Huella huella_;
#ifdef _WIN32
  std::wstring rutaFinal_;  // the file's path, its links resolved, in the long form
#else
  Manejador carpeta_;   // the folder that holds the file
  std::string nombre_;  // the file's name in it
#endif
};

// Writes all n bytes, or returns false with the system's error left for UltimoError().
bool EscribirTodo(Manejador::Nativo destino, const char* datos, std::size_t n);

// Writes to a system handle it does not own, counting the bytes and keeping the error of a
// failed write.
class Escritura final : public Destino {
 public:
  explicit Escritura(Manejador::Nativo destino) : destino_(destino) {}
  bool Escribir(const char* datos, std::size_t n) override {
    if (!EscribirTodo(destino_, datos, n)) {
      error_ = UltimoError();
      return false;
    }
    escritos_ += static_cast<std::int64_t>(n);
    return true;
  }
  std::int64_t Escritos() const { return escritos_; }
  const std::error_code& error() const { return error_; }

 private:
  Manejador::Nativo destino_;
  std::int64_t escritos_ = 0;
  std::error_code error_;
};

// Standard output, binary and unbuffered beyond the caller's blocks.
Manejador::Nativo SalidaEstandar();

// True when both are open on one file: the same device and inode, or volume and file index.
bool SonElMismo(Manejador::Nativo a, Manejador::Nativo b);

}  // namespace tildora
