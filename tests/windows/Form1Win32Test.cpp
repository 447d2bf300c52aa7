// The main window on Wine: native controls, their layout and texts, focus, GUARDAR and the end.
#include <windows.h>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "BancoWin32.h"
#include "Ficheros.h"
#include "TextoWin32.h"
#include "TextoWindows.h"

namespace tildora::prueba {
namespace {

// The table of Form1, each control placed in twips from the corner of the form's client area.
struct Fila {
  const char* nombre;
  const wchar_t* clase;
  const wchar_t* texto;
  int x, y, ancho, alto;
};
const Fila kForm1[] = {
    {"Ficheros", L"Button", L"Fichero", 120, 240, 1695, 1695},
    {"Texto(0)", L"Static", L"Origen:", 240, 480, 975, 255},
    {"Examinar(0)", L"Button", L"Examinar", 840, 480, 855, 255},
    {"Cuadro(0)", L"Edit", L"", 240, 840, 1455, 285},
    {"GUARDAR", L"Button", L"GUARDAR", 240, 1320, 1455, 435},
    {"Botones", L"Button", L"", 120, 1920, 1695, 1335},
    {"Boton(0)", L"Button", L"Ayuda", 360, 2160, 1215, 375},
    {"Boton(1)", L"Button", L"Salir", 360, 2640, 1215, 375},
    {"Criterio", L"Button", L"Criterio", 1920, 240, 4095, 3015},
    {"Texto(2)", L"Static", L"Caracteres que se cambiarán:", 2040, 480, 2535, 255},
    {"Lista(0)", L"Edit", nullptr, 2040, 840, 1095, 2295},
    {"Lista(1)", L"Edit", nullptr, 3360, 840, 1095, 2295},
    {"Lista(2)", L"Edit", nullptr, 4680, 840, 1095, 2295},
    {"Texto(3)", L"Static", L"Quelmar", 120, 3240, 1695, 255},
    {"Texto(4)", L"Static", L"https://tildora.example/", 3120, 3240, 2895, 255},
};

const wchar_t* const kListas[] = {
    L"á --> &aacute;\r\né --> &eacute;\r\ní --> &iacute;\r\nó --> &oacute;\r\nú --> &uacute;\r\n"
    L"\r\nÁ --> &Aacute;\r\nÉ --> &Eacute;\r\nÍ --> &Iacute;\r\nÓ --> &Oacute;\r\n"
    L"Ú --> &Uacute;\r\n",
    L"à --> &agrave;\r\nè --> &egrave;\r\nì --> &igrave;\r\nò --> &ograve;\r\nù --> &ugrave;\r\n"
    L"\r\nÀ --> &Agrave;\r\nÈ --> &Egrave;\r\nÌ --> &Igrave;\r\nÒ --> &Ograve;\r\n"
    L"Ù --> &Ugrave;\r\n",
    L"ç --> &ccedil;\r\nÇ --> &Ccedil;\r\n\r\nñ --> &ntilde;\r\nÑ --> &Ntilde;\r\n",
};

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
    const Fila& fila = kForm1[i];
    const HWND control = controles[i];
    EXPECT_EQ(_wcsicmp(Clase(control).c_str(), fila.clase), 0) << fila.nombre;
    if (fila.texto) {
      EXPECT_EQ(Texto(control), fila.texto) << fila.nombre;
    }
    EXPECT_TRUE(::IsWindowVisible(control)) << fila.nombre;
    const LONG estilo = ::GetWindowLongW(control, GWL_STYLE);
    const bool parada =
        std::wstring(fila.clase) == L"Edit" ||
        (std::wstring(fila.clase) == L"Button" && (estilo & BS_TYPEMASK) != BS_GROUPBOX);
    EXPECT_EQ(!!(estilo & WS_TABSTOP), parada) << fila.nombre;
    const RECT r = Rectangulo(control);
    EXPECT_EQ(r.left, Pixeles(fila.x)) << fila.nombre;
    EXPECT_EQ(r.top, Pixeles(fila.y)) << fila.nombre;
    EXPECT_EQ(r.right - r.left, Pixeles(fila.ancho)) << fila.nombre;
    EXPECT_EQ(r.bottom - r.top, Pixeles(fila.alto)) << fila.nombre;
  }
}

