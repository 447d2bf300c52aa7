#include "AparienciaWin32.h"

#include <cmath>

#include "TextoWin32.h"

namespace tildora::win32 {

namespace {

constexpr capa::Fuente kFuenteDialogo{"MS Sans Serif", 8};

}  // namespace

Pantalla::Pantalla() {
  const HDC pantalla = ::GetDC(nullptr);
  pppX = ::GetDeviceCaps(pantalla, LOGPIXELSX);
  pppY = ::GetDeviceCaps(pantalla, LOGPIXELSY);
  ::ReleaseDC(nullptr, pantalla);
}

HFONT Pantalla::CrearFuente(const capa::Fuente& pedida) const {
  const bool dialogo = pedida.nombre.empty();
  const capa::Fuente& fuente = dialogo ? kFuenteDialogo : pedida;
  const std::wstring cara = Utf16(fuente.nombre);
  const int alto = -static_cast<int>(std::lround(fuente.puntos * pppY / 72.0));
  const auto crear = [&](int ancho) {
    return ::CreateFontW(alto, ancho, 0, 0, FW_NORMAL, FALSE, fuente.subrayada, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, cara.c_str());
  };
  HFONT creada = crear(0);
  if (!dialogo) return creada;
  // Where the system lacks MS Sans Serif (Wine puts Liberation Sans in its place), the stand-in
  // runs wider: narrowed to its widths, texts fit the tables as they do on Windows.
  const HDC dc = ::CreateCompatibleDC(nullptr);
  const HGDIOBJ anterior = ::SelectObject(dc, creada);
  wchar_t elegida[LF_FACESIZE] = {};
  ::GetTextFaceW(dc, LF_FACESIZE, elegida);
  TEXTMETRICW medidas{};
  ::GetTextMetricsW(dc, &medidas);
  ::SelectObject(dc, anterior);
  ::DeleteDC(dc);
  if (::lstrcmpiW(elegida, cara.c_str()) == 0) return creada;
  ::DeleteObject(creada);
  return crear(static_cast<int>(std::lround(medidas.tmAveCharWidth * 0.88)));
}

COLORREF ColorWin32(capa::Color color) {
  if (color & capa::kColorSistema) return ::GetSysColor(static_cast<int>(color & 0xFF));
  return static_cast<COLORREF>(color);
}

}  // namespace tildora::win32
