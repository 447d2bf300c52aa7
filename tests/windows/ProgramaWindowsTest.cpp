// Tildora.exe as Windows sees the file: its version resource, icon, cursor, picture, manifest;
// and tildora-cli.exe's manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads the two built executables as files, without running them, and checks the resources
// embedded in them. The fixture loads the version block of TILDORA_EXE into a buffer before each
// of its tests, and the tests look values up inside that buffer by path. The tests outside the
// fixture map an executable as data instead and pick fields out of the raw resource bytes by
// offset.
class ProgramaWindows : public testing::Test {
 protected:
  // A fatal failure here makes the framework skip the test body, so no lookup runs on an empty
  // block.
  void SetUp() override {
    DWORD ignorado = 0;
    const DWORD largo = ::GetFileVersionInfoSizeA(TILDORA_EXE, &ignorado);
    ASSERT_GT(largo, 0u) << TILDORA_EXE;
    version_.resize(largo);
    ASSERT_TRUE(::GetFileVersionInfoA(TILDORA_EXE, 0, largo, version_.data()));
  }
  // The result points into version_, so it lasts no longer than the fixture. A missing path gives
  // null and leaves largo untouched; T is taken on trust from the caller.
  template <typename T>
  const T* Valor(const char* ruta, UINT* largo = nullptr) {
    void* valor = nullptr;
    UINT n = 0;
    if (!::VerQueryValueA(version_.data(), ruta, &valor, &n)) return nullptr;
    if (largo) *largo = n;
    return static_cast<const T*>(valor);
  }

  std::vector<char> version_;
};

TEST_F(ProgramaWindows, VersionFija) {
  const auto* fija = Valor<VS_FIXEDFILEINFO>("\\");
  ASSERT_TRUE(fija);
  EXPECT_EQ(fija->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fija->dwFileVersionMS, 0x00010000u);  // 1.0.0.0
  EXPECT_EQ(fija->dwFileVersionLS, 0u);
  EXPECT_EQ(fija->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fija->dwProductVersionLS, 0u);
  // Only bits set in the mask are meaningful, so the others are dropped before the comparison.
  EXPECT_EQ(fija->dwFileFlags & fija->dwFileFlagsMask, 0u);
  EXPECT_EQ(fija->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fija->dwFileType, static_cast<DWORD>(VFT_APP));
  UINT largo = 0;
  const auto* traduccion = Valor<WORD>("\\VarFileInfo\\Translation", &largo);
  ASSERT_TRUE(traduccion);
  // Four bytes are one pair of WORDs, language and code page; a second translation would make it
  // eight.
  ASSERT_EQ(largo, 4u);
  EXPECT_EQ(traduccion[0], 0x0C0A);  // Spanish
  EXPECT_EQ(traduccion[1], 1200);    // Unicode
}

TEST_F(ProgramaWindows, TextosDeVersion) {
  const std::pair<const char*, const char*> campos[] = {
      {"FileVersion", "1.00"},
      {"ProductVersion", "1.00"},
      {"FileDescription", "Tildora 1.0"},
      {"ProductName", "Tildora 1.0"},
      {"InternalName", "Tildora"},
      {"OriginalFilename", "Tildora.exe"},
      {"Comments", "Julio 2001, Quelmar"},
      {"CompanyName", "https://tildora.example/"},
      {"LegalTrademarks", "https://tildora.example/"},
      {"LegalCopyright", "quelmar@tildora.example"},
  };
  for (const auto& [campo, esperado] : campos) {
    // The key is that same pair in hexadecimal: 0x0C0A, then 1200 as 04B0.
    const std::string ruta = std::string(R"(\StringFileInfo\0C0A04B0\)") + campo;
    const char* valor = Valor<char>(ruta.c_str());
    ASSERT_TRUE(valor) << campo;
    EXPECT_STREQ(valor, esperado) << campo;
  }
}

