/*
 * Runs the program's windows on the test's own thread and drives them with simulated keys and
 * mouse. The bench owns the platform, the program and the main form, and messages move only while
 * Bombear or Esperar pumps them, so a test injects input, pumps, and then reads the windows back.
 * Requests for the open-file dialog go through a recorder that a test can also make answer. A
 * modal box holds up the code that opened it, so Modales works from a timer, which the box's own
 * loop keeps serving.
 */
#include "BancoWin32.h"

#include <cstdlib>
#include <utility>

#include "TextoWindows.h"

namespace tildora::prueba {

namespace {

// Stands in for the system's open dialog. The request is copied before anything answers it,
// because the answer is written into the same buffers.
BOOL WINAPI Grabar(LPOPENFILENAMEW registro) {
  // A null pointer is recorded as "(null)", to tell it from an empty text.
  const auto texto = [](const wchar_t* s) { return s ? Utf8(s) : std::string("(null)"); };
  std::wstring filtro;
  if (registro->lpstrFilter) {
    // The filter is a run of null-ended strings closed by one more null. The scan stops at the
    // first of two nulls in a row and the copy keeps both: "A\0*.a\0\0" stops at 5 and gives 7
    // characters.
    const wchar_t* fin = registro->lpstrFilter;
    while (fin[0] || fin[1]) ++fin;
    filtro.assign(registro->lpstrFilter, fin + 2);
  }
  Dialogo::registros.push_back({
      registro->lStructSize,
      registro->hwndOwner,
      registro->hInstance,
      filtro,
      std::wstring(registro->lpstrFile, registro->nMaxFile),
      registro->nMaxFile,
      std::wstring(registro->lpstrFileTitle, registro->nMaxFileTitle),
      registro->nMaxFileTitle,
      texto(registro->lpstrInitialDir),
      texto(registro->lpstrTitle),
      registro->Flags,
      registro->nFilterIndex,
      !registro->lpstrCustomFilter && !registro->nMaxCustFilter && !registro->lpstrDefExt &&
          !registro->lCustData && !registro->lpfnHook && !registro->lpTemplateName &&
          !registro->nFileOffset && !registro->nFileExtension,
  });
  return Dialogo::respuesta ? Dialogo::respuesta(registro) : ::GetOpenFileNameW(registro);
}

// A timer callback without a window carries no pointer to its object, so the active one is kept
// here; only one Modales can be in use at a time.
Modales* modalesActivos = nullptr;
constexpr wchar_t kVista[] = L"Tildora.Prueba.Vista";

INPUT Pulsacion(WORD tecla, bool soltar) {
  INPUT entrada{};
  entrada.type = INPUT_KEYBOARD;
  entrada.ki.wVk = tecla;
  entrada.ki.dwFlags = soltar ? KEYEVENTF_KEYUP : 0;
  return entrada;
}

}  // namespace

std::vector<RegistroAbrir> Dialogo::registros;
std::function<BOOL(LPOPENFILENAMEW)> Dialogo::respuesta;

Banco::Banco()
    : plataforma_(::GetModuleHandleW(nullptr), &Grabar),
      programa_(plataforma_, "Tildora"),
      form1_(programa_, lanzador_, kEsperaBreve) {
  // Both are static and outlive the bench: a record or an answer from one test would otherwise
  // reach the next.
  Dialogo::registros.clear();
  Dialogo::respuesta = nullptr;
  form1_.Mostrar();
  Esperar([] { return Form1() && ::GetForegroundWindow() == Form1(); });
}

Banco::~Banco() {
  // Whatever is left goes the way Salir takes it.
  if (!terminado_) programa_.Terminar();
  MSG mensaje;
  // Empties the thread's queue, the quit message included, which would otherwise end the next
  // bench's pumping at once.
  while (::PeekMessageW(&mensaje, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// Dispatches messages for about the given time, and returns false as soon as the program has quit.
// The queue is emptied at least once, even for a time of zero.
bool Banco::Bombear(int milisegundos) {
  // The signed difference from this deadline stays right when the tick counter wraps: a deadline
  // of 5 seen from 0xFFFFFFFB is still 10 ms away.
  const DWORD fin = ::GetTickCount() + static_cast<DWORD>(milisegundos);
  do {
    MSG mensaje;
    while (!terminado_ && ::PeekMessageW(&mensaje, nullptr, 0, 0, PM_REMOVE)) {
      if (mensaje.message == WM_QUIT) {
        terminado_ = true;
      } else {
        plataforma_.Despachar(mensaje);
      }
    }
    if (terminado_) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (static_cast<LONG>(fin - ::GetTickCount()) > 0);
  return true;
}

bool Banco::Esperar(const std::function<bool()>& condicion, int limiteMs) {
  const DWORD fin = ::GetTickCount() + static_cast<DWORD>(limiteMs);
  while (!condicion()) {
    // The condition gets a last look, since the final round of messages may have met it.
    if (static_cast<LONG>(fin - ::GetTickCount()) <= 0 || !Bombear(10)) return condicion();
  }
  return true;
}

// A hidden form counts as none, so a null result covers both "not created" and "not shown".
HWND Forma(const wchar_t* titulo) {
  const HWND forma = ::FindWindowW(L"TildoraFormulario", titulo);
  return forma && ::IsWindowVisible(forma) ? forma : nullptr;
}

// Direct children only, from the top of the Z order down; the tests pick controls by their
// position in this list.
std::vector<HWND> Controles(HWND forma) {
  std::vector<HWND> controles;
  for (HWND hijo = ::GetWindow(forma, GW_CHILD); hijo; hijo = ::GetWindow(hijo, GW_HWNDNEXT)) {
    controles.push_back(hijo);
  }
  return controles;
}

std::wstring Texto(HWND hwnd) {
  // One character more for the closing null, which the resize then drops, along with anything the
  // control did not fill.
  std::wstring texto(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
  texto.resize(static_cast<std::size_t>(
      ::GetWindowTextW(hwnd, texto.data(), static_cast<int>(texto.size()))));
  return texto;
}

std::wstring Clase(HWND hwnd) {
  wchar_t clase[64] = {};
  ::GetClassNameW(hwnd, clase, 64);
  return clase;
}

// Screen coordinates turned into the parent's client area, where the form's table places its
// controls.
RECT Rectangulo(HWND control) {
  RECT rectangulo;
  ::GetWindowRect(control, &rectangulo);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rectangulo), 2);
  return rectangulo;
}

// Puts to the parent the question a control asks before painting, on a scratch device context, and
// reads back the colour the parent set there.
COLORREF ColorTexto(HWND control) {
  const HDC dc = ::CreateCompatibleDC(nullptr);
  // Read-only edit boxes ask with the message of static controls, so the style has to be looked at
  // too.
  const UINT mensaje =
      Clase(control) == L"EDIT" && !(::GetWindowLongW(control, GWL_STYLE) & ES_READONLY)
          ? WM_CTLCOLOREDIT
          : WM_CTLCOLORSTATIC;
  ::SendMessageW(::GetParent(control), mensaje, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(control));
  const COLORREF color = ::GetTextColor(dc);
  ::DeleteDC(dc);
  return color;
}

// Shift goes down first and up last, and all the events go in one call, so no other input can fall
// between them.
void Tecla(WORD tecla, bool mayusculas) {
  std::vector<INPUT> entradas;
  if (mayusculas) entradas.push_back(Pulsacion(VK_SHIFT, false));
  entradas.push_back(Pulsacion(tecla, false));
  entradas.push_back(Pulsacion(tecla, true));
  if (mayusculas) entradas.push_back(Pulsacion(VK_SHIFT, true));
  ::SendInput(static_cast<UINT>(entradas.size()), entradas.data(), sizeof(INPUT));
}

// Sends characters rather than keys, so the text doesn't depend on the keyboard layout.
void Escribir(const std::wstring& texto) {
  std::vector<INPUT> entradas;
  for (wchar_t c : texto) {
    for (bool soltar : {false, true}) {
      INPUT entrada{};
      entrada.type = INPUT_KEYBOARD;
      entrada.ki.wScan = c;
      entrada.ki.dwFlags = KEYEVENTF_UNICODE | (soltar ? KEYEVENTF_KEYUP : 0);
      entradas.push_back(entrada);
    }
  }
  ::SendInput(static_cast<UINT>(entradas.size()), entradas.data(), sizeof(INPUT));
}

void RatonEn(HWND control, int x, int y) {
  POINT punto{x, y};
  ::ClientToScreen(control, &punto);
  INPUT entrada{};
  entrada.type = INPUT_MOUSE;
  // Absolute positions run from 0 to 65535 across the main screen: on one 1024 wide, pixel 1023
  // maps to 65535.
  entrada.mi.dx = ::MulDiv(punto.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
  entrada.mi.dy = ::MulDiv(punto.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
  entrada.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &entrada, sizeof entrada);
}

void Boton(DWORD bajar) {
  INPUT entrada{};
  entrada.type = INPUT_MOUSE;
  entrada.mi.dwFlags = bajar;
  ::SendInput(1, &entrada, sizeof entrada);
}

// Takes a message box apart by its children: buttons in order, the static that holds the icon, and
// the static with text as the message. Texts are read through the ANSI functions and cut at 1023
// bytes.
Caja Leer(HWND caja) {
  Caja leida;
  char texto[1024] = {};
  ::GetWindowTextA(caja, texto, sizeof texto);
  leida.titulo = texto;
  for (HWND hijo : Controles(caja)) {
    const std::wstring clase = Clase(hijo);
    const LONG estilo = ::GetWindowLongW(hijo, GWL_STYLE);
    if (clase == L"Button") {
      leida.botones.push_back(Texto(hijo));
    } else if (clase == L"Static" && (estilo & SS_TYPEMASK) == SS_ICON) {
      leida.icono = reinterpret_cast<HICON>(::SendMessageW(hijo, STM_GETICON, 0, 0));
    } else if (clase == L"Static" && ::GetWindowTextA(hijo, texto, sizeof texto) > 0) {
      leida.texto = texto;
    }
  }
  return leida;
}

// Posted, not sent: the caller returns before the box deals with the press in its own loop.
void Pulsar(HWND caja, int id) {
  ::PostMessageW(caja, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(caja, id)));
}

namespace {

BOOL CALLBACK BuscarDialogo(HWND hwnd, LPARAM dato) {
  // Returning TRUE goes on to the next window; "#32770" is the system's class for dialogs.
  if (Clase(hwnd) != L"#32770" || !::IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(dato) = hwnd;
  return FALSE;
}

}  // namespace

HWND DialogoAbierto() {
  HWND encontrado = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), &BuscarDialogo,
                      reinterpret_cast<LPARAM>(&encontrado));
  return encontrado;
}

// Takes one action for each box expected, in order. The timer belongs to no window, so any message
// loop on this thread runs it, a modal box's own included.
Modales::Modales(std::vector<Accion> acciones, int limiteMs)
    : acciones_(std::move(acciones)),
      limite_(::GetTickCount() + static_cast<DWORD>(limiteMs)),
      temporizador_(::SetTimer(nullptr, 0, 30, &Modales::Sondear)) {
  modalesActivos = this;
}

Modales::~Modales() {
  ::KillTimer(nullptr, temporizador_);
  modalesActivos = nullptr;
}

void CALLBACK Modales::Sondear(HWND, UINT, UINT_PTR, DWORD) {
  if (modalesActivos) modalesActivos->Sondear();
}

// Each tick deals with at most one new box. After the time limit it marks the wait as expired if
// actions are left over or a box is still open, and closes that box so the test can't hang.
void Modales::Sondear() {
  const HWND caja = DialogoAbierto();
  // A new box may take the handle of one just closed: the ones seen are marked.
  if (caja && !::GetPropW(caja, kVista) && ::IsWindowEnabled(caja)) {
    ::SetPropW(caja, kVista, caja);
    if (siguiente_ < acciones_.size()) {
      // The position moves on before the action runs, so a box opened from within the action gets
      // the next one.
      acciones_[siguiente_++](caja);
    } else {
      // More boxes than actions: the extra one is noted and closed, or its loop would never
      // return.
      sobrante_ = true;
      ::EndDialog(caja, 0);
    }
    return;
  }
  if (static_cast<LONG>(limite_ - ::GetTickCount()) > 0 || caducado_) return;
  caducado_ = siguiente_ < acciones_.size() || caja;
  if (caja) ::EndDialog(caja, 0);
}

int PorPulgada() {
  const HDC pantalla = ::GetDC(nullptr);
  const int ppp = ::GetDeviceCaps(pantalla, LOGPIXELSY);
  ::ReleaseDC(nullptr, pantalla);
  return ppp;
}

// A twip is 1/1440 of an inch: at 96 DPI, 5310 twips are 354 pixels.
int Pixeles(int twips) {
  return ::MulDiv(twips, PorPulgada(), 1440);
}

LOGFONTW Fuente(HWND control) {
  LOGFONTW fuente{};
  const auto hfont = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  ::GetObjectW(hfont, sizeof fuente, &fuente);
  return fuente;
}

namespace {

// Asks the form how the control paints, as the control itself asks before painting.
std::pair<HBRUSH, COLORREF> Pintura(HWND control) {
  const HDC dc = ::CreateCompatibleDC(nullptr);
  const auto pincel = reinterpret_cast<HBRUSH>(
      ::SendMessageW(::GetParent(control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(control)));
  // Read before the context is deleted, as the parent's answer lives only there.
  const COLORREF fondo = ::GetBkColor(dc);
  ::DeleteDC(dc);
  return {pincel, fondo};
}

}  // namespace

HBRUSH PincelFondo(HWND control) {
  return Pintura(control).first;
}

COLORREF ColorFondo(HWND control) {
  return Pintura(control).second;
}

// The two positions are equal when nothing is selected and mark the caret.
std::pair<int, int> Seleccion(HWND cuadro) {
  DWORD inicio = 0, fin = 0;
  ::SendMessageW(cuadro, EM_GETSEL, reinterpret_cast<WPARAM>(&inicio),
                 reinterpret_cast<LPARAM>(&fin));
  return {static_cast<int>(inicio), static_cast<int>(fin)};
}

// Clicks the middle of the control. The events are only queued, so the caller has to pump before
// looking for their effect.
void Clic(HWND control, DWORD bajar, DWORD subir) {
  RECT cliente;
  ::GetClientRect(control, &cliente);
  RatonEn(control, cliente.right / 2, cliente.bottom / 2);
  Boton(bajar);
  Boton(subir);
}

void VentanasWin32::SetUp() {
  // Skipping leaves both members empty; TearDown still runs, and resetting an empty optional does
  // nothing.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display for Wine's windows";
  dir.emplace();
  banco.emplace();
  ASSERT_TRUE(Form1());
}

void VentanasWin32::TearDown() {
  // The reverse of the order in SetUp: the windows go before the folder.
  banco.reset();
  dir.reset();
}

}  // namespace tildora::prueba
