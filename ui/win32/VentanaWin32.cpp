/*
 * Builds a form and its native controls from a definition, and turns window messages into calls on
 * the layer's events object. Controls are made in table order, so an index in controles_ is also
 * the number that the public methods take and the events report. The form's messages go to Mensaje
 * and the labels' to MensajeEtiqueta, while Preprocesar sees keys before their window does. The
 * destructor sets eventos_ to null, and from then on both window procedures leave messages to the
 * default handling. An event handler may destroy the object, so no member may be used after an
 * event unless the form is known to be still loaded.
 */
#include "VentanaWin32.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <vector>

#include "AparienciaWin32.h"
#include "PlataformaWin32.h"
#include "TextoWin32.h"

namespace tildora::win32 {

namespace {

constexpr wchar_t kClaseFormulario[] = L"TildoraFormulario";
constexpr int kPrimerId = 100;  // clear of IDOK and IDCANCEL, which mean nothing here

// Fixed single-line border, caption and close box, no minimize or maximize box.
constexpr DWORD kEstiloFormulario = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;

// Must agree with the WS_TABSTOP styles in ControlNativo: Enfocar picks the first control by this
// test, the Tab key by the style.
bool EsParadaTabulador(capa::Clase clase) {
  return clase == capa::Clase::Boton || clase == capa::Clase::Cuadro;
}

struct Nativo {
  const wchar_t* clase;
  DWORD estilo, estiloExtendido;
};

// A Cuadro takes one of two shapes: read-only and without a border when multi-line, otherwise
// editable with a sunken edge.
Nativo ControlNativo(const capa::Control& control) {
  constexpr DWORD kHijo = WS_CHILD | WS_VISIBLE;
  switch (control.clase) {
    case capa::Clase::Marco:
      return {L"BUTTON", kHijo | BS_GROUPBOX, 0};
    case capa::Clase::Etiqueta:
      // SS_NOTIFY: the label takes the mouse instead of passing it to the form.
      return {
          L"STATIC",
          kHijo | SS_LEFT | SS_NOTIFY | (control.opciones & capa::kSinMnemonicos ? SS_NOPREFIX : 0),
          0};
    case capa::Clase::Cuadro:
      if (control.opciones & capa::kMultilinea) {
        return {L"EDIT", kHijo | WS_TABSTOP | ES_MULTILINE | ES_READONLY, 0};
      }
      return {L"EDIT", kHijo | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case capa::Clase::Boton:
      return {L"BUTTON", kHijo | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case capa::Clase::Imagen:
      // At its own size in the middle of the control, inside a two-pixel border.
      return {L"STATIC", kHijo | SS_BITMAP | SS_CENTERIMAGE, WS_EX_CLIENTEDGE};
  }
  return {};
}

}  // namespace

VentanaWin32::VentanaWin32(PlataformaWin32& plataforma,
                           const capa::DefinicionFormulario& definicion, capa::Eventos& eventos)
    : plataforma_(plataforma),
      eventos_(&eventos),
      centrar_(definicion.posicion == capa::Posicion::CentroPantalla),
      vistaPrevia_(definicion.vistaPreviaTeclas) {
  // Being a local static, the class is registered once, by the first form created, and later forms
  // share it with its icons.
  static const ATOM clase = [&] {
    WNDCLASSEXW registro{};
    registro.cbSize = sizeof registro;
    registro.lpfnWndProc = &VentanaWin32::ProcedimientoForma;
    registro.hInstance = plataforma.instancia();
    registro.hIcon = plataforma.icono(true);
    registro.hIconSm = plataforma.icono(false);
    registro.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    // A system colour given as a class brush has to be its index plus one, so that index 0 is not
    // taken for no brush.
    registro.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    registro.lpszClassName = kClaseFormulario;
    return ::RegisterClassExW(&registro);
  }();
  (void)clase;

  const Pantalla& pantalla = plataforma.pantalla();
  // Without a taskbar entry the form is owned by the program's hidden window, as a tool of it.
  const DWORD extendido = definicion.barraTareas ? WS_EX_APPWINDOW : 0;
  // The definition measures the client area. AdjustWindowRectEx adds the caption and borders
  // around it, which moves left and top below zero, so the window's size is taken as differences.
  RECT marco{0, 0, pantalla.PixelesX(definicion.ancho), pantalla.PixelesY(definicion.alto)};
  ::AdjustWindowRectEx(&marco, kEstiloFormulario, FALSE, extendido);
  ::CreateWindowExW(extendido, kClaseFormulario, Utf16(definicion.titulo).c_str(),
                    kEstiloFormulario, CW_USEDEFAULT, CW_USEDEFAULT, marco.right - marco.left,
                    marco.bottom - marco.top,
                    definicion.barraTareas ? nullptr : plataforma.propietario(), nullptr,
                    plataforma.instancia(), this);
  ::SendMessageW(forma_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(plataforma.icono(true)));
  ::SendMessageW(forma_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(plataforma.icono(false)));

  // Positions inside a frame run from the frame's corner; every control is a child of the form.
  std::vector<POINT> origenes;  // of each row, in twips from the form's corner
  for (const capa::Control& control : definicion.controles) {
    // A container has to come before its contents in the table, because at() throws for a row not
    // reached yet.
    const POINT origen = control.contenedor == capa::kFormulario
                             ? POINT{0, 0}
                             : origenes.at(static_cast<std::size_t>(control.contenedor));
    CrearControl(control, origen);
    // Added for every row, frame or not, to keep the indexes equal to the table's. A frame at 120,
    // 240 holding a label at 60, 90 gives the label the corner 180, 330.
    origenes.push_back({origen.x + control.izquierda, origen.y + control.arriba});
  }
  if (definicion.aceptaFicheros) ::DragAcceptFiles(forma_, TRUE);
  plataforma_.Registrar(*this);
}

VentanaWin32::~VentanaWin32() {
  plataforma_.Olvidar(*this);
  // DestroyWindow sends messages before it returns. With this null they raise no events on a form
  // that is going away.
  eventos_ = nullptr;
  ::DestroyWindow(forma_);
  // The controls were destroyed with their parent, so none of these objects is still in use by a
  // window.
  for (const ControlWin32& control : controles_) {
    if (control.fuente) ::DeleteObject(control.fuente);
    if (control.pincel) ::DeleteObject(control.pincel);
    if (control.imagen) ::DeleteObject(control.imagen);
  }
}

void VentanaWin32::CrearControl(const capa::Control& control, POINT origen) {
  const Pantalla& pantalla = plataforma_.pantalla();
  const Nativo nativo = ControlNativo(control);
  // The index this control will have once it is added at the end. Its window id is kPrimerId plus
  // this: 100 for the first row, 102 for the third.
  const int posicion = static_cast<int>(controles_.size());
  // The twips are added before the conversion, so a nested control is rounded once and not once
  // per container.
  const int x = pantalla.PixelesX(origen.x + control.izquierda);
  const int y = pantalla.PixelesY(origen.y + control.arriba);
  const int ancho = pantalla.PixelesX(control.ancho), alto = pantalla.PixelesY(control.alto);
  ControlWin32 c{};
  c.clase = control.clase;
  c.opciones = control.opciones;
  c.frente = control.frente;
  c.fondo = control.fondo;
  c.hwnd = ::CreateWindowExW(nativo.estiloExtendido, nativo.clase, Utf16(control.texto).c_str(),
                             nativo.estilo, x, y, ancho, alto, forma_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPrimerId + posicion)),
                             plataforma_.instancia(), nullptr);
  // The place and size are set again after the bitmap, so the control keeps the table's measures
  // whatever the size of the image.
  if (control.clase == capa::Clase::Imagen) {
    c.imagen = plataforma_.Imagen(control.imagen);
    ::SendMessageW(c.hwnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(c.imagen));
    ::SetWindowPos(c.hwnd, nullptr, x, y, ancho, alto, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    c.fuente = pantalla.CrearFuente(control.fuente);
    ::SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c.fuente), FALSE);
  }
  if (control.opciones & capa::kMultilinea) {
    // A row of the criteria lists fills the line: one pixel each side, as a borderless box.
    ::SendMessageW(c.hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(1, 1));
  }
  // Without a colour of its own the control keeps a null brush, which Colorear reads as the system
  // background.
  if (control.fondo != capa::kColorPorDefecto) c.pincel = ::CreateSolidBrush(ColorWin32(c.fondo));
  // A static control's notifications do not tell press from release, so the label's own mouse
  // messages are intercepted. The form travels along as the subclass's reference data.
  if (control.clase == capa::Clase::Etiqueta) {
    ::SetWindowSubclass(c.hwnd, &VentanaWin32::ProcedimientoEtiqueta, 0,
                        reinterpret_cast<DWORD_PTR>(this));
  }
  controles_.push_back(c);
}

