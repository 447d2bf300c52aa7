// The settings of a form and of its controls, as the windows write them down: plain data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tildora::capa {

// 1/1440 inch. Positions run from the top-left corner of the container's client area.
using Twips = int;
inline constexpr Twips kTwipsPorPulgada = 1440;

// 0x00BBGGRR; 0x8000000n is the system colour with index n.
using Color = std::uint32_t;
inline constexpr Color kColorSistema = 0x80000000;
inline constexpr Color kColorMenu = 0x80000004;
inline constexpr Color kColorPorDefecto = 0xFFFFFFFF;  // the control's own colour

// An empty face name means the default dialog font.
struct Fuente {
  std::string_view nombre;
  double puntos = 0;
  bool subrayada = false;
};

enum class Clase { Marco, Etiqueta, Cuadro, Boton, Imagen };

// Flags of a control.
enum : unsigned {
  kTransparente = 1u << 0,   // label: the container shows through
  kMultilinea = 1u << 1,     // text box: multi-line, locked, borderless, no scroll bars
  kSinMnemonicos = 1u << 2,  // label: "&" shows as written
  kCursorMano = 1u << 3,     // the hand cursor over the control
};

inline constexpr int kSinIndice = -1;   // a control that is not part of an array
inline constexpr int kFormulario = -1;  // the container of a control placed on the form itself

// The pictures the program carries, beside its icon.
enum class Recurso { Ninguno, Titulo };

// Each window names its controls with an enumeration of its own, in the order of its table, so
// the code reaches a control through a constant that the compiler checks and that no other form
// takes. The value of a constant is the control's row.
template <typename Id>
constexpr int Fila(Id id) {
  static_assert(std::is_enum_v<Id>, "a control is named by its window's enumeration");
  return static_cast<int>(id);
}

// One row of a form's control table. The table's order is the tab order: push buttons and
// text boxes are tab stops; frames, labels and images take no focus. Rows are written with the
// functions below and the named settings after them:
//   Etiqueta(kOrigen, "Texto", 0).En(kFicheros).Texto("Origen:").Lugar(120, 240, 975, 255)
struct Control {
  int id = 0;                    // the window's constant for it, its row
  int contenedor = kFormulario;  // the row of its frame
  Clase clase = Clase::Marco;
  std::string_view nombre;  // the control array, with the index below
  int indice = kSinIndice;
  std::string texto;  // caption or text, UTF-8; "\r\n" ends the lines of a multi-line box
  Twips izquierda = 0, arriba = 0, ancho = 0, alto = 0;
  Fuente fuente = {};
  Color frente = kColorPorDefecto;
  Color fondo = kColorPorDefecto;
  unsigned opciones = 0;
  Recurso imagen = Recurso::Ninguno;  // an image's picture

  template <typename Id>
  Control&& En(Id marco) && {
    contenedor = Fila(marco);
    return std::move(*this);
  }
  Control&& Texto(std::string t) && {
    texto = std::move(t);
    return std::move(*this);
  }
  Control&& Lugar(Twips x, Twips y, Twips w, Twips h) && {
    izquierda = x;
    arriba = y;
    ancho = w;
    alto = h;
    return std::move(*this);
  }
  Control&& Letra(const capa::Fuente& f) && {
    fuente = f;
    return std::move(*this);
  }
  Control&& Frente(Color c) && {
    frente = c;
    return std::move(*this);
  }
  Control&& Fondo(Color c) && {
    fondo = c;
    return std::move(*this);
  }
  Control&& Opciones(unsigned o) && {
    opciones = o;
    return std::move(*this);
  }
  Control&& Imagen(Recurso r) && {
    imagen = r;
    return std::move(*this);
  }
};

// A control alone, or one of the array `nombre` with its index.
inline Control NuevoControl(int id, Clase clase, std::string_view nombre, int indice) {
  Control control;
  control.id = id;
  control.clase = clase;
  control.nombre = nombre;
  control.indice = indice;
  return control;
}
template <typename Id>
Control Marco(Id id, std::string_view nombre) {
  return NuevoControl(Fila(id), Clase::Marco, nombre, kSinIndice);
}
template <typename Id>
Control Etiqueta(Id id, std::string_view nombre, int indice = kSinIndice) {
  return NuevoControl(Fila(id), Clase::Etiqueta, nombre, indice);
}
template <typename Id>
Control Cuadro(Id id, std::string_view nombre, int indice = kSinIndice) {
  return NuevoControl(Fila(id), Clase::Cuadro, nombre, indice);
}
template <typename Id>
Control Boton(Id id, std::string_view nombre, int indice = kSinIndice) {
  return NuevoControl(Fila(id), Clase::Boton, nombre, indice);
}
template <typename Id>
Control Imagen(Id id, std::string_view nombre) {
  return NuevoControl(Fila(id), Clase::Imagen, nombre, kSinIndice);
}

enum class Posicion { Gestor, CentroPantalla };  // first placed by the window manager, or centred

// A form: the program icon, a fixed single-line border, no minimize or maximize box.
struct DefinicionFormulario {
  std::string_view nombre;
  std::string_view titulo;
  Twips ancho = 0, alto = 0;  // client area
  Posicion posicion = Posicion::Gestor;
  bool barraTareas = false;        // has a taskbar entry
  bool vistaPreviaTeclas = false;  // the key-press event sees every key before the controls
  bool aceptaFicheros = false;     // a file dropped on the form raises the drop event
  std::vector<Control> controles;
};

}  // namespace tildora::capa
