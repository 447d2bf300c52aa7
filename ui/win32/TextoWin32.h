// Text between the layer (UTF-8), the wide window functions (UTF-16) and the A functions of
// files, message boxes and the open-file dialog (the system's code page, Windows-1252 here).
#pragma once

#include <string>
#include <string_view>

namespace tildora::win32 {

std::wstring Amplio(std::string_view utf8);
std::string Utf8(std::wstring_view amplio);

// Characters that the code page lacks become "?".
std::string Ansi(std::string_view utf8);
std::string Utf8DeAnsi(std::string_view ansi);

// The UTF-16 position of the character with this index (characters counted as code points).
int PosicionAmplia(std::wstring_view texto, int caracteres);

}  // namespace tildora::win32