TEST_F(Form1Win32, Fuentes) {
  struct Caso {
    const char* nombre;
    const wchar_t* cara;
    double puntos;
    bool subrayada;
  };
  for (const Caso& caso :
       {Caso{"Texto(0)", L"MS Sans Serif", 8, false},
        Caso{"Examinar(0)", L"MS Sans Serif", 8, false},
        Caso{"Cuadro(0)", L"MS Sans Serif", 8, false}, Caso{"GUARDAR", L"Comic Sans MS", 12, false},
        Caso{"Lista(0)", L"MS Sans Serif", 8, false},
        Caso{"Texto(4)", L"Comic Sans MS", 9.75, true}}) {
    const LOGFONTW fuente = Fuente(Control(caso.nombre));
    EXPECT_STREQ(fuente.lfFaceName, caso.cara) << caso.nombre;
    EXPECT_EQ(fuente.lfHeight, -::MulDiv(static_cast<int>(caso.puntos * 100), PorPulgada(), 7200))
        << caso.nombre;
    EXPECT_EQ(fuente.lfWeight, FW_NORMAL) << caso.nombre;
    EXPECT_EQ(!!fuente.lfUnderline, caso.subrayada) << caso.nombre;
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
    EXPECT_EQ(Texto(lista), kListas[i]);
    const LONG estilo = ::GetWindowLongW(lista, GWL_STYLE);
    EXPECT_TRUE(estilo & ES_MULTILINE);
    EXPECT_TRUE(estilo & ES_READONLY);
    EXPECT_FALSE(estilo & (WS_BORDER | WS_VSCROLL | WS_HSCROLL));
    EXPECT_FALSE(::GetWindowLongW(lista, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    EXPECT_EQ(ColorFondo(lista), ::GetSysColor(COLOR_MENU));
    // Every row fits its width and the box's height: nothing wraps or hides.
    const std::wstring texto = kListas[i];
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
    EXPECT_EQ(Texto(lista), kListas[i]);
    const ventanas::form1::Id ids[] = {ventanas::form1::kLista0, ventanas::form1::kLista1,
                                       ventanas::form1::kLista2};
    EXPECT_EQ(banco->form1().formulario().Texto(ids[i]), Utf8(std::wstring(kListas[i])));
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
  EXPECT_EQ(cajas[0].texto, "Introduce en 'Origen' el fichero que quieras convertir.");
  EXPECT_EQ(cajas[0].titulo, "Error");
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
    // Windows-1252, with the lone CR of the line break.
    EXPECT_EQ(cajas[0].texto,
              "Se sobreescribir\xE1 el fichero.\r\xBF"
              "Continuar?");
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

// While another conversion holds the turn, the window waits a few seconds, then says so and
// leaves the page alone.
TEST_F(Form1Win32, OtraConversionEnCurso) {
  const std::string ruta = *dir / "a.html";
  prueba::Escribir(ruta, "\xF1");
  CarpetasTrabajo otra;
  ASSERT_FALSE(otra.Preparar());
  ASSERT_TRUE(otra.TomarTurno(1));
  PonerCuadro(Utf16(ruta));
  const DWORD antes = ::GetTickCount();
  const std::vector<Caja> cajas = Guardar({VK_RETURN, VK_RETURN});
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_EQ(cajas[1].texto,
            Latin1("Otra conversión está en curso. Inténtalo de nuevo cuando termine."));
  EXPECT_EQ(cajas[1].icono, ::LoadIconA(nullptr, IDI_HAND));
  EXPECT_GE(::GetTickCount() - antes, 3000u);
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
