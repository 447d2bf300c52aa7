// The settings of a form and of its controls, as the windows write them down: plain data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

inline constexpr int kSinIndice = -1;  // a control that is not part of an array

// The pictures the program carries, beside its icon.
enum class Recurso { Ninguno, Titulo };

// One row of a form's control table. The table's order is the tab order: push buttons and
// text boxes are tab stops; frames, labels and images take no focus.
struct Control {
  std::string_view contenedor;  // empty: the form; otherwise the name of a frame
  Clase clase;
  std::string_view nombre;
  int indice;
  std::string texto;  // caption or text, UTF-8; "\r\n" ends the lines of a multi-line box
  Twips izquierda, arriba, ancho, alto;
  Fuente fuente = {};
  Color frente = kColorPorDefecto;
  Color fondo = kColorPorDefecto;
  unsigned opciones = 0;
  Recurso imagen = Recurso::Ninguno;  // an image's picture
};

enum class Posicion { Gestor, CentroPantalla };  // first placed by the window manager, or centred

// A form: the program icon, a fixed single-line border, no minimize or maximize box.
struct DefinicionFormulario {
  std::string_view nombre;
  std::string_view titulo;
  Twips ancho, alto;  // client area
  Posicion posicion;
  bool barraTareas;        // has a taskbar entry
  bool vistaPreviaTeclas;  // the key-press event sees every key before the controls
  bool aceptaFicheros;     // a file dropped on the form raises the drop event
  std::vector<Control> controles;
};

}  // namespace tildora::capa
