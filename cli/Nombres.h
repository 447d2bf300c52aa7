// Names as a person reads them on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace tildora {

// The text with its control characters escaped as C writes them ("\n", "\t", "\033"): those of
// C0, DEL, and those of C1 (U+0080 to U+009F, or such a byte that is part of no character). A
// file name must not move the cursor, set the window's title or clear the screen of whoever
// reads it. Every other character, and a byte that is no character, stays as it is.
std::string Escapar(std::string_view texto);

}  // namespace tildora
