// Form1's controls as the window is meant to look, for the tests of both backends: each in the
// order of the window's table, placed in twips within its container, with its caption and font.
#pragma once

namespace tildora::prueba {

enum class TipoControl { Marco, Etiqueta, Boton, Cuadro, Lista };

struct ControlForm1 {
  const char* nombre;
  const char* contenedor;  // "Form1" or a frame
  TipoControl tipo;
  const char* texto;  // UTF-8; the lists' are tested apart
  int x, y, ancho, alto;
  const char* fuente;  // as the window names it
  double puntos;
  bool subrayada;
};

inline constexpr const char* kSansSerif = "MS Sans Serif";
inline constexpr const char* kComic = "Comic Sans MS";

inline constexpr ControlForm1 kForm1[] = {
    {"Ficheros", "Form1", TipoControl::Marco, "Fichero", 120, 240, 1695, 1695, kSansSerif, 8,
     false},
    {"Texto(0)", "Ficheros", TipoControl::Etiqueta, "Origen:", 120, 240, 975, 255, kSansSerif, 8,
     false},
    {"Examinar(0)", "Ficheros", TipoControl::Boton, "Examinar", 720, 240, 855, 255, kSansSerif, 8,
     false},
    {"Cuadro(0)", "Ficheros", TipoControl::Cuadro, "", 120, 600, 1455, 285, kSansSerif, 8, false},
    {"GUARDAR", "Ficheros", TipoControl::Boton, "GUARDAR", 120, 1080, 1455, 435, kComic, 12, false},
    {"Botones", "Form1", TipoControl::Marco, "", 120, 1920, 1695, 1335, kSansSerif, 8, false},
    {"Boton(0)", "Botones", TipoControl::Boton, "Ayuda", 240, 240, 1215, 375, kSansSerif, 8, false},
    {"Boton(1)", "Botones", TipoControl::Boton, "Salir", 240, 720, 1215, 375, kSansSerif, 8, false},
    {"Criterio", "Form1", TipoControl::Marco, "Criterio", 1920, 240, 4095, 3015, kSansSerif, 8,
     false},
    {"Texto(2)", "Criterio", TipoControl::Etiqueta, "Caracteres que se cambiarán:", 120, 240, 2535,
     255, kSansSerif, 8, false},
    {"Lista(0)", "Criterio", TipoControl::Lista, nullptr, 120, 600, 1095, 2295, kSansSerif, 8,
     false},
    {"Lista(1)", "Criterio", TipoControl::Lista, nullptr, 1440, 600, 1095, 2295, kSansSerif, 8,
     false},
    {"Lista(2)", "Criterio", TipoControl::Lista, nullptr, 2760, 600, 1095, 2295, kSansSerif, 8,
     false},
    {"Texto(3)", "Form1", TipoControl::Etiqueta, "Quelmar", 120, 3240, 1695, 255, kSansSerif, 8,
     false},
    {"Texto(4)", "Form1", TipoControl::Etiqueta, "https://tildora.example/", 3120, 3240, 2895, 255,
     kComic, 9.75, true},
};

// What the three criteria lists hold, with the window's CR LF.
inline constexpr const char* kListasForm1[] = {
    "á --> &aacute;\r\né --> &eacute;\r\ní --> &iacute;\r\nó --> &oacute;\r\nú --> &uacute;\r\n"
    "\r\nÁ --> &Aacute;\r\nÉ --> &Eacute;\r\nÍ --> &Iacute;\r\nÓ --> &Oacute;\r\n"
    "Ú --> &Uacute;\r\n",
    "à --> &agrave;\r\nè --> &egrave;\r\nì --> &igrave;\r\nò --> &ograve;\r\nù --> &ugrave;\r\n"
    "\r\nÀ --> &Agrave;\r\nÈ --> &Egrave;\r\nÌ --> &Igrave;\r\nÒ --> &Ograve;\r\n"
    "Ù --> &Ugrave;\r\n",
    "ç --> &ccedil;\r\nÇ --> &Ccedil;\r\n\r\nñ --> &ntilde;\r\nÑ --> &Ntilde;\r\n",
};

}  // namespace tildora::prueba
