// File operations the conversion needs, one implementation per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Destino.h"

namespace tildora {

// Paths are UTF-8 on Windows (the file API gets them as UTF-16) and bytes as typed on POSIX.

class Origen;
class FicheroEscritura;
enum class Reemplazo {
  Hecho,
  Fallido,   // nothing changed
  Cambiado,  // the source changed while it converted, and was left as the other writer left it
};

class FicheroLectura {
 public:
  FicheroLectura() = default;
  FicheroLectura(const FicheroLectura&) = delete;
  FicheroLectura& operator=(const FicheroLectura&) = delete;
  ~FicheroLectura() { Cerrar(); }

  // Opens a regular file; anything else (missing, directory, FIFO, no access) fails.
  bool Abrir(const std::string& ruta);
  // Bytes read into datos, 0 at the end, -1 on a read error.
  std::ptrdiff_t Leer(char* datos, std::size_t n);
  // The same from the given offset, without moving the file's position; several threads may
  // read at once.
  std::ptrdiff_t LeerEn(char* datos, std::size_t n, std::int64_t posicion) const;
  // Size in bytes, -1 if unknown.
  std::int64_t Tamano() const;
  bool Rebobinar();
  void Cerrar();
  // True when standard output is this very file (by device and inode, or volume and index):
  // written there, the conversion would read its own output.
  bool EsLaSalidaEstandar() const;

 private:
  friend class Origen;
  friend Reemplazo ReemplazarOrigen(Origen&, FicheroEscritura&);
  std::intptr_t manejador_ = -1;
};

// What identifies a file and its content as the system sees it.
struct Huella {
  std::uint64_t dispositivo = 0, identificador = 0;
  std::int64_t tamano = -1, modificado = 0, cambiado = 0;  // times in nanoseconds
  bool operator==(const Huella& o) const {
    return dispositivo == o.dispositivo && identificador == o.identificador && tamano == o.tamano &&
           modificado == o.modificado && cambiado == o.cambiado;
  }
  bool operator!=(const Huella& o) const { return !(*this == o); }
};

// The source of a conversion in place, bound when it is opened: a symbolic link is resolved
// once, the file's folder is opened once, and what the file was is kept, so that the new content
// goes to the file that was read or nowhere.
class Origen {
 public:
  Origen() = default;
  Origen(const Origen&) = delete;
  Origen& operator=(const Origen&) = delete;
  ~Origen();

  bool Abrir(const std::string& ruta);
  FicheroLectura& Fichero() { return fichero_; }
  std::int64_t Tamano() const { return huella_.tamano; }
  // True while the file is as it was opened (size, modification and change time) and its name
  // in the folder still leads to it.
  bool SinCambios() const;

 private:
  friend Reemplazo ReemplazarOrigen(Origen&, FicheroEscritura&);
  FicheroLectura fichero_;
  std::intptr_t carpeta_ = -1;  // POSIX: the folder; Windows: unused
  std::string nombre_;          // POSIX: the name in the folder; Windows: the whole final path
  Huella huella_;
};

class FicheroEscritura final : public Destino {
 public:
  FicheroEscritura() = default;
  FicheroEscritura(const FicheroEscritura&) = delete;
  FicheroEscritura& operator=(const FicheroEscritura&) = delete;
  ~FicheroEscritura() { Cerrar(); }

  // Writes to standard output (binary, unbuffered beyond the caller's blocks).
  void UsarSalidaEstandar();
  bool Escribir(const char* datos, std::size_t n) override;
  // Bytes written so far.
  std::int64_t Escritos() const { return escritos_; }
  // Flushes what was written to the disk itself.
  bool Sincronizar();
  bool Cerrar();

 private:
  friend class CarpetasTrabajo;
  friend Reemplazo ReemplazarOrigen(Origen&, FicheroEscritura&);
  std::intptr_t manejador_ = -1;
  bool propio_ = false;  // closed by us (not standard output)
  std::int64_t escritos_ = 0;
  std::intptr_t carpeta_ = -1;  // POSIX: its folder, held by the CarpetasTrabajo that made it
  std::string nombre_;          // POSIX: the name in that folder; Windows: the whole path
};

// Puts the complete, synchronised scratch file in the source's place so that the source's path
// always holds the whole old or the whole new content. A read-only, append-only or immutable
// source, or one in an append-only or immutable folder, is refused. The new file takes the
// source's permissions, owner and group (as root), access lists and extended attributes first.
// On failure nothing of ours is left beside the source; the scratch file stays for the caller to
// delete. The scratch file may be closed by this call.
Reemplazo ReemplazarOrigen(Origen& origen, FicheroEscritura& temporal);

// The folders of the scratch file (drive "C:", DirSistema, DirTemporal) for one conversion, and
// its turn: there is one scratch file for every conversion of the user.
class CarpetasTrabajo {
 public:
  CarpetasTrabajo() = default;
  CarpetasTrabajo(const CarpetasTrabajo&) = delete;
  CarpetasTrabajo& operator=(const CarpetasTrabajo&) = delete;
  // Removes DirTemporal and DirSistema when this made them and they are empty.
  ~CarpetasTrabajo();

  // Finds drive C:'s folder, checks that it and the folders above are safe and makes what is
  // missing. Returns the message of a failure.
  std::optional<std::string> Preparar();
  // Waits for other conversions to end: as long as they run, or up to the given seconds.
  bool TomarTurno(std::optional<int> segundos);
  void DejarTurno();
  // Makes (or checks) DirSistema and DirTemporal and a new scratch file, removing a stale one.
  // Returns the message of a failure.
  std::optional<std::string> CrearTemporal(FicheroEscritura& temporal);
  // Removes the scratch file, closing it first.
  void BorrarTemporal(FicheroEscritura& temporal);

 private:
  std::intptr_t unidad_ = -1, sistema_ = -1, temporal_ = -1;  // POSIX: the open folders
  std::intptr_t turno_ = -1;  // POSIX: the lock file; Windows: the mutex
#ifdef _WIN32
  bool conTurno_ = false;  // this one holds the mutex
#endif
  std::string rutaUnidad_;  // drive C:'s folder, for the messages
  bool creadoSistema_ = false, creadoTemporal_ = false;
};

}  // namespace tildora
