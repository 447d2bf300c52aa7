// The tool's own texts are UTF-8; a Windows console shows the system's code page, in which the
// file names typed on the command line already come.
#pragma once

#include <string>
#include <string_view>

namespace tildora {

// Makes the console show the code page that ParaConsola writes.
void PrepararConsola();
std::string ParaConsola(std::string_view utf8);

}  // namespace tildora
