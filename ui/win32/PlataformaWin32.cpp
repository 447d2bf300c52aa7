/*
 * Carries the layer's requests to Win32 on one thread and runs the message loop. Each message is
 * traced from its control up to the top-level window, looked up among the registered forms and
 * offered to that form's keyboard handling before the usual dispatch. That lookup rests on a list
 * of plain pointers, which Registrar and Olvidar keep in step with the living windows. Icons,
 * cursor, hidden owner window and COM are held from here until the destructor.
 */
#include "PlataformaWin32.h"

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>

#include "DialogoAbrirWin32.h"
#include "Recursos.h"
#include "TextoWin32.h"
#include "VentanaWin32.h"

namespace tildora::win32 {

namespace {

// The program speaks Spanish whatever the system's language: its boxes' buttons too.
constexpr LANGID kEspanol = MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN);

// Loaded without LR_SHARED, so each icon belongs to the caller; the destructor destroys both.
HICON Icono(HINSTANCE instancia, int lado) {
  return static_cast<HICON>(::LoadImageW(instancia, MAKEINTRESOURCEW(TILDORA_ICONO), IMAGE_ICON,
                                         lado, lado, LR_DEFAULTCOLOR));
}

UINT EstiloWin32(capa::Estilo estilo) {
  switch (estilo) {
    case capa::Estilo::Error:
      return MB_ICONERROR | MB_OK;  // 16
    case capa::Estilo::Pregunta:
      return MB_ICONQUESTION | MB_YESNO;  // 36
  }
  return MB_OK;
}

}  // namespace

PlataformaWin32::PlataformaWin32(HINSTANCE instancia, ElegirFichero elegir)
    : instancia_(instancia),
      elegir_(elegir),
      iconoGrande_(Icono(instancia, ::GetSystemMetrics(SM_CXICON))),
      iconoPequeno_(Icono(instancia, ::GetSystemMetrics(SM_CXSMICON))),
      // The hand at its own 32 x 32, its hot spot at the fingertip, whatever the DPI.
      cursorMano_(static_cast<HCURSOR>(
          ::LoadImageW(instancia, MAKEINTRESOURCEW(TILDORA_CURSOR_MANO), IMAGE_CURSOR, 0, 0, 0))) {
  const INITCOMMONCONTROLSEX controles{sizeof controles, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controles);
  // The shell may hand an address to its handlers through COM, on this thread.
  com_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  ::SetThreadUILanguage(kEspanol);  // the system's own dialogs, where Windows has Spanish
}

PlataformaWin32::~PlataformaWin32() {
  if (propietario_) ::DestroyWindow(propietario_);
  ::DestroyIcon(iconoGrande_);
  ::DestroyIcon(iconoPequeno_);
  ::DestroyCursor(cursorMano_);
  // Only a successful CoInitializeEx may be balanced. S_FALSE, for COM already started on this
  // thread, counts as success and needs its CoUninitialize too.
  if (com_) ::CoUninitialize();
}

std::unique_ptr<capa::Ventana> PlataformaWin32::CrearVentana(
    const capa::DefinicionFormulario& definicion, capa::Eventos& eventos) {
  return std::make_unique<VentanaWin32>(*this, definicion, eventos);
}

capa::Respuesta PlataformaWin32::MostrarMensaje(capa::Ventana* propietario, std::string_view texto,
                                                capa::Estilo estilo, std::string_view titulo) {
  // The cast is unchecked: the owner must be a window of this toolkit, as CrearVentana makes them.
  const HWND dueno = propietario ? static_cast<VentanaWin32*>(propietario)->hwnd() : nullptr;
  const int pulsado = ::MessageBoxExW(dueno, Utf16(texto).c_str(), Utf16(titulo).c_str(),
                                      EstiloWin32(estilo), kEspanol);
  // OK arrives as Aceptar, and so does the 0 of a box that could not be shown; neither can be
  // taken for a Si.
  switch (pulsado) {
    case IDYES:
      return capa::Respuesta::Si;
    case IDNO:
      return capa::Respuesta::No;
    default:
      return capa::Respuesta::Aceptar;
  }
}

