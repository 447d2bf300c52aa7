// The main window on Wine: native controls, their layout and texts, focus, GUARDAR and the end.
#include <windows.h>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "BancoWin32.h"
#include "MensajesForm1.h"
#include "TablaForm1.h"
#include "TextoWin32.h"
#include "TextoWindows.h"
#include "Trabajo.h"

namespace tildora::prueba {
namespace {

// The control of the table by its name.
const ControlForm1& Fila(const char* nombre) {
  for (const ControlForm1& c : kForm1) {
    if (std::string(c.nombre) == nombre) return c;
  }
  throw std::logic_error(std::string("no control ") + nombre);
}

// Where a control lies in the form's client area, in twips: its place plus its frame's.
POINT EnElFormulario(const ControlForm1& c) {
  POINT p{c.x, c.y};
  if (std::string(c.contenedor) != "Form1") {
    const ControlForm1& marco = Fila(c.contenedor);
    p.x += marco.x;
    p.y += marco.y;
  }
  return p;
}

const wchar_t* ClaseWin32(TipoControl tipo) {
  switch (tipo) {
    case TipoControl::Marco:
    case TipoControl::Boton:
      return L"Button";
    case TipoControl::Etiqueta:
      return L"Static";
    case TipoControl::Cuadro:
    case TipoControl::Lista:
      break;
  }
  return L"Edit";
}

class Form1Win32 : public VentanasWin32 {
 protected:
  HWND Control(const char* nombre) {
    const std::vector<HWND> controles = Controles(Form1());
    for (std::size_t i = 0; i < std::size(kForm1) && i < controles.size(); ++i) {
      if (std::string(kForm1[i].nombre) == nombre) return controles[i];
    }
    ADD_FAILURE() << "no control " << nombre;
    return nullptr;
  }
  HWND Cuadro() { return Control("Cuadro(0)"); }
  void PonerCuadro(const std::wstring& texto) { ::SetWindowTextW(Cuadro(), texto.c_str()); }