TEST(ProgramaWindowsRecursos, IconoCursorImagenYManifiesto) {
  // Mapped as data, the executable runs no code and its imports are not resolved.
  const HMODULE exe = ::LoadLibraryExA(TILDORA_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(exe);
  // Returns a copy of the bytes, or an empty string when the resource is missing, which the checks
  // on size or content then report.
  const auto recurso = [&](LPCSTR tipo, int id) -> std::string {
    const HRSRC encontrado = ::FindResourceA(exe, MAKEINTRESOURCEA(id), tipo);
    if (!encontrado) return {};
    const auto* datos = static_cast<const char*>(::LockResource(::LoadResource(exe, encontrado)));
    return {datos, ::SizeofResource(exe, encontrado)};
  };
  // The icon has a 32 x 32 image in 256 colours, as both windows show it.
  const std::string grupo = recurso(RT_GROUP_ICON, 1);
  ASSERT_GE(grupo.size(), 6u);
  bool de32 = false;
  // Entries of 14 bytes follow a 6-byte header: with two images the size is 34, and i takes 6 and
  // 20.
  for (std::size_t i = 6; i + 14 <= grupo.size(); i += 14) {
    const auto* entrada = reinterpret_cast<const unsigned char*>(grupo.data() + i);
    // Bytes 0 and 1 are width and height; byte 6 is the low byte of the bit depth, and 8 bits give
    // 256 colours.
    de32 = de32 || (entrada[0] == 32 && entrada[1] == 32 && entrada[6] == 8);
  }
  EXPECT_TRUE(de32);
  // The hand: 32 x 32, monochrome, the hot spot at the fingertip (6, 0).
  const std::string cursores = recurso(RT_GROUP_CURSOR, 2);
  ASSERT_EQ(cursores.size(), 6u + 14u);
  const auto* cursor = reinterpret_cast<const unsigned char*>(cursores.data() + 6);
  // Cursor entries hold their sizes as 16-bit values, low byte first, where icon entries use
  // single bytes.
  EXPECT_EQ(cursor[0] | cursor[1] << 8, 32);  // width
  EXPECT_EQ(cursor[2] | cursor[3] << 8, 64);  // height: the AND and XOR masks
  EXPECT_EQ(cursor[6] | cursor[7] << 8, 1);   // bits per pixel
  // The entry ends with the id of the RT_CURSOR resource that holds the image itself.
  const std::string imagen = recurso(RT_CURSOR, cursor[12] | cursor[13] << 8);
  ASSERT_GE(imagen.size(), 4u);
  // A cursor image starts with its hot spot, x then y, ahead of the bitmap header.
  EXPECT_EQ(imagen[0] | imagen[1] << 8, 6);
  EXPECT_EQ(imagen[2] | imagen[3] << 8, 0);
  // The help artwork at 350 x 262.
  const std::string mapa = recurso(RT_BITMAP, 3);
  // A bitmap resource has no file header, so the info header comes first.
  ASSERT_GE(mapa.size(), sizeof(BITMAPINFOHEADER));
  const auto* cabecera = reinterpret_cast<const BITMAPINFOHEADER*>(mapa.data());
  EXPECT_EQ(cabecera->biWidth, 350);
  EXPECT_EQ(cabecera->biHeight, 262);
  // Common controls 6, DPI awareness, and paths beyond MAX_PATH wherever the system allows.
  const std::string manifiesto = recurso(RT_MANIFEST, 1);
  EXPECT_NE(manifiesto.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
  // Matching from the closing bracket of the tag leaves its attributes free.
  EXPECT_NE(manifiesto.find(">true</dpiAware>"), std::string::npos);
  EXPECT_NE(manifiesto.find(">true</longPathAware>"), std::string::npos);
  ::FreeLibrary(exe);
}

// The command-line tool declares long paths too.
TEST(ProgramaWindowsRecursos, ManifiestoDeLaHerramienta) {
  const HMODULE exe = ::LoadLibraryExA(TILDORA_CLI, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(exe);
  const HRSRC recurso = ::FindResourceA(exe, MAKEINTRESOURCEA(1), RT_MANIFEST);
  ASSERT_TRUE(recurso);
  // The length is passed explicitly because resource data need not end in NUL.
  const std::string manifiesto(
      static_cast<const char*>(::LockResource(::LoadResource(exe, recurso))),
      ::SizeofResource(exe, recurso));
  EXPECT_NE(manifiesto.find(">true</longPathAware>"), std::string::npos);
  ::FreeLibrary(exe);
}

}  // namespace
