// What a conversion came to: what it did, or what failed, where, and the system's own error. The
// words a user reads are the window's and the tool's to choose.
#pragma once

#include <cassert>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace tildora {

enum class TipoFallo {
  RutaVacia,        // no path was given
  Origen,           // the page cannot be opened: missing, a folder, not a regular file, no access
  SinCasa,          // no home folder to hold drive C:
  CarpetaInsegura,  // a folder of the scratch file, or one above it, is not the user's alone
  Destino,          // the scratch file or its folders cannot be made
  Turno,            // another conversion held the turn longer than the wait allowed
  Lectura,          // reading the page failed midway
  Escritura,        // writing the converted text failed midway: a full disk, a closed output
  Nivel,            // more than 32767 unmatched "<" or ">"
  Memoria,          // no memory for the buffers
  Reemplazo,        // the page cannot be replaced: read-only, protected, or the rename failed
  Cambiado,         // the page changed while it converted; it stays as the other writer left it
  NoEsTexto,        // the file holds a NUL byte (outside UTF-16): it is not a text page
  Ilegible,         // the page declares an encoding that cannot be read (a replacement label)
  SalidaEsOrigen,   // standard output is the page itself, which would then grow without end
};

struct Fallo {
  TipoFallo tipo;
  // What failed: the page's path as given, or the scratch file or the folder at fault.
  std::string ruta;
  // The system's error where it gave one (errno on POSIX, GetLastError() on Windows, in
  // system_category), or the engine's own refusal (generic_category); empty when neither.
  std::error_code sistema;
  // Ilegible: the encoding the page declares, as it writes it.
  std::string etiqueta = {};
};

// What a conversion that went through did.
struct Conversion {
  // The converted text is not the page's: Guardar replaced the page, Comprobar says it would.
  bool cambia = false;
};

class Resultado {
 public:
  Resultado(Conversion hecha) : valor_(hecha) {}
  Resultado(Fallo fallo) : valor_(std::move(fallo)) {}

  // True when it went through; only then may what it did be looked at, and only otherwise the
  // failure.
  explicit operator bool() const { return std::holds_alternative<Conversion>(valor_); }
  const Conversion& operator*() const { return *operator->(); }
  const Conversion* operator->() const {
    assert(*this);
    return std::get_if<Conversion>(&valor_);
  }
  const Fallo& fallo() const {
    assert(!*this);
    return *std::get_if<Fallo>(&valor_);
  }

 private:
  std::variant<Conversion, Fallo> valor_;
};

}  // namespace tildora
