// Stands for Windows' EXPLORER beside the window tests, which start it first from there: writes
// down the command line and window state it was started with, in the file the tests name.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main() {
  const char* registro = std::getenv("TILDORA_REGISTRO_EXPLORER");
  if (!registro) return 1;
  STARTUPINFOA inicio{};
  inicio.cb = sizeof inicio;
  ::GetStartupInfoA(&inicio);
  std::FILE* salida = std::fopen(registro, "wb");
  if (!salida) return 1;
  std::fprintf(salida, "%s\n%u\n", ::GetCommandLineA(),
               inicio.dwFlags & STARTF_USESHOWWINDOW ? inicio.wShowWindow : 0xFFFFu);
  return std::fclose(salida) == 0 ? 0 : 1;
}