void VentanaWin32::Mostrar() {
  // A form already on screen only comes to the front: it keeps its place and is not centred again.
  if (::IsWindowVisible(forma_)) {
    ::SetForegroundWindow(forma_);
    ::BringWindowToTop(forma_);
    return;
  }
  if (centrar_) {
    RECT trabajo, ventana;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &trabajo, 0);
    ::GetWindowRect(forma_, &ventana);
    // Centred in the work area, which leaves out the taskbar: in one from 0 to 1920, a form 500
    // wide starts at 710.
    const int ancho = ventana.right - ventana.left, alto = ventana.bottom - ventana.top;
    ::SetWindowPos(forma_, nullptr, trabajo.left + (trabajo.right - trabajo.left - ancho) / 2,
                   trabajo.top + (trabajo.bottom - trabajo.top - alto) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::ShowWindow(forma_, SW_SHOW);
  ::SetForegroundWindow(forma_);
  Enfocar();
  ::UpdateWindow(forma_);
}

std::string VentanaWin32::Texto(int control) const {
  // A number outside the table makes at() throw, here and in the other methods that take a
  // control.
  const HWND hwnd = Control(control).hwnd;
  // The length leaves out the closing null, so one more place is reserved for it. The text is then
  // cut to the count really copied, which is 0 for an empty control.
  std::wstring texto(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
  texto.resize(static_cast<std::size_t>(
      ::GetWindowTextW(hwnd, texto.data(), static_cast<int>(texto.size()))));
  return Utf8(texto);
}

void VentanaWin32::PonerTexto(int control, std::string_view texto) {
  ::SetWindowTextW(Control(control).hwnd, Utf16(texto).c_str());
}

// The layer counts code points and EM_SETSEL counts UTF-16 units. With a letter, an emoji of two
// units and another letter, inicio 1 and longitud 1 give desde 1 and hasta 3.
void VentanaWin32::Seleccionar(int control, int inicio, int longitud) {
  const HWND hwnd = Control(control).hwnd;
  std::wstring texto(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
  texto.resize(static_cast<std::size_t>(
      ::GetWindowTextW(hwnd, texto.data(), static_cast<int>(texto.size()))));
  // A start past the end is held at the text's length, which keeps substr in range, and a longitud
  // that is too long selects up to the end.
  const int desde = PosicionAmplia(texto, inicio);
  const int hasta =
      desde +
      PosicionAmplia(std::wstring_view(texto).substr(static_cast<std::size_t>(desde)), longitud);
  ::SendMessageW(hwnd, EM_SETSEL, static_cast<WPARAM>(desde), hasta);
}

void VentanaWin32::PonerColorFrente(int control, capa::Color color) {
  ControlWin32& c = Control(control);
  // Stored before the redraw, which is immediate and asks Colorear for the new colour.
  c.frente = color;
  // A transparent label is drawn over what lies behind it, so that is drawn again first.
  RECT rectangulo;
  ::GetWindowRect(c.hwnd, &rectangulo);
  ::MapWindowPoints(nullptr, forma_, reinterpret_cast<POINT*>(&rectangulo), 2);
  ::RedrawWindow(forma_, &rectangulo, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

bool VentanaWin32::Preprocesar(MSG& mensaje) {
  // A key press may unload the form, this object with it.
  PlataformaWin32& plataforma = plataforma_;
  const HWND forma = forma_;
  if (mensaje.message == WM_KEYDOWN &&
      (mensaje.wParam == VK_ESCAPE || mensaje.wParam == VK_RETURN)) {
    // No default or cancel button: Enter presses the focused button, Esc nothing.
    const bool esc = mensaje.wParam == VK_ESCAPE;
    // Read before the event, so Enter presses the button that had the focus when the key arrived,
    // even if the handler moves it.
    const HWND foco = ::GetFocus();
    if (vistaPrevia_ && eventos_) {
      eventos_->PulsarTecla(esc ? 27 : 13);
      // From here on only the locals can be trusted to exist, and the message has lost its window,
      // so it counts as used up.
      if (!plataforma.Cargada(forma)) return true;
    }
    const int posicion = Posicion(foco);
    if (!esc && posicion >= 0 && Control(posicion).clase == capa::Clase::Boton) {
      ::SendMessageW(foco, BM_CLICK, 0, 0);
    }
    // Used up with or without a button, or IsDialogMessageW would turn these keys into IDOK and
    // IDCANCEL commands.
    return true;
  }
  // This is a preview: the character still goes on to its control afterwards. Those from 256 up,
  // such as the euro sign at 0x20AC, skip the event.
  if (mensaje.message == WM_CHAR && vistaPrevia_ && eventos_ && mensaje.wParam < 256) {
    eventos_->PulsarTecla(static_cast<int>(mensaje.wParam));
    if (!plataforma.Cargada(forma)) return true;
  }
  return ::IsDialogMessageW(forma_, &mensaje);
}

int VentanaWin32::Posicion(HWND hwnd) const {
  for (std::size_t i = 0; i < controles_.size(); ++i) {
    if (controles_[i].hwnd == hwnd) return static_cast<int>(i);
  }
  return -1;
}

void VentanaWin32::Enfocar() {
  // The remembered control counts only while it is still a child of this form. Otherwise the loop
  // takes the first tab stop in table order.
  HWND foco = foco_ && ::IsChild(forma_, foco_) ? foco_ : nullptr;
  for (std::size_t i = 0; !foco && i < controles_.size(); ++i) {
    if (EsParadaTabulador(controles_[i].clase)) foco = controles_[i].hwnd;
  }
  // With nothing to focus the form itself takes the keys.
  ::SetFocus(foco ? foco : forma_);
}

// A null result tells Mensaje to leave the colours to the default handling. The caller must not
// delete any brush returned here.
HBRUSH VentanaWin32::Colorear(HDC dc, HWND hwnd) const {
  const int posicion = Posicion(hwnd);
  if (posicion < 0) return nullptr;
  const ControlWin32& c = Control(posicion);
  if (c.clase == capa::Clase::Etiqueta) {
    ::SetTextColor(dc, c.frente == capa::kColorPorDefecto ? ::GetSysColor(COLOR_BTNTEXT)
                                                          : ColorWin32(c.frente));
    ::SetBkMode(dc, TRANSPARENT);
    // The hollow brush paints nothing, so the old text stays until the form behind is redrawn, as
    // PonerColorFrente does.
    return c.opciones & capa::kTransparente ? static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH))
                                            : ::GetSysColorBrush(COLOR_BTNFACE);
  }
  if (c.clase != capa::Clase::Cuadro || (!c.pincel && c.frente == capa::kColorPorDefecto)) {
    return nullptr;
  }
  if (c.frente != capa::kColorPorDefecto) ::SetTextColor(dc, ColorWin32(c.frente));
  // Only the text has its own colour here. A brush is still needed, because with null the default
  // handling would set the text colour back.
  if (!c.pincel) return ::GetSysColorBrush(COLOR_WINDOW);
  ::SetBkColor(dc, ColorWin32(c.fondo));
  return c.pincel;
}

LRESULT CALLBACK VentanaWin32::ProcedimientoForma(HWND hwnd, UINT mensaje, WPARAM w, LPARAM l) {
  // CreateWindowExW passes the object as its last argument. Storing it now lets the messages sent
  // before that call returns find it, and gives forma_ its value.
  if (mensaje == WM_NCCREATE) {
    auto* ventana = static_cast<VentanaWin32*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    ventana->forma_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(ventana));
  }
  auto* ventana = reinterpret_cast<VentanaWin32*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // WM_GETMINMAXINFO can arrive before WM_NCCREATE, when no object is stored yet.
  if (!ventana || !ventana->eventos_) return ::DefWindowProcW(hwnd, mensaje, w, l);
  return ventana->Mensaje(mensaje, w, l);
}

// Every event goes last: its handler may unload the form, and this object with it.
LRESULT VentanaWin32::Mensaje(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_COMMAND: {
      // Menus and accelerators send no control handle, so they end in the default handling.
      const int posicion = Posicion(reinterpret_cast<HWND>(l));
      if (posicion < 0) break;
      const capa::Clase clase = Control(posicion).clase;
      if (clase == capa::Clase::Boton && HIWORD(w) == BN_CLICKED) {
        eventos_->Click(posicion);
      } else if (clase == capa::Clase::Cuadro && HIWORD(w) == EN_SETFOCUS) {
        eventos_->RecibirFoco(posicion);
      }
      return 0;
    }
    // A read-only edit asks with WM_CTLCOLORSTATIC, so the multi-line boxes come this way together
    // with the labels.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      if (HBRUSH pincel = Colorear(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l))) {
        return reinterpret_cast<LRESULT>(pincel);
      }
      break;
    case WM_SETCURSOR: {
      const int posicion = Posicion(reinterpret_cast<HWND>(w));
      if (posicion >= 0 && (Control(posicion).opciones & capa::kCursorMano) &&
          LOWORD(l) == HTCLIENT) {
        ::SetCursor(plataforma_.cursorMano());
        // The form is asked before the control under the mouse, and TRUE stops that control from
        // setting its own cursor.
        return TRUE;
      }
      break;
    }
    case WM_ACTIVATE:
      // Focus outside the form's children leaves the earlier foco_ as it was.
      if (LOWORD(w) == WA_INACTIVE) {
        const HWND foco = ::GetFocus();
        if (foco && ::IsChild(forma_, foco)) foco_ = foco;
      } else {
        Enfocar();
      }
      // The default handling would give the focus to the form itself and undo Enfocar.
      return 0;
    // With LOWORD(l) set, w is the handle of the control to focus. Otherwise w gives the
    // direction, and nonzero means backwards.
    case WM_NEXTDLGCTL: {
      // Sent by a multi-line box for Tab, as a dialog would move on.
      const HWND siguiente =
          LOWORD(l) ? reinterpret_cast<HWND>(w) : ::GetNextDlgTabItem(forma_, ::GetFocus(), w != 0);
      if (siguiente) ::SetFocus(siguiente);
      return 0;
    }
    case WM_DROPFILES: {
      const auto soltados = reinterpret_cast<HDROP>(w);
      // Index 0 is the first file dropped, and any others are ignored. The path is copied out
      // before DragFinish frees the handle.
      std::wstring ruta(static_cast<std::size_t>(::DragQueryFileW(soltados, 0, nullptr, 0)) + 1,
                        L'\0');
      ruta.resize(::DragQueryFileW(soltados, 0, ruta.data(), static_cast<UINT>(ruta.size())));
      ::DragFinish(soltados);
      if (!ruta.empty()) eventos_->SoltarFichero(Utf8(ruta));
      return 0;
    }
    case WM_CLOSE:
      // The query-unload decides.
      eventos_->PedirCierre();
      // Handled here because DefWindowProcW would destroy the window without asking.
      return 0;
    default:
      break;
  }
  // Cases that raised an event have already returned, so forma_ can still be read.
  return ::DefWindowProcW(forma_, mensaje, w, l);
}

