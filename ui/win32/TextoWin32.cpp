#include "TextoWin32.h"

#include <windows.h>

namespace tildora::win32 {

namespace {

std::wstring Convertir(UINT paginaCodigos, std::string_view texto) {
  if (texto.empty()) return {};
  const int n = ::MultiByteToWideChar(paginaCodigos, 0, texto.data(),
                                      static_cast<int>(texto.size()), nullptr, 0);
  std::wstring amplio(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(paginaCodigos, 0, texto.data(), static_cast<int>(texto.size()),
                        amplio.data(), n);
  return amplio;
}

std::string Convertir(UINT paginaCodigos, std::wstring_view amplio) {
  if (amplio.empty()) return {};
  const int n =
      ::WideCharToMultiByte(paginaCodigos, 0, amplio.data(), static_cast<int>(amplio.size()),
                            nullptr, 0, nullptr, nullptr);
  std::string texto(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(paginaCodigos, 0, amplio.data(), static_cast<int>(amplio.size()),
                        texto.data(), n, nullptr, nullptr);
  return texto;
}

}  // namespace

std::wstring Amplio(std::string_view utf8) {
  return Convertir(CP_UTF8, utf8);
}

std::string Utf8(std::wstring_view amplio) {
  return Convertir(CP_UTF8, amplio);
}

std::string Ansi(std::string_view utf8) {
  return Convertir(CP_ACP, Amplio(utf8));
}

std::string Utf8DeAnsi(std::string_view ansi) {
  return Utf8(Convertir(CP_ACP, ansi));
}

int PosicionAmplia(std::wstring_view texto, int caracteres) {
  int posicion = 0;
  for (; caracteres > 0 && posicion < static_cast<int>(texto.size()); --caracteres) {
    posicion += IS_HIGH_SURROGATE(texto[posicion]) ? 2 : 1;
  }
  return posicion < static_cast<int>(texto.size()) ? posicion : static_cast<int>(texto.size());
}

}  // namespace tildora::win32
