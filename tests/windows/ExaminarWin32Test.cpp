// The source file browser on Wine: the OPENFILENAMEA record as passed, the real dialog in
// Spanish, and what reaches the source box.
#include <windows.h>

#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BancoWin32.h"

namespace tildora::prueba {
namespace {

using namespace std::string_literals;

class ExaminarWin32 : public VentanasWin32 {
 protected:
  void SetUp() override {
    char actual[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, actual);
    inicial_ = actual;
    VentanasWin32::SetUp();
  }
  void TearDown() override {
    Dialogo::respuesta = nullptr;
    VentanasWin32::TearDown();
    ::SetCurrentDirectoryA(inicial_.c_str());
  }
  HWND Cuadro() { return Controles(Form1())[3]; }
  // Presses Examinar(0) and waits until the dialog is over.
  void Examinar(std::vector<Modales::Accion> acciones = {}) {
    const std::size_t antes = Dialogo::registros.size();
    Modales modales(std::move(acciones));
    ::SetForegroundWindow(Form1());
    Clic(Controles(Form1())[2]);
    banco->Esperar([&] { return Dialogo::registros.size() > antes && !DialogoAbierto(); }, 15000);
    banco->Bombear(100);
    EXPECT_TRUE(modales.Bien());
  }

  std::string inicial_;
};

TEST_F(ExaminarWin32, RegistroComoSePasa) {
  Dialogo::respuesta = [](LPOPENFILENAMEA) { return FALSE; };
  Examinar();
  ASSERT_EQ(Dialogo::registros.size(), 1u);
  const RegistroAbrir& r = Dialogo::registros[0];
  EXPECT_EQ(r.tamano, 76u);
  EXPECT_EQ(r.dueno, Form1());
  EXPECT_EQ(r.instancia, ::GetModuleHandleW(nullptr));
  EXPECT_EQ(r.filtro, "P\xE1gina Web (*.htm, *.html)\0*.htm; *.html\0Todos los archivos\0*.*\0\0"s);
  EXPECT_EQ(r.fichero, std::string(254, ' ') + '\0');
  EXPECT_EQ(r.maxFichero, 255u);
  EXPECT_EQ(r.nombre, std::string(254, ' ') + '\0');
  EXPECT_EQ(r.maxNombre, 255u);
  EXPECT_EQ(r.inicial, inicial_);
  EXPECT_EQ(r.titulo, "Abrir fichero");
  EXPECT_EQ(r.banderas, 4u);  // OFN_HIDEREADONLY
  EXPECT_EQ(r.indiceFiltro, 0u);
  EXPECT_TRUE(r.restoANulo);
}

TEST_F(ExaminarWin32, ResultadoEnElCuadro) {
  struct Caso {
    BOOL resultado;
    std::string buffer;   // what the dialog leaves in the file buffer
    std::wstring cuadro;  // what the box then holds
  };
  const Caso casos[] = {
      {FALSE, "C:\\no\\cuenta.html", L"antes"},  // cancel or error: the box stays
      {TRUE, "C:\\web\\p\xE1gina.html", L"C:\\web\\página.html"},
      {TRUE, "   C:\\web\\a.html", L"C:\\web\\a.html"},  // leading spaces dropped
      {TRUE, "C:\\b.html\0    resto"s, L"C:\\b.html"},   // up to the first NUL
  };
  for (const Caso& caso : casos) {
    ::SetWindowTextW(Cuadro(), L"antes");
    Dialogo::respuesta = [&caso](LPOPENFILENAMEA registro) {
      caso.buffer.copy(registro->lpstrFile, caso.buffer.size());
      registro->lpstrFile[caso.buffer.size()] = '\0';
      return caso.resultado;
    };
    Examinar();
    EXPECT_EQ(Texto(Cuadro()), caso.cuadro);
  }
}

// The system's own dialog, worded in Spanish, takes a name that does not exist; the chosen
// file's folder becomes the current directory, where the next dialog starts.
TEST_F(ExaminarWin32, DialogoReal) {
  std::string carpeta = *dir / "sitio";
  std::replace(carpeta.begin(), carpeta.end(), '/', '\\');
  ::CreateDirectoryA(carpeta.c_str(), nullptr);
  const std::string elegido = carpeta + "\\nueva.html";
  Examinar({[&](HWND dialogo) {
    EXPECT_EQ(Leer(dialogo).titulo, "Abrir fichero");
    for (const auto& [id, texto] : {std::pair{stc3, L"&Nombre:"}, std::pair{stc2, L"&Tipo:"},
                                    std::pair{IDOK, L"&Abrir"}, std::pair{IDCANCEL, L"Cancelar"}}) {
      if (const HWND control = ::GetDlgItem(dialogo, id)) {
        EXPECT_EQ(Texto(control), texto);
      }
    }
    const HWND tipos = ::GetDlgItem(dialogo, cmb1);
    ASSERT_TRUE(tipos);
    ASSERT_EQ(::SendMessageW(tipos, CB_GETCOUNT, 0, 0), 2);
    wchar_t tipo[64] = {};
    ::SendMessageW(tipos, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(tipo));
    EXPECT_STREQ(tipo, L"Página Web (*.htm, *.html)");
    ::SendMessageW(tipos, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(tipo));
    EXPECT_STREQ(tipo, L"Todos los archivos");
    EXPECT_EQ(::SendMessageW(tipos, CB_GETCURSEL, 0, 0), 0);
    HWND nombre = ::GetDlgItem(dialogo, edt1);
    if (!nombre) nombre = ::GetDlgItem(dialogo, cmb13);
    ASSERT_TRUE(nombre);
    ::SetWindowTextA(nombre, elegido.c_str());
    Pulsar(dialogo, IDOK);
  }});
  EXPECT_EQ(Texto(Cuadro()), Amplia(elegido));
  char actual[MAX_PATH];
  ::GetCurrentDirectoryA(MAX_PATH, actual);
  EXPECT_EQ(_stricmp(actual, carpeta.c_str()), 0) << actual;

  Dialogo::respuesta = [](LPOPENFILENAMEA) { return FALSE; };
  Examinar();
  EXPECT_EQ(_stricmp(Dialogo::registros.back().inicial.c_str(), carpeta.c_str()), 0);
}

TEST_F(ExaminarWin32, CancelarDejaElCuadro) {
  ::SetWindowTextW(Cuadro(), L"C:\\quieto.html");
  Examinar({[](HWND dialogo) { Pulsar(dialogo, IDCANCEL); }});
  EXPECT_EQ(Texto(Cuadro()), L"C:\\quieto.html");
}

}  // namespace
}  // namespace tildora::prueba
