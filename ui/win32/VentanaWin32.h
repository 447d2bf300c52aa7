// A loaded form on Win32: a top-level window with one native control per row of its table.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "Definiciones.h"
#include "Ventana.h"

namespace tildora::win32 {

class PlataformaWin32;

class VentanaWin32 final : public capa::Ventana {
 public:
  VentanaWin32(PlataformaWin32& plataforma, const capa::DefinicionFormulario& definicion,
               capa::Eventos& eventos);
  ~VentanaWin32() override;
  VentanaWin32(const VentanaWin32&) = delete;
  VentanaWin32& operator=(const VentanaWin32&) = delete;

  void Mostrar() override;
  std::string Texto(int control) const override;
  void PonerTexto(int control, std::string_view texto) override;
  void Seleccionar(int control, int inicio, int longitud) override;
  void PonerColorFrente(int control, capa::Color color) override;

  HWND hwnd() const { return forma_; }
  // A message on its way to this form or one of its controls: key preview, Enter on the
  // focused button, Esc, then the dialog manager's tab order. True when it was used up.
  bool Preprocesar(MSG& mensaje);

 private:
  struct ControlWin32 {
    HWND hwnd = nullptr;
    capa::Clase clase;
    unsigned opciones;
    capa::Color frente, fondo;
    HFONT fuente = nullptr;    // ours
    HBRUSH pincel = nullptr;   // ours: the background, when the control has its own
    HBITMAP imagen = nullptr;  // ours
  };

  static LRESULT CALLBACK ProcedimientoForma(HWND hwnd, UINT mensaje, WPARAM w, LPARAM l);
  static LRESULT CALLBACK ProcedimientoEtiqueta(HWND hwnd, UINT mensaje, WPARAM w, LPARAM l,
                                                UINT_PTR, DWORD_PTR ventana);
  LRESULT Mensaje(UINT mensaje, WPARAM w, LPARAM l);
  LRESULT MensajeEtiqueta(HWND hwnd, UINT mensaje, WPARAM w, LPARAM l);

  void CrearControl(const capa::Control& control, POINT origen);
  int Posicion(HWND hwnd) const;  // in the table, or -1
  // By position in the table, as the layer counts it.
  ControlWin32& Control(int posicion) { return controles_.at(static_cast<std::size_t>(posicion)); }
  const ControlWin32& Control(int posicion) const {
    return controles_.at(static_cast<std::size_t>(posicion));
  }
  HBRUSH Colorear(HDC dc, HWND hwnd) const;
  void Enfocar();

  PlataformaWin32& plataforma_;
  capa::Eventos* eventos_;
  HWND forma_ = nullptr;
  HWND foco_ = nullptr;  // where the focus was when the form was last active
  std::vector<ControlWin32> controles_;
  bool centrar_;
  bool vistaPrevia_;
};

}  // namespace tildora::win32
