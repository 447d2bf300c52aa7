// Where a conversion in place writes before it replaces the page: drive "C:", the turn that
// keeps conversions apart (they share one scratch file), and the scratch file itself. One
// implementation per platform.
#pragma once

#include <cassert>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "Destino.h"
#include "Ficheros.h"
#include "Manejador.h"
#include "Resultado.h"

namespace tildora {

// Drive "C:" of this user, and the lock of the turns.
class Unidad {
 public:
  // Finds drive C:'s folder, checks that it and the folders above are safe and makes what is
  // missing of it.
  std::optional<Fallo> Preparar();

#ifdef _WIN32
  const Manejador& mutex() const {
    return mutex_;
  }
#else
  const Manejador& carpeta() const {
    return carpeta_;
  }
  const Manejador& cerrojo() const {
    return cerrojo_;
  }
  const std::string& ruta() const {
    return ruta_;
  }
#endif

 private:
#ifdef _WIN32
  Manejador mutex_;  // one per session: a killed holder releases it, and it is nothing on disk
#else
  Manejador carpeta_;  // drive C:'s folder
  Manejador cerrojo_;  // a file in it that no clean-up removes, locked while a turn is held
  std::string ruta_;   // drive C:'s folder, for the failures
#endif
};

class Temporal;

// The turn of a conversion: while it lives it holds the scratch file's folders for itself. It
// removes those it made, once they are empty, and then lets the turn go.
class Turno {
 public:
  explicit Turno(const Unidad& unidad) : unidad_(unidad) {}
  Turno(const Turno&) = delete;
  Turno& operator=(const Turno&) = delete;
  ~Turno();

  // Waits for the conversions before this one: as long as they run, or up to `espera`.
  std::optional<Fallo> Tomar(std::optional<std::chrono::milliseconds> espera);
  // Makes DirSistema and DirTemporal (private) where they are missing, or checks them, and a new
  // scratch file in them, a stale one removed.
  std::optional<Fallo> CrearTemporal(Temporal& temporal);

 private:
  const Unidad& unidad_;
  bool tomado_ = false;
#ifndef _WIN32
  Manejador sistema_, temporal_;  // DirSistema and DirTemporal, open
#endif
  bool creadoSistema_ = false, creadoTemporal_ = false;
};

// The scratch file of a conversion in place. Once a Turno has made it, one of Conservar and
// Descartar says what becomes of it before it goes.
class Temporal final : public Destino {
 public:
  Temporal() = default;
  Temporal(const Temporal&) = delete;
  Temporal& operator=(const Temporal&) = delete;
  // A scratch file left undecided is a fault of the caller: a debug build stops on it, others
  // remove it.
  ~Temporal() {
    assert(!pendiente_ && "a scratch file neither kept nor discarded");
    Descartar();
  }

  // Takes the file a Turno made.
#ifdef _WIN32
  void Tomar(Manejador fichero, std::string ruta);
#else
  // `carpeta` stays the Turno's.
  void Tomar(Manejador fichero, const Manejador& carpeta, std::string nombre, std::string ruta);
#endif

  bool Escribir(const char* datos, std::size_t n) override {
    return escritura_.Escribir(datos, n);
  }
  std::int64_t Escritos() const {
    return escritura_.Escritos();
  }
  // The error of the write that failed.
  const std::error_code& error() const {
    return escritura_.error();
  }
  // Flushes what was written to the disk itself.
  std::error_code Sincronizar();
  const Manejador& manejador() const {
    return fichero_;
  }
  const std::string& ruta() const {
    return ruta_;
  }
  // Closes it, keeping its name for what comes next.
  std::error_code Cerrar() {
    return fichero_.Cerrar();
  }

  // Renames it over the page's name, in one step, and keeps it there.
#ifdef _WIN32
  std::error_code PonerEnLugarDe(const std::wstring& destino);
#else
  std::error_code PonerEnLugarDe(const Manejador& carpeta, const std::string& nombre);
#endif
  // Its name is now another file's: there is nothing to remove.
  void Conservar() {
    pendiente_ = false;
  }
  // Removes it, closing it first.
  void Descartar();

 private:
  Manejador fichero_;
  Escritura escritura_{Manejador::kNinguno};
#ifndef _WIN32
  Manejador::Nativo carpeta_ = Manejador::kNinguno;  // DirTemporal, held by the Turno
  std::string nombre_;
#endif
  std::string ruta_;        // the whole path, for the failures
  bool pendiente_ = false;  // made, and neither kept nor discarded
};

}  // namespace tildora