  // Presses GUARDAR with the mouse and answers the boxes it shows in turn, each by its key.
  std::vector<Caja> Guardar(const std::vector<WORD>& teclas) {
    std::vector<Caja> cajas;
    std::vector<Modales::Accion> acciones;
    acciones.reserve(teclas.size());
    for (WORD tecla : teclas) {
      acciones.emplace_back([&cajas, tecla](HWND caja) {
        cajas.push_back(Leer(caja));
        Tecla(tecla);
      });
    }
    Modales modales(acciones);
    Clic(Control("GUARDAR"));
    banco->Esperar([&] { return modales.Bien() && !DialogoAbierto(); }, 15000);
    banco->Bombear(200);  // time for a box beyond those expected
    EXPECT_TRUE(modales.Bien()) << "the boxes were not the ones expected";
    return cajas;
  }
};

TEST_F(Form1Win32, Ventana) {
  const HWND forma = Form1();
  ASSERT_TRUE(forma);
  EXPECT_EQ(Texto(forma), L"Tildora 1.0, por Quelmar");
  RECT cliente;
  ::GetClientRect(forma, &cliente);
  EXPECT_EQ(cliente.right, Pixeles(6195));  // 413 at 96 DPI
  EXPECT_EQ(cliente.bottom, Pixeles(3510));
  const LONG estilo = ::GetWindowLongW(forma, GWL_STYLE);
  EXPECT_EQ(estilo & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(estilo & WS_SYSMENU);
  EXPECT_FALSE(estilo & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(::GetWindowLongW(forma, GWL_EXSTYLE) & WS_EX_APPWINDOW);  // in the taskbar
  EXPECT_FALSE(::GetWindow(forma, GW_OWNER));
  EXPECT_TRUE(::SendMessageW(forma, WM_GETICON, ICON_BIG, 0));
  EXPECT_TRUE(::SendMessageW(forma, WM_GETICON, ICON_SMALL, 0));
}

TEST_F(Form1Win32, ControlesTextosYGeometria) {
  const std::vector<HWND> controles = Controles(Form1());
  ASSERT_EQ(controles.size(), std::size(kForm1));
  for (std::size_t i = 0; i < controles.size(); ++i) {
    const ControlForm1& fila = kForm1[i];
    const HWND control = controles[i];
    EXPECT_EQ(_wcsicmp(Clase(control).c_str(), ClaseWin32(fila.tipo)), 0) << fila.nombre;
    if (fila.texto) {
      EXPECT_EQ(Texto(control), Utf16(fila.texto)) << fila.nombre;
    }
    EXPECT_TRUE(::IsWindowVisible(control)) << fila.nombre;
    const bool parada = fila.tipo != TipoControl::Marco && fila.tipo != TipoControl::Etiqueta;
    EXPECT_EQ(!!(::GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP), parada) << fila.nombre;
    const RECT r = Rectangulo(control);
    const POINT p = EnElFormulario(fila);
    EXPECT_EQ(r.left, Pixeles(p.x)) << fila.nombre;
    EXPECT_EQ(r.top, Pixeles(p.y)) << fila.nombre;
    EXPECT_EQ(r.right - r.left, Pixeles(fila.ancho)) << fila.nombre;
    EXPECT_EQ(r.bottom - r.top, Pixeles(fila.alto)) << fila.nombre;
  }
}

TEST_F(Form1Win32, Fuentes) {
  for (const ControlForm1& fila : kForm1) {
    if (fila.tipo == TipoControl::Marco) continue;  // a frame draws its caption in the form's
    const LOGFONTW fuente = Fuente(Control(fila.nombre));
    EXPECT_EQ(Utf8(fuente.lfFaceName), fila.fuente) << fila.nombre;
    EXPECT_EQ(fuente.lfHeight, -::MulDiv(static_cast<int>(fila.puntos * 100), PorPulgada(), 7200))
        << fila.nombre;
    EXPECT_EQ(fuente.lfWeight, FW_NORMAL) << fila.nombre;
    EXPECT_EQ(!!fuente.lfUnderline, fila.subrayada) << fila.nombre;
  }
}

TEST_F(Form1Win32, EtiquetasTransparentesYColores) {
  for (const char* nombre : {"Texto(0)", "Texto(2)", "Texto(3)", "Texto(4)"}) {
    EXPECT_EQ(PincelFondo(Control(nombre)), ::GetStockObject(NULL_BRUSH)) << nombre;
    EXPECT_TRUE(::GetWindowLongW(Control(nombre), GWL_STYLE) & SS_NOTIFY) << nombre;
  }
  EXPECT_EQ(ColorTexto(Control("Texto(4)")), RGB(0, 0, 255));
  EXPECT_EQ(ColorTexto(Control("Texto(3)")), ::GetSysColor(COLOR_BTNTEXT));
}

TEST_F(Form1Win32, Listas) {
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const HWND lista = Control(("Lista(" + std::to_string(i) + ")").c_str());
    const std::wstring texto = Utf16(kListasForm1[i]);
    EXPECT_EQ(Texto(lista), texto);
    const LONG estilo = ::GetWindowLongW(lista, GWL_STYLE);
    EXPECT_TRUE(estilo & ES_MULTILINE);
    EXPECT_TRUE(estilo & ES_READONLY);
    EXPECT_FALSE(estilo & (WS_BORDER | WS_VSCROLL | WS_HSCROLL));
    EXPECT_FALSE(::GetWindowLongW(lista, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    EXPECT_EQ(ColorFondo(lista), ::GetSysColor(COLOR_MENU));
    // Every row fits its width and the box's height: nothing wraps or hides.
    int filas = 1;
    for (std::size_t p = texto.find(L"\r\n"); p != std::wstring::npos;
         p = texto.find(L"\r\n", p + 2)) {
      ++filas;
    }
    EXPECT_EQ(::SendMessageW(lista, EM_GETLINECOUNT, 0, 0), filas);
    const LRESULT ultima = ::SendMessageW(lista, EM_POSFROMCHAR, texto.size() - 3, 0);
    RECT cliente;
    ::GetClientRect(lista, &cliente);
    EXPECT_LT(static_cast<short>(HIWORD(ultima)) + Fuente(lista).lfHeight * -1, cliente.bottom);
    // Readable and selectable, not editable.
    ::SetFocus(lista);
    Escribir(L"xyz");
    Tecla(VK_DELETE);
    Tecla(VK_BACK);
    banco->Bombear(200);
    EXPECT_EQ(Texto(lista), texto);
    const ventanas::form1::Id ids[] = {ventanas::form1::kLista0, ventanas::form1::kLista1,
                                       ventanas::form1::kLista2};
    EXPECT_EQ(banco->form1().formulario().Texto(ids[i]), kListasForm1[i]);
  }
}

TEST_F(Form1Win32, OrdenDeTabulacion) {
  EXPECT_EQ(::GetFocus(), Control("Examinar(0)"));
  const char* const orden[] = {"Cuadro(0)", "GUARDAR",  "Boton(0)", "Boton(1)",
                               "Lista(0)",  "Lista(1)", "Lista(2)", "Examinar(0)"};
  for (const char* siguiente : orden) {
    Tecla(VK_TAB);
    EXPECT_TRUE(banco->Esperar([&] { return ::GetFocus() == Control(siguiente); }, 1000))
        << siguiente;
  }
  for (int i = static_cast<int>(std::size(orden)) - 2; i >= 0; --i) {
    Tecla(VK_TAB, /*mayusculas=*/true);
    EXPECT_TRUE(banco->Esperar([&] { return ::GetFocus() == Control(orden[i]); }, 1000))
        << "back to " << orden[i];
  }
}

TEST_F(Form1Win32, CuadroSeleccionaTodo) {
  for (const std::wstring texto : {L"C:\\pagina.html", L"C:\\página de ñandú.html", L""}) {
    SCOPED_TRACE(Utf8(texto));
    PonerCuadro(texto);
    ::SetFocus(Control("Examinar(0)"));
    ::SendMessageW(Cuadro(), EM_SETSEL, 0, 0);
    Tecla(VK_TAB);
    ASSERT_TRUE(banco->Esperar([&] { return ::GetFocus() == Cuadro(); }, 1000));
    EXPECT_EQ(Seleccion(Cuadro()), std::make_pair(0, static_cast<int>(texto.size())));
    // Back again after the selection was lost, by Shift+Tab and Tab, and by the program.
    ::SendMessageW(Cuadro(), EM_SETSEL, 0, 0);
    Tecla(VK_TAB, true);
    Tecla(VK_TAB);
    ASSERT_TRUE(banco->Esperar([&] { return ::GetFocus() == Cuadro(); }, 1000));
    banco->Bombear(100);
    EXPECT_EQ(Seleccion(Cuadro()), std::make_pair(0, static_cast<int>(texto.size())));
    ::SetFocus(Control("GUARDAR"));
    ::SendMessageW(Cuadro(), EM_SETSEL, 0, 0);
    ::SetFocus(Cuadro());
    EXPECT_EQ(Seleccion(Cuadro()), std::make_pair(0, static_cast<int>(texto.size())));
  }
}

TEST_F(Form1Win32, EnterPulsaSoloElBotonConFoco) {
  ::SetFocus(Control("Boton(0)"));
  Tecla(VK_RETURN);
  EXPECT_TRUE(banco->Esperar([] { return Ayuda() != nullptr; }));
  banco->form1().ayuda().Descargar();
  // In the box it presses nothing: no default button, so no GUARDAR and no box.
  ::SetForegroundWindow(Form1());
  ::SetFocus(Cuadro());
  Modales ninguno({});
  Tecla(VK_RETURN);
  banco->Bombear(300);
  EXPECT_FALSE(ninguno.Sobrante());
  EXPECT_FALSE(Ayuda());
}

// No cancel button; not even a multi-line box, which in a dialog would close it, ends the window.
TEST_F(Form1Win32, EscNoHaceNada) {
  PonerCuadro(L"abc");
  for (const char* foco : {"Cuadro(0)", "GUARDAR", "Lista(0)"}) {
    ::SetFocus(Control(foco));
    Tecla(VK_ESCAPE);
    banco->Bombear(200);
    ASSERT_TRUE(Form1()) << foco;
    EXPECT_EQ(Texto(Cuadro()), L"abc") << foco;
  }
}

TEST_F(Form1Win32, RutaVacia) {
  const std::vector<Caja> cajas = Guardar({VK_RETURN});
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_EQ(cajas[0].texto, ventanas::kMensajeRutaVacia);
  EXPECT_EQ(cajas[0].titulo, ventanas::kTituloError);
  EXPECT_EQ(cajas[0].icono, ::LoadIconA(nullptr, IDI_HAND));
  EXPECT_EQ(cajas[0].botones, std::vector<std::wstring>{L"Aceptar"});
}

TEST_F(Form1Win32, ConfirmacionNoYSi) {
  // "Sí" is the box's default button; "N" is the access key of "No".
  struct Caso {
    WORD tecla;
    std::string despues;
  };
  for (const Caso& caso : {Caso{'N', "<p title=\"\xE1\">\xE1rbol</p>"},
                           Caso{VK_RETURN, "<p title=\"\xE1\">&aacute;rbol</p>\r\n"}}) {
    const std::string ruta = *dir / "página.html";
    prueba::Escribir(ruta, "<p title=\"\xE1\">\xE1rbol</p>");
    PonerCuadro(Utf16(ruta));
    const std::vector<Caja> cajas = Guardar({caso.tecla});
    ASSERT_EQ(cajas.size(), 1u);
    // In Windows-1252, the system's code page here.
    EXPECT_EQ(cajas[0].texto, Latin1(ventanas::kMensajeConfirmar));
    EXPECT_EQ(cajas[0].titulo, "Tildora");
    EXPECT_EQ(cajas[0].icono, ::LoadIconA(nullptr, IDI_QUESTION));
    EXPECT_EQ(cajas[0].botones, (std::vector<std::wstring>{L"&Sí", L"&No"}));
    EXPECT_EQ(Leer(ruta), caso.despues);
  }
}

// A path typed into the box reaches its own file, whatever the system's code page holds: the
// name that "Ānna" or "日本" would become in it is another file, or none.
TEST_F(Form1Win32, TecleadoEnElCuadro) {
  const std::string pagina = "<p>\xF1</p>\r\n", convertida = "<p>&ntilde;</p>\r\n";
  for (const char* nombre : {"Ānna.html", "日本.html"}) {
    prueba::Escribir(*dir / "Anna.html", pagina);
    const std::string ruta = *dir / nombre;
    prueba::Escribir(ruta, pagina);
    PonerCuadro(L"");
    Clic(Cuadro());
    Escribir(Utf16(ruta));
    ASSERT_TRUE(banco->Esperar([&] { return Texto(Cuadro()) == Utf16(ruta); })) << nombre;
    const std::vector<Caja> cajas = Guardar({VK_RETURN});
    EXPECT_EQ(cajas.size(), 1u) << nombre;  // the confirmation alone
    EXPECT_EQ(Leer(ruta), convertida) << nombre;
    EXPECT_EQ(Leer(*dir / "Anna.html"), pagina) << nombre;
  }
}

// While another conversion holds the turn, the window waits (a few seconds in the program, a
// moment here), then says so and leaves the page alone.
TEST_F(Form1Win32, OtraConversionEnCurso) {
  const std::string ruta = *dir / "a.html";
  prueba::Escribir(ruta, "\xF1");
  Unidad otra;
  ASSERT_FALSE(otra.Preparar());
  Turno ocupado(otra);
  ASSERT_FALSE(ocupado.Tomar(std::nullopt));
  PonerCuadro(Utf16(ruta));
  const std::vector<Caja> cajas = Guardar({VK_RETURN, VK_RETURN});
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_EQ(cajas[1].texto, Latin1(ventanas::kMensajeTurno));
  EXPECT_EQ(cajas[1].icono, ::LoadIconA(nullptr, IDI_HAND));
  EXPECT_EQ(Leer(ruta), "\xF1");
}

TEST_F(Form1Win32, RutaTalCual) {
  // A name that exists as typed is that file: a space it begins with is part of it.
  wchar_t antes[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, antes);
  ASSERT_TRUE(::SetCurrentDirectoryW(Utf16(dir->Ruta()).c_str()));
  prueba::Escribir(*dir / "a.html", "\xF1");
  prueba::Escribir(*dir / " a.html", "\xF1");
  PonerCuadro(L" a.html");
  const std::vector<Caja> cajas = Guardar({VK_RETURN});
  ::SetCurrentDirectoryW(antes);
  EXPECT_EQ(cajas.size(), 1u);  // the confirmation alone
  EXPECT_EQ(Leer(*dir / " a.html"), "&ntilde;\r\n");
  EXPECT_EQ(Leer(*dir / "a.html"), "\xF1");
}

// What Windows' "Copy as path" and Explorer's address give stands for the file.
TEST_F(Form1Win32, OrigenPegado) {
  std::string carpeta = dir->Ruta();
  for (char& c : carpeta) c = c == '/' ? '\\' : c;
  std::string uri = carpeta;
  for (char& c : uri) c = c == '\\' ? '/' : c;
  const std::pair<std::string, const char*> casos[] = {
      {"  \"" + carpeta + "\\a.html\"", "a.html"},
      {"file:///" + uri + "/p%C3%A1gina%20dos.html", "página dos.html"},
  };
  for (const auto& [texto, nombre] : casos) {
    prueba::Escribir(*dir / nombre, "\xF1");
    PonerCuadro(Utf16(texto));
    const std::vector<Caja> cajas = Guardar({VK_RETURN});
    EXPECT_EQ(cajas.size(), 1u) << texto;
    EXPECT_EQ(Leer(*dir / nombre), "&ntilde;\r\n") << texto;
  }
}

TEST_F(Form1Win32, SoltarFichero) {
  const std::wstring ruta = Utf16(*dir / "soltado ") + L"ñ 日本.html";
  // What the shell hands over: a DROPFILES header, then the names, each ending in NUL.
  const std::size_t bytes = sizeof(DROPFILES) + (ruta.size() + 2) * sizeof(wchar_t);
  const HGLOBAL memoria = ::GlobalAlloc(GHND, bytes);
  auto* soltados = static_cast<DROPFILES*>(::GlobalLock(memoria));
  soltados->pFiles = sizeof(DROPFILES);
  soltados->fWide = TRUE;
  ruta.copy(reinterpret_cast<wchar_t*>(soltados + 1), ruta.size());
  ::GlobalUnlock(memoria);
  ::PostMessageW(Form1(), WM_DROPFILES, reinterpret_cast<WPARAM>(memoria), 0);
  EXPECT_TRUE(banco->Esperar([&] { return Texto(Cuadro()) == ruta; }));
}

TEST_F(Form1Win32, SalirTerminaConAyudaAbierta) {
  Clic(Control("Boton(0)"));
  ASSERT_TRUE(banco->Esperar([] { return Ayuda() != nullptr; }));
  ::SetForegroundWindow(Form1());
  Clic(Control("Boton(1)"));
  EXPECT_TRUE(banco->Esperar([&] { return banco->Terminado(); }));
  EXPECT_FALSE(Form1());
  EXPECT_FALSE(Ayuda());
}

TEST_F(Form1Win32, CerrarForm1CierraAmbas) {
  Clic(Control("Boton(0)"));
  ASSERT_TRUE(banco->Esperar([] { return Ayuda() != nullptr; }));
  ::PostMessageW(Form1(), WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box
  EXPECT_TRUE(banco->Esperar([&] { return banco->Terminado(); }));
  EXPECT_FALSE(Form1());
  EXPECT_FALSE(Ayuda());
}

}  // namespace
}  // namespace tildora::prueba
