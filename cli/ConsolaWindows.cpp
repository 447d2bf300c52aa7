#include <windows.h>

#include "Consola.h"

namespace tildora {

void PrepararConsola() {
  ::SetConsoleOutputCP(::GetACP());
}

std::string ParaConsola(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int largo = static_cast<int>(utf8.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), largo, nullptr, 0);
  std::wstring amplio(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), largo, amplio.data(), n);
  const int m = ::WideCharToMultiByte(CP_ACP, 0, amplio.data(), n, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(m), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, amplio.data(), n, ansi.data(), m, nullptr, nullptr);
  return ansi;
}

}  // namespace tildora
