// The homepage link on Wine: red while pressed, blue again, the address opened by the browser
// registered for https (a stand-in) with the window state, never by an EXPLORER.exe planted in
// the current folder or beside the program; the hand cursor.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "BancoWin32.h"
#include "TextoWindows.h"

namespace tildora::prueba {
namespace {

constexpr COLORREF kAzul = RGB(0, 0, 255), kRojo = RGB(255, 0, 0);
constexpr wchar_t kOrdenHttps[] = L"https\\shell\\open\\command";

std::wstring Barras(std::string ruta) {
  for (char& c : ruta) c = c == '/' ? '\\' : c;
  return Utf16(ruta);
}

// The stand-in browser, as the shell starts it for the address (SW_SHOWMINIMIZED).
std::string Abierto() {
  return "navegador.exe|\"" + Utf8(Barras(TILDORA_NAVEGADOR)) +
         "\" \"https://tildora.example/\"|2\n";
}

class EnlaceWin32 : public VentanasWin32 {
 protected:
  void SetUp() override {
    inicial_.resize(MAX_PATH);
    inicial_.resize(::GetCurrentDirectoryW(MAX_PATH, inicial_.data()));
    VentanasWin32::SetUp();
    if (IsSkipped()) return;
    registro_ = *dir / "lanzados.txt";
    ::SetEnvironmentVariableA("TILDORA_REGISTRO_LANZADOS", registro_.c_str());
    // The browser for https, as the shell finds it; the prefix's own is put back afterwards.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, kOrdenHttps, 0, nullptr, 0,
                                KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &claveHttps_, nullptr),
              ERROR_SUCCESS);
    wchar_t anterior[1024] = {};
    DWORD largo = sizeof anterior - sizeof(wchar_t);
    if (::RegQueryValueExW(claveHttps_, nullptr, nullptr, nullptr,
                           reinterpret_cast<BYTE*>(anterior), &largo) == ERROR_SUCCESS) {
      ordenAnterior_ = anterior;
    }
    PonerOrden(L"\"" + Barras(TILDORA_NAVEGADOR) + L"\" \"%1\"");
    // An EXPLORER.exe beside the program (the build puts one there) and in the current folder,
    // where Examinar leaves it after a page is chosen.
    wchar_t programa[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, programa, MAX_PATH);
    std::wstring plantado = programa;
    plantado = plantado.substr(0, plantado.find_last_of(L'\\') + 1) + L"EXPLORER.exe";
    ASSERT_NE(::GetFileAttributesW(plantado.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(::CopyFileW(plantado.c_str(), Barras(*dir / "EXPLORER.exe").c_str(), FALSE));
    ASSERT_TRUE(::SetCurrentDirectoryW(Barras(dir->Ruta()).c_str()));
  }
  void TearDown() override {
    ::SetEnvironmentVariableA("TILDORA_REGISTRO_LANZADOS", nullptr);
    if (claveHttps_) {
      PonerOrden(ordenAnterior_);
      ::RegCloseKey(claveHttps_);
    }
    ::SetCurrentDirectoryW(inicial_.c_str());
    VentanasWin32::TearDown();
  }
  void PonerOrden(const std::wstring& orden) {
    const std::size_t bytes = (orden.size() + 1) * sizeof(wchar_t);
    ::RegSetValueExW(claveHttps_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(orden.c_str()),
                     static_cast<DWORD>(bytes));
  }
  HWND Etiqueta(int posicion) { return Controles(Form1())[posicion]; }
  HWND Enlace() { return Etiqueta(14); }  // Texto(4)
  // What was started, one line each, as the stand-ins wrote it down; once the first has come,
  // a while for any other.
  std::string Lanzado(int limiteMs = 5000) {
    banco->Esperar([&] { return Existe(registro_); }, limiteMs);
    banco->Bombear(300);
    return Existe(registro_) ? Leer(registro_) : std::string();
  }

  std::wstring inicial_;
  std::string registro_;
  HKEY claveHttps_ = nullptr;
  std::wstring ordenAnterior_;
};

TEST_F(EnlaceWin32, PulsarYSoltarConCualquierBoton) {
  const DWORD botones[][2] = {{MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
                              {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP},
                              {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP}};
  for (const auto& boton : botones) {
    ::DeleteFileA(registro_.c_str());
    EXPECT_EQ(ColorTexto(Enlace()), kAzul);
    RatonEn(Enlace(), 20, 8);
    Boton(boton[0]);
    EXPECT_TRUE(banco->Esperar([&] { return ColorTexto(Enlace()) == kRojo; }, 2000));
    banco->Bombear(100);
    EXPECT_FALSE(Existe(registro_)) << "launched on the press";
    Boton(boton[1]);
    EXPECT_TRUE(banco->Esperar([&] { return ColorTexto(Enlace()) == kAzul; }, 2000));
    EXPECT_EQ(Lanzado(), Abierto());
  }
}

TEST_F(EnlaceWin32, SoltarFueraTambienLanza) {
  RatonEn(Enlace(), 20, 8);
  Boton(MOUSEEVENTF_LEFTDOWN);
  banco->Bombear(100);
  RatonEn(Etiqueta(13), 10, 8);  // over Texto(3)
  Boton(MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(Lanzado(), Abierto());
  EXPECT_EQ(ColorTexto(Enlace()), kAzul);
}

TEST_F(EnlaceWin32, OtrasEtiquetasNoHacenNada) {
  for (int posicion : {1, 9, 13}) {  // Texto(0), Texto(2), Texto(3)
    const COLORREF antes = ColorTexto(Etiqueta(posicion));
    Clic(Etiqueta(posicion));
    Clic(Etiqueta(posicion), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    banco->Bombear(300);
    EXPECT_EQ(ColorTexto(Etiqueta(posicion)), antes) << posicion;
  }
  EXPECT_EQ(Lanzado(500), "");
  EXPECT_EQ(ColorTexto(Enlace()), kAzul);
}

TEST_F(EnlaceWin32, CursorDeMano) {
  const HCURSOR mano = banco->plataforma().cursorMano();
  ASSERT_TRUE(mano);
  ICONINFO info{};
  ASSERT_TRUE(::GetIconInfo(mano, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 6u);  // the fingertip
  EXPECT_EQ(info.yHotspot, 0u);
  BITMAP mascara{};
  ::GetObjectW(info.hbmMask, sizeof mascara, &mascara);
  EXPECT_EQ(mascara.bmWidth, 32);
  EXPECT_EQ(mascara.bmHeight, info.hbmColor ? 32 : 64);  // monochrome: AND and XOR masks
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);

  RatonEn(Enlace(), 20, 8);
  EXPECT_TRUE(banco->Esperar([&] { return ::GetCursor() == mano; }, 2000));
  RatonEn(Etiqueta(13), 10, 8);
  EXPECT_TRUE(banco->Esperar([&] { return ::GetCursor() != mano; }, 2000));
}

}  // namespace
}  // namespace tildora::prueba
