// File operations the conversion needs, one implementation per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Destino.h"

namespace tildora {

// Paths are bytes, used exactly as given (Windows-1252 on Windows, as typed on POSIX).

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

 private:
  std::intptr_t manejador_ = -1;
};

class FicheroEscritura final : public Destino {
 public:
  FicheroEscritura() = default;
  FicheroEscritura(const FicheroEscritura&) = delete;
  FicheroEscritura& operator=(const FicheroEscritura&) = delete;
  ~FicheroEscritura() { Cerrar(); }

  // Creates the file, or cuts an existing one to zero length.
  bool Crear(const std::string& ruta);
  // Writes to standard output instead (binary, unbuffered beyond the caller's blocks).
  void UsarSalidaEstandar();
  bool Escribir(const char* datos, std::size_t n) override;
  // Flushes what was written to the disk itself.
  bool Sincronizar();
  bool Cerrar();

 private:
  friend bool ReemplazarOrigen(const std::string&, FicheroEscritura&, const std::string&);
  std::intptr_t manejador_ = -1;
  bool propio_ = false;  // closed by us (not standard output)
};

bool BorrarFichero(const std::string& ruta);
// True only when this call made the directory.
bool CrearDirectorio(const std::string& ruta);
// Removes the directory only when it is empty.
bool BorrarDirectorio(const std::string& ruta);

// Puts the complete, synchronised scratch file in the source's place so that the source's path
// always holds the whole old or the whole new content. A read-only source is refused. Keeps the
// source's permissions; a symbolic link stays a link and its target is replaced. On failure the
// source is as it was and nothing of ours is left beside it; the scratch file stays for the
// caller to delete. The scratch file may be closed by this call.
bool ReemplazarOrigen(const std::string& origen, FicheroEscritura& temporal,
                      const std::string& rutaTemporal);

// Serialises conversions between processes: there is one scratch file for all of them.
class Cerrojo {
 public:
  Cerrojo() = default;
  Cerrojo(const Cerrojo&) = delete;
  Cerrojo& operator=(const Cerrojo&) = delete;
  ~Cerrojo() { Liberar(); }

  // Waits up to the given seconds for other conversions to end.
  bool Adquirir(int segundos);
  void Liberar();

 private:
  std::intptr_t manejador_ = -1;
};

}  // namespace tildora