LRESULT CALLBACK VentanaWin32::ProcedimientoEtiqueta(HWND hwnd, UINT mensaje, WPARAM w, LPARAM l,
                                                     UINT_PTR, DWORD_PTR ventana) {
  auto* propia = reinterpret_cast<VentanaWin32*>(ventana);
  // A subclass must be removed before its window is gone. The message then goes on, so the control
  // can finish its own cleanup.
  if (mensaje == WM_NCDESTROY) {
    ::RemoveWindowSubclass(hwnd, &VentanaWin32::ProcedimientoEtiqueta, 0);
  } else if (propia->eventos_) {
    return propia->MensajeEtiqueta(hwnd, mensaje, w, l);
  }
  return ::DefSubclassProc(hwnd, mensaje, w, l);
}

// The label that took the press keeps the mouse until the release, wherever that happens.
LRESULT VentanaWin32::MensajeEtiqueta(HWND hwnd, UINT mensaje, WPARAM w, LPARAM l) {
  bool baja = false;
  switch (mensaje) {
    case WM_LBUTTONDOWN:
    // The second press of a double click arrives as this message in place of a plain button down.
    // Counting it as a press keeps every release paired with one.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      baja = true;
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      break;
    default:
      return ::DefSubclassProc(hwnd, mensaje, w, l);
  }
  const int posicion = Posicion(hwnd);
  // The capture is taken before the event, since the handler may destroy this label. All three
  // buttons raise the same events.
  if (baja) {
    ::SetCapture(hwnd);
    eventos_->BajarRaton(posicion);
  } else {
    // Another window may have taken the capture since the press, and it must not lose it here.
    if (::GetCapture() == hwnd) ::ReleaseCapture();
    eventos_->SubirRaton(posicion);
  }
  return 0;
}

}  // namespace tildora::win32
