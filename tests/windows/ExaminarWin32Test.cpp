// The source file browser on Wine: the OPENFILENAMEW record as passed, the real dialog in
// Spanish, and what reaches the source box and the conversion.
#include <windows.h>

#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BancoWin32.h"
#include "TextoWindows.h"

namespace tildora::prueba {
namespace {

using namespace std::string_literals;

class ExaminarWin32 : public VentanasWin32 {
 protected:
  void SetUp() override {
    inicial_ = Actual();
    VentanasWin32::SetUp();
  }
  void TearDown() override {
    Dialogo::respuesta = nullptr;
    // Out of the test's folder first, or it cannot be removed.
    ::SetCurrentDirectoryW(Utf16(inicial_).c_str());
    VentanasWin32::TearDown();
  }
  static std::string Actual() {
    wchar_t actual[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, actual);
    return Utf8(actual);
  }
  // The test's folder with "\\", where the next dialog starts.
  std::string Carpeta() {
    std::string carpeta = dir->Ruta();
    std::replace(carpeta.begin(), carpeta.end(), '/', '\\');
    ::SetCurrentDirectoryW(Utf16(carpeta).c_str());
    return carpeta;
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
  Dialogo::respuesta = [](LPOPENFILENAMEW) { return FALSE; };
  Examinar();
  ASSERT_EQ(Dialogo::registros.size(), 1u);
  const RegistroAbrir& r = Dialogo::registros[0];
  EXPECT_EQ(r.tamano, 76u);
  EXPECT_EQ(r.dueno, Form1());
  EXPECT_EQ(r.instancia, ::GetModuleHandleW(nullptr));
  EXPECT_EQ(r.filtro, L"Página Web (*.htm, *.html)\0*.htm; *.html\0Todos los archivos\0*.*\0\0"s);
  // Empty, so that the name field opens empty, and room for the longest path Windows takes.
  EXPECT_EQ(r.maxFichero, 32768u);
  EXPECT_EQ(r.fichero, std::wstring(r.maxFichero, L'\0'));
  EXPECT_EQ(r.nombre, std::wstring(254, L' ') + L'\0');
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
    std::wstring buffer;  // what the dialog leaves in the file buffer
    std::wstring cuadro;  // what the box then holds
  };
  const std::wstring larga = L"C:\\" + std::wstring(300, L'n') + L".html";
  const Caso casos[] = {
      {FALSE, L"C:\\no\\cuenta.html", L"antes"},  // cancel or error: the box stays
      {TRUE, L"C:\\web\\página.html", L"C:\\web\\página.html"},
      {TRUE, L"C:\\u\\Ānna.html", L"C:\\u\\Ānna.html"},  // outside the ANSI code page
      {TRUE, L"C:\\日本\\日本.html", L"C:\\日本\\日本.html"},
      {TRUE, larga, larga},                               // beyond the old 254
      {TRUE, L"   C:\\web\\a.html", L"C:\\web\\a.html"},  // leading spaces dropped
      {TRUE, L"C:\\b.html\0    resto"s, L"C:\\b.html"},   // up to the first NUL
  };
  for (const Caso& caso : casos) {
    ::SetWindowTextW(Cuadro(), L"antes");
    Dialogo::respuesta = [&caso](LPOPENFILENAMEW registro) {
      caso.buffer.copy(registro->lpstrFile, caso.buffer.size());
      registro->lpstrFile[caso.buffer.size()] = L'\0';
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
  ::CreateDirectoryW(Utf16(carpeta).c_str(), nullptr);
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
    ::SetWindowTextW(nombre, Utf16(elegido).c_str());
    Pulsar(dialogo, IDOK);
  }});
  EXPECT_EQ(Texto(Cuadro()), Utf16(elegido));
  EXPECT_EQ(_stricmp(Actual().c_str(), carpeta.c_str()), 0) << Actual();

  Dialogo::respuesta = [](LPOPENFILENAMEW) { return FALSE; };
  Examinar();
  EXPECT_EQ(_stricmp(Dialogo::registros.back().inicial.c_str(), carpeta.c_str()), 0);
}

// The name field of the system's dialog, as the user types into it: it opens empty, takes a
// name typed after a click and End, and the dialog hands the whole path back.
TEST_F(ExaminarWin32, NombreTecleado) {
  const std::string carpeta = Carpeta();
  struct Caso {
    std::wstring tecleado;
    std::wstring cuadro;  // after the folder and a "\\"
  };
  const Caso casos[] = {
      {L"index.html", L"index.html"},
      {L"Ānna.html", L"Ānna.html"},
      {L"日本.html", L"日本.html"},
  };
  for (const Caso& caso : casos) {
    ::SetWindowTextW(Cuadro(), L"antes");
    std::wstring alAbrir = L"(none)";
    Examinar({[&](HWND dialogo) {
      HWND nombre = ::GetDlgItem(dialogo, edt1);
      if (!nombre) nombre = ::GetDlgItem(dialogo, cmb13);
      ASSERT_TRUE(nombre);
      alAbrir = Texto(nombre);
      Clic(nombre);
      Tecla(VK_END);
      Escribir(caso.tecleado);
      Tecla(VK_RETURN);
    }});
    EXPECT_EQ(alAbrir, L"");
    EXPECT_EQ(Texto(Cuadro()), Utf16(carpeta) + L"\\" + caso.cuadro);
  }
}

// A file whose name lies outside the system's code page, picked in the dialog, is the file
// that GUARDAR converts; the one its name would map to in that code page is left alone.
TEST_F(ExaminarWin32, ElegidoYConvertido) {
  const std::string carpeta = Carpeta();
  const std::string pagina = "<p>Canci\xF3n</p>\r\n", convertida = "<p>Canci&oacute;n</p>\r\n";
  for (const char* nombre : {"Ānna.html", "Anna.html", "日本.html"}) {
    Escribir(*dir / nombre, pagina);
  }
  for (const char* elegido : {"Ānna.html", "日本.html"}) {
    Examinar({[&](HWND dialogo) {
      HWND nombre = ::GetDlgItem(dialogo, edt1);
      if (!nombre) nombre = ::GetDlgItem(dialogo, cmb13);
      ASSERT_TRUE(nombre);
      ::SetWindowTextW(nombre, Utf16(elegido).c_str());
      Pulsar(dialogo, IDOK);
    }});
    ASSERT_EQ(Texto(Cuadro()), Utf16(carpeta + "\\" + elegido));
    Modales si({[](HWND) { Tecla(VK_RETURN); }});
    Clic(Controles(Form1())[4]);  // GUARDAR
    banco->Esperar([&] { return si.Bien() && !DialogoAbierto(); }, 15000);
    banco->Bombear(200);  // time for a box beyond the confirmation
    EXPECT_TRUE(si.Bien()) << elegido;
    EXPECT_EQ(Leer(*dir / elegido), convertida) << elegido;
    Escribir(*dir / elegido, pagina);
  }
  EXPECT_EQ(Leer(*dir / "Anna.html"), pagina);
}

TEST_F(ExaminarWin32, CancelarDejaElCuadro) {
  ::SetWindowTextW(Cuadro(), L"C:\\quieto.html");
  Examinar({[](HWND dialogo) { Pulsar(dialogo, IDCANCEL); }});
  EXPECT_EQ(Texto(Cuadro()), L"C:\\quieto.html");
}

}  // namespace
}  // namespace tildora::prueba
