// Text between the layer (UTF-8) and the wide window functions (UTF-16): the conversions are
// the engine's own (TextoWindows.h); here what the controls count in.
#pragma once

#include <string_view>

#include "TextoWindows.h"

namespace tildora::win32 {

// The UTF-16 position of the character with this index (characters counted as code points).
int PosicionAmplia(std::wstring_view texto, int caracteres);

}  // namespace tildora::win32
