// The layer's toolkit on the Win32 API: windows, message boxes, the open-file dialog and the
// event loop of the one UI thread.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <vector>

#include "AparienciaWin32.h"
#include "Plataforma.h"

namespace tildora::win32 {

class VentanaWin32;

class PlataformaWin32 final : public capa::Plataforma {
 public:
  // The open-file dialog's function, GetOpenFileNameW unless a test looks at the record.
  using ElegirFichero = BOOL(WINAPI*)(LPOPENFILENAMEW);

  explicit PlataformaWin32(HINSTANCE instancia, ElegirFichero elegir = &::GetOpenFileNameW);
  ~PlataformaWin32() override;
  PlataformaWin32(const PlataformaWin32&) = delete;
  PlataformaWin32& operator=(const PlataformaWin32&) = delete;

  std::unique_ptr<capa::Ventana> CrearVentana(const capa::DefinicionFormulario& definicion,
                                              capa::Eventos& eventos) override;
  capa::Respuesta MostrarMensaje(capa::Ventana* propietario, std::string_view texto,
                                 capa::Estilo estilo, std::string_view titulo) override;
  capa::Eleccion AbrirFichero(capa::Ventana* propietario,
                              const capa::DialogoAbrir& dialogo) override;
  std::string DirectorioActual() override;
  std::string RutaSistema(std::string_view texto) override;
  bool Existe(const std::string& ruta) override;
  void Terminar() override;

  // Runs the event loop until the program ends; returns the exit code.
  int Ejecutar();
  // One message of the loop, through the keyboard handling of the form it is for.
  void Despachar(MSG& mensaje);

  HINSTANCE instancia() const { return instancia_; }
  const Pantalla& pantalla() const { return pantalla_; }
  HICON icono(bool grande) const { return grande ? iconoGrande_ : iconoPequeno_; }
  HCURSOR cursorMano() const { return cursorMano_; }
  HBITMAP Imagen(capa::Recurso recurso) const;  // a new bitmap, for the caller to delete
  HWND propietario();  // hidden owner of the forms that have no taskbar entry

  void Registrar(VentanaWin32& ventana);
  void Olvidar(VentanaWin32& ventana);
  bool Cargada(HWND forma) const;

 private:
  VentanaWin32* Buscar(HWND forma) const;

  HINSTANCE instancia_;
  ElegirFichero elegir_;
  Pantalla pantalla_;
  HICON iconoGrande_, iconoPequeno_;
  HCURSOR cursorMano_;
  HWND propietario_ = nullptr;
  std::vector<VentanaWin32*> ventanas_;
  bool com_ = false;  // COM started here, to be ended here
};

}  // namespace tildora::win32
