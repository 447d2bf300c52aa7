// The help window on Wine: its labels and picture, once only, Esc and its close box.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BancoWin32.h"

namespace tildora::prueba {
namespace {

// The table of Ayuda, in twips.
struct Fila {
  const wchar_t* clase;
  const wchar_t* texto;
  int x, y, ancho, alto;
  const wchar_t* cara;
  double puntos;
  COLORREF color;
};
// RGB leaves the top byte at zero, so no colour it makes can equal this mark.
const COLORREF kNormal = CLR_INVALID;  // the system's text colour
// Rows are compared with the child windows by position, so their order is that of the controls in
// the window. The last row, with no typeface, is the picture and skips the font and colour checks.
const Fila kAyuda[] = {
    {L"Static", L"Versión 1.0", 240, 240, 1335, 255, L"MS Sans Serif", 12, RGB(0x40, 0x40, 0x40)},
    {L"Static", L"(Julio 2001)", 240, 720, 975, 255, L"MS Sans Serif", 8, kNormal},
    {L"Static", L"Freeware", 240, 1200, 975, 255, L"MS Sans Serif", 8, RGB(0xC0, 0x40, 0x00)},
    {L"Static", L"Programado en C++ por Quelmar.", 120, 1560, 1695, 495, L"MS Sans Serif", 8,
     kNormal},
    {L"Static", L"Bugs, críticas, comentarios, etc a: ", 120, 2280, 1695, 375, L"MS Sans Serif", 8,
     kNormal},
    {L"Static", L"quelmar@tildora.example", 120, 2880, 1695, 255, L"MS Sans Serif", 8,
     RGB(0, 0, 0xFF)},
    {L"Static", L"Gracias por utilizar este programa.", 120, 3360, 1695, 495, L"MS Sans Serif", 8,
     kNormal},
    {L"Static", L"¿Qué es, qué hace, y para qué sirve Tildora?", 360, 4320, 6975, 375, L"Arial",
     14.25, kNormal},
    {L"Static",
     L"   Su función es muy simple: hacer que los caracteres especiales de una página web sean "
     L"visibles en cualquier país y navegador. Lo que hace es transformar las vocales con acento, "
     L"eñes y ces con cedilla (ç) a su equivalente ISO Latin-1: la á pasa a &aacute; , la È a "
     L"&Egrave; , la ñ a &ntilde; , etc.",
     240, 4800, 6975, 1215, L"MS Sans Serif", 9.75, kNormal},
    {L"Static", L"", 2160, 120, 5310, 3990, nullptr, 0, kNormal},
};

class AyudaWin32 : public VentanasWin32 {
 protected:
  // Brings the main form forward and clicks its button with real mouse input, then pumps until the
  // help window is in front. A failed assertion here leaves only this function; the calling test
  // goes on.
  void Abrir() {
    ::SetForegroundWindow(Form1());
    Clic(Controles(Form1())[6]);  // Boton(0), "Ayuda"
    ASSERT_TRUE(banco->Esperar([] { return Ayuda() && ::GetForegroundWindow() == Ayuda(); }));
  }
  int Abiertas() {
    int n = 0;
    // Each search resumes after the last window found, so several with the same title would all be
    // counted; hidden ones are passed over.
    for (HWND v = ::FindWindowW(L"TildoraFormulario", L"Sobre Tildora"); v;
         v = ::FindWindowExW(nullptr, v, L"TildoraFormulario", L"Sobre Tildora")) {
      n += ::IsWindowVisible(v) ? 1 : 0;
    }
    return n;
  }
};

TEST_F(AyudaWin32, Ventana) {
  Abrir();
  const HWND ayuda = Ayuda();
  RECT cliente, ventana, trabajo;
  ::GetClientRect(ayuda, &cliente);
  EXPECT_EQ(cliente.right, Pixeles(7560));  // 504 at 96 DPI
  // 413 at 96 DPI, where a pixel is 15 twips.
  EXPECT_EQ(cliente.bottom, Pixeles(6195));
  const LONG estilo = ::GetWindowLongW(ayuda, GWL_STYLE);
  // WS_CAPTION is made of two bits, so the whole mask is compared: a plain border alone would give
  // a nonzero result.
  EXPECT_EQ(estilo & WS_CAPTION, WS_CAPTION);
  EXPECT_FALSE(estilo & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  // Not in the taskbar: owned by the program's hidden window.
  EXPECT_FALSE(::GetWindowLongW(ayuda, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  const HWND dueno = ::GetWindow(ayuda, GW_OWNER);
  ASSERT_TRUE(dueno);
  EXPECT_FALSE(::IsWindowVisible(dueno));
  EXPECT_TRUE(::SendMessageW(ayuda, WM_GETICON, ICON_BIG, 0));
  // Centred on the screen.
  ::GetWindowRect(ayuda, &ventana);
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &trabajo, 0);
  // The sum of two edges is twice the centre, which avoids halves. A window 505 wide in an area
  // 1024 wide may run from 259 to 764: 1023 against 1024, within the 1 allowed.
  EXPECT_LE(std::abs((ventana.left + ventana.right) - (trabajo.left + trabajo.right)), 1);
  EXPECT_LE(std::abs((ventana.top + ventana.bottom) - (trabajo.top + trabajo.bottom)), 1);
}

TEST_F(AyudaWin32, EtiquetasEImagen) {
  Abrir();
  const std::vector<HWND> controles = Controles(Ayuda());
  // Must hold before the loop, which indexes the table by control, and before the fixed positions
  // 8 and 9 used after it.
  ASSERT_EQ(controles.size(), std::size(kAyuda));
  for (std::size_t i = 0; i < controles.size(); ++i) {
    const Fila& fila = kAyuda[i];
    const HWND control = controles[i];
    SCOPED_TRACE(i);
    // Windows ignores case in class names, so the comparison does too.
    EXPECT_EQ(_wcsicmp(Clase(control).c_str(), fila.clase), 0);
    EXPECT_EQ(Texto(control), fila.texto);
    EXPECT_FALSE(::GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP);
    const RECT r = Rectangulo(control);
    EXPECT_EQ(r.left, Pixeles(fila.x));
    EXPECT_EQ(r.top, Pixeles(fila.y));
    EXPECT_EQ(r.right - r.left, Pixeles(fila.ancho));
    EXPECT_EQ(r.bottom - r.top, Pixeles(fila.alto));
    if (!fila.cara) continue;
    const LOGFONTW fuente = Fuente(control);
    EXPECT_STREQ(fuente.lfFaceName, fila.cara);
    // A negative height measures the characters without the internal leading. The points are
    // scaled by 100 to keep their fractions: 9.75 at 96 DPI is 975 * 96 / 7200 = 13, so -13.
    EXPECT_EQ(fuente.lfHeight, -::MulDiv(static_cast<int>(fila.puntos * 100), PorPulgada(), 7200));
    EXPECT_EQ(PincelFondo(control), ::GetStockObject(NULL_BRUSH));  // transparent
    EXPECT_EQ(ColorTexto(control),
              fila.color == kNormal ? ::GetSysColor(COLOR_BTNTEXT) : fila.color);
  }
  // The description shows "&" as written.
  EXPECT_TRUE(::GetWindowLongW(controles[8], GWL_STYLE) & SS_NOPREFIX);
  // The picture at its own size inside a two-pixel border: at 96 DPI, just room for it.
  const HWND imagen = controles[9];
  // The kind of a static control is a number in the low bits, not a set of flags, so it is masked
  // out and compared whole.
  EXPECT_EQ(::GetWindowLongW(imagen, GWL_STYLE) & SS_TYPEMASK, SS_BITMAP);
  EXPECT_TRUE(::GetWindowLongW(imagen, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  RECT dentro;
  ::GetClientRect(imagen, &dentro);
  // Two pixels of border on each side: at 96 DPI 5310 twips are 354 pixels, leaving 350, and 3990
  // are 266, leaving 262, the size of the bitmap checked below.
  EXPECT_EQ(dentro.right, Pixeles(5310) - 4);
  EXPECT_EQ(dentro.bottom, Pixeles(3990) - 4);
  BITMAP mapa{};
  ASSERT_TRUE(
      ::GetObjectW(reinterpret_cast<HBITMAP>(::SendMessageW(imagen, STM_GETIMAGE, IMAGE_BITMAP, 0)),
                   sizeof mapa, &mapa));
  EXPECT_EQ(mapa.bmWidth, 350);
  EXPECT_EQ(mapa.bmHeight, 262);
}

TEST_F(AyudaWin32, DosVecesUnaVentanaAlFrente) {
  Abrir();
  // Abrir puts the main form in front first, so its wait ends only when the second click has
  // brought the help window forward again.
  Abrir();
  EXPECT_EQ(Abiertas(), 1);
  EXPECT_EQ(::GetForegroundWindow(), Ayuda());
  EXPECT_TRUE(Form1());
}

TEST_F(AyudaWin32, SoloEscLaCierra) {
  Abrir();
  // None of these may close the window; Esc, below, must.
  for (WORD tecla : {WORD{VK_RETURN}, WORD{'A'}, WORD{VK_SPACE}, WORD{VK_BACK}}) {
    Tecla(tecla);
    // Gives the key time to arrive and act; checked at once, the window would still be there
    // whatever the key did.
    banco->Bombear(150);
    EXPECT_TRUE(Ayuda()) << tecla;
  }
  Tecla(VK_ESCAPE);
  EXPECT_TRUE(banco->Esperar([] { return !Ayuda(); }));
  EXPECT_TRUE(Form1());
  // Closing the help window must not end the program's message loop.
  EXPECT_FALSE(banco->Terminado());
  // Loaded again, centred again.
  Abrir();
  EXPECT_EQ(Abiertas(), 1);
}

TEST_F(AyudaWin32, CajaDeCierreCierraSoloAyuda) {
  Abrir();
  ::PostMessageW(Ayuda(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(banco->Esperar([] { return !Ayuda(); }));
  // Pumps on after the window has gone, so that a quit message arriving late would still be
  // noticed.
  banco->Bombear(200);
  EXPECT_TRUE(Form1());
  EXPECT_FALSE(banco->Terminado());
}

}  // namespace
}  // namespace tildora::prueba
