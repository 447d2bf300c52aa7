// How the layer's twips, colours and fonts come out on this screen.
#pragma once

#include <windows.h>

#include "Definiciones.h"

namespace tildora::win32 {

// The screen's dots per inch, read once: the program is DPI-aware.
struct Pantalla {
  Pantalla();
  int PixelesX(capa::Twips twips) const { return ::MulDiv(twips, pppX, capa::kTwipsPorPulgada); }
  int PixelesY(capa::Twips twips) const { return ::MulDiv(twips, pppY, capa::kTwipsPorPulgada); }
  // A face and size in points at this screen's resolution; without a face, the dialog font.
  HFONT CrearFuente(const capa::Fuente& fuente) const;

  int pppX, pppY;
};

// 0x8000000n is system colour n; anything else is already 0x00BBGGRR.
COLORREF ColorWin32(capa::Color color);

}  // namespace tildora::win32
