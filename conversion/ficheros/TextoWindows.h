// Windows: the program's text and paths are UTF-8 everywhere inside it; the system's are UTF-16.
// Every path meets the file API in the long form of the wide functions, never in a code page.
#pragma once

#include <string>
#include <string_view>

namespace tildora {

// An invalid UTF-8 sequence, or an unpaired surrogate the other way, becomes U+FFFD.
std::wstring Utf16(std::string_view utf8);
std::string Utf8(std::wstring_view utf16);

// The path made absolute (as the system resolves ".", "..", "/" and a path relative to the
// current directory) in the form that no length limit applies to: "\\?\C:\..." on a drive,
// "\\?\UNC\servidor\recurso\..." on a share; a device ("\\.\CON") as the system names it.
// Empty when the path is not valid UTF-8 or holds a NUL: no file may be taken for another.
std::wstring RutaLarga(std::string_view ruta);

// Whether a name comes before another in the order Windows lists them: by name, letter case
// aside.
bool NombreAntes(std::wstring_view a, std::wstring_view b);

}  // namespace tildora