capa::Eleccion PlataformaWin32::AbrirFichero(capa::Ventana* propietario,
                                             const capa::DialogoAbrir& dialogo) {
  const HWND dueno = propietario ? static_cast<VentanaWin32*>(propietario)->hwnd() : nullptr;
  // Qualified, or the name would find this member instead of the free function.
  return win32::AbrirFichero(elegir_, dueno, instancia_, dialogo);
}

std::string PlataformaWin32::DirectorioActual() {
  // The first call counts the terminating NUL and the second does not: for "C:\web" the buffer
  // gets 7 characters and is then cut to 6.
  std::wstring directorio(::GetCurrentDirectoryW(0, nullptr), L'\0');
  directorio.resize(
      ::GetCurrentDirectoryW(static_cast<DWORD>(directorio.size()), directorio.data()));
  return Utf8(directorio);
}

// The engine takes paths as UTF-8 and gives them to the system as UTF-16: no code page on the
// way, so a name outside the system's ANSI code page still leads to its own file.
std::string PlataformaWin32::RutaSistema(std::string_view texto) {
  return std::string(texto);
}

bool PlataformaWin32::Existe(const std::string& ruta) {
  // An empty result from RutaLarga counts as not there. Folders count as existing, since only the
  // presence of attributes is tested.
  const std::wstring larga = RutaLarga(ruta);
  return !larga.empty() && ::GetFileAttributesW(larga.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void PlataformaWin32::Terminar() {
  ::PostQuitMessage(0);
}

int PlataformaWin32::Ejecutar() {
  MSG mensaje;
  while (::GetMessageW(&mensaje, nullptr, 0, 0) > 0) Despachar(mensaje);
  // The loop ends on WM_QUIT, whose wParam is the code given to PostQuitMessage, 0 from Terminar.
  return static_cast<int>(mensaje.wParam);
}

void PlataformaWin32::Despachar(MSG& mensaje) {
  // Keyboard messages name the focused control, not the form, hence the climb to the root. Thread
  // messages have no window and go straight to dispatch.
  VentanaWin32* ventana = mensaje.hwnd ? Buscar(::GetAncestor(mensaje.hwnd, GA_ROOT)) : nullptr;
  // True means the form has consumed the message; dispatching it as well would handle the key
  // twice.
  if (ventana && ventana->Preprocesar(mensaje)) return;
  ::TranslateMessage(&mensaje);
  ::DispatchMessageW(&mensaje);
}

HBITMAP PlataformaWin32::Imagen(capa::Recurso recurso) const {
  if (recurso != capa::Recurso::Titulo) return nullptr;
  return static_cast<HBITMAP>(::LoadImageW(instancia_, MAKEINTRESOURCEW(TILDORA_TITULO),
                                           IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

HWND PlataformaWin32::propietario() {
  // Made on first use and kept for later calls. It lacks WS_VISIBLE, and a window owned by it gets
  // no taskbar button by default.
  if (!propietario_) {
    propietario_ = ::CreateWindowExW(0, L"STATIC", L"Tildora", WS_POPUP, 0, 0, 0, 0, nullptr,
                                     nullptr, instancia_, nullptr);
  }
  return propietario_;
}

void PlataformaWin32::Registrar(VentanaWin32& ventana) {
  ventanas_.push_back(&ventana);
}

void PlataformaWin32::Olvidar(VentanaWin32& ventana) {
  // A window must leave the list before it dies, or Buscar would call hwnd() on a destroyed
  // object. Forgetting one that is not listed changes nothing.
  ventanas_.erase(std::remove(ventanas_.begin(), ventanas_.end(), &ventana), ventanas_.end());
}

bool PlataformaWin32::Cargada(HWND forma) const {
  return Buscar(forma) != nullptr;
}

// Null for windows that are not registered forms, such as message boxes; Despachar then treats
// their messages in the ordinary way.
VentanaWin32* PlataformaWin32::Buscar(HWND forma) const {
  for (VentanaWin32* ventana : ventanas_) {
    if (ventana->hwnd() == forma) return ventana;
  }
  return nullptr;
}

}  // namespace tildora::win32
