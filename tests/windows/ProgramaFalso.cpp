// Stands for a program the window tests may see started: the browser registered for https, or
// an EXPLORER.exe planted where a page's folder could put one. Appends a line to the file the
// tests name: its own name, the command line and the window state it was started with.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
  const char* registro = std::getenv("TILDORA_REGISTRO_LANZADOS");
  if (!registro) return 1;
  char exe[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  const char* nombre = std::strrchr(exe, '\\');
  STARTUPINFOA inicio{};
  inicio.cb = sizeof inicio;
  ::GetStartupInfoA(&inicio);
  std::FILE* salida = std::fopen(registro, "ab");
  if (!salida) return 1;
  std::fprintf(salida, "%s|%s|%u\n", nombre ? nombre + 1 : exe, ::GetCommandLineA(),
               inicio.dwFlags & STARTF_USESHOWWINDOW ? inicio.wShowWindow : 0xFFFFu);
  return std::fclose(salida) == 0 ? 0 : 1;
}
