// The homepage link on Wine: red while pressed, blue again, the launch line, the hand cursor.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "BancoWin32.h"

namespace tildora::prueba {
namespace {

constexpr COLORREF kAzul = RGB(0, 0, 255), kRojo = RGB(255, 0, 0);

class EnlaceWin32 : public VentanasWin32 {
 protected:
  void SetUp() override {
    VentanasWin32::SetUp();
    if (IsSkipped()) return;
    registro_ = *dir / "explorer.txt";
    ::SetEnvironmentVariableA("TILDORA_REGISTRO_EXPLORER", registro_.c_str());
  }
  void TearDown() override {
    ::SetEnvironmentVariableA("TILDORA_REGISTRO_EXPLORER", nullptr);
    VentanasWin32::TearDown();
  }
  HWND Etiqueta(int posicion) { return Controles(Form1())[posicion]; }
  HWND Enlace() { return Etiqueta(14); }  // Texto(4)
  // What the program started, as the stand-in for EXPLORER beside this test wrote it down.
  std::string Lanzado(int limiteMs = 5000) {
    banco->Esperar([&] { return Existe(registro_); }, limiteMs);
    banco->Bombear(100);
    return Existe(registro_) ? Leer(registro_) : std::string();
  }

  std::string registro_;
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
    EXPECT_EQ(Lanzado(), "EXPLORER https://tildora.example/\n2\n");  // SW_SHOWMINIMIZED
  }
}

TEST_F(EnlaceWin32, SoltarFueraTambienLanza) {
  RatonEn(Enlace(), 20, 8);
  Boton(MOUSEEVENTF_LEFTDOWN);
  banco->Bombear(100);
  RatonEn(Etiqueta(13), 10, 8);  // over Texto(3)
  Boton(MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(Lanzado(), "EXPLORER https://tildora.example/\n2\n");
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
