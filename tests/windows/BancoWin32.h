// The Windows program as its main builds it, in this process: real windows on Wine's display,
// the open-file dialog's record kept as passed, and ways to find the controls, press keys and
// the mouse through the system's input, and answer the boxes the program opens.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Apoyo.h"
#include "Form1.h"
#include "LanzadorWin32.h"
#include "PlataformaWin32.h"
#include "Programa.h"

namespace tildora::prueba {

// The fields of one OPENFILENAMEW record as the program passed it.
struct RegistroAbrir {
  DWORD tamano;
  HWND dueno;
  HINSTANCE instancia;
  std::wstring filtro;   // up to and with the NUL that ends the list
  std::wstring fichero;  // the whole buffer, nMaxFile characters
  DWORD maxFichero;
  std::wstring nombre;  // the whole file-title buffer
  DWORD maxNombre;
  std::string inicial, titulo;  // UTF-8
  DWORD banderas, indiceFiltro;
  bool restoANulo;  // every other field zero or null
};

// What the dialog does when called: the real one unless a test says otherwise.
struct Dialogo {
  static std::vector<RegistroAbrir> registros;
  static std::function<BOOL(LPOPENFILENAMEW)> respuesta;
};

// How long GUARDAR waits for its turn in the tests: long enough to see the wait, short enough
// to cost nothing.
inline constexpr std::chrono::milliseconds kEsperaBreve{100};

class Banco {
 public:
  Banco();  // Form1 shown and in front
  ~Banco();
  Banco(const Banco&) = delete;
  Banco& operator=(const Banco&) = delete;

  win32::PlataformaWin32& plataforma() { return plataforma_; }
  ventanas::Form1& form1() { return form1_; }

  // Runs the program's messages for a while; false once the program has ended.
  bool Bombear(int milisegundos = 50);
  // Runs them until the condition holds, for at most the limit.
  bool Esperar(const std::function<bool()>& condicion, int limiteMs = 5000);
  bool Terminado() const { return terminado_; }

 private:
  win32::PlataformaWin32 plataforma_;
  win32::LanzadorWin32 lanzador_;
  capa::Programa programa_;
  ventanas::Form1 form1_;
  bool terminado_ = false;
};

// A shown form by its caption, or null.
HWND Forma(const wchar_t* titulo);
inline HWND Form1() {
  return Forma(L"Tildora 1.0, por Quelmar");
}
inline HWND Ayuda() {
  return Forma(L"Sobre Tildora");
}
// The form's controls in the order of its table.
std::vector<HWND> Controles(HWND forma);
std::wstring Texto(HWND hwnd);
std::wstring Clase(HWND hwnd);
// Position and size in pixels within the form's client area.
RECT Rectangulo(HWND control);
// The colour a label or box paints its text with, as it tells its form.
COLORREF ColorTexto(HWND control);

// Input as the user gives it, to the window in front.
void Tecla(WORD tecla, bool mayusculas = false);
void Escribir(const std::wstring& texto);
void RatonEn(HWND control, int x, int y);  // client coordinates of the control
void Boton(DWORD bajar);                   // MOUSEEVENTF_LEFTDOWN and so on

// A message box or dialog on screen.
struct Caja {
  std::string titulo, texto;  // as the A functions read them: the system's code page
  HICON icono = nullptr;
  std::vector<std::wstring> botones;  // captions in order, "&" included
};
Caja Leer(HWND caja);
void Pulsar(HWND caja, int id);

// Answers the modal boxes that open, in turn, each with its action. One still open at the limit
// is closed, so that a test that misses a box fails instead of hanging; a box beyond the
// actions is closed at once.
class Modales {
 public:
  using Accion = std::function<void(HWND caja)>;
  explicit Modales(std::vector<Accion> acciones, int limiteMs = 10000);
  ~Modales();
  Modales(const Modales&) = delete;
  Modales& operator=(const Modales&) = delete;

  bool Bien() const { return siguiente_ == acciones_.size() && !caducado_ && !sobrante_; }
  bool Sobrante() const { return sobrante_; }

 private:
  static void CALLBACK Sondear(HWND, UINT, UINT_PTR, DWORD);
  void Sondear();

  std::vector<Accion> acciones_;
  std::size_t siguiente_ = 0;
  DWORD limite_;
  UINT_PTR temporizador_;
  bool caducado_ = false;
  bool sobrante_ = false;
};

// The modal dialog of this thread in front, or null.
HWND DialogoAbierto();

int PorPulgada();        // the screen's DPI
int Pixeles(int twips);  // at the screen's DPI
LOGFONTW Fuente(HWND control);
HBRUSH PincelFondo(HWND control);  // what the control is told to paint its background with
COLORREF ColorFondo(HWND control);
std::pair<int, int> Seleccion(HWND cuadro);
void Clic(HWND control, DWORD bajar = MOUSEEVENTF_LEFTDOWN, DWORD subir = MOUSEEVENTF_LEFTUP);

// Each test on a fresh program and a fresh folder, on Wine's display.
class VentanasWin32 : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::optional<DirectorioTemporal> dir;
  std::optional<Banco> banco;
};

}  // namespace tildora::prueba
