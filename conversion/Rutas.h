// The program's fixed paths, written as on Windows and mapped onto this platform.
#pragma once

#include <string>
#include <string_view>

namespace tildora {

inline constexpr std::string_view RutaTemporal = R"(C:\WINDOWS\TEMP\temp.web)";
inline constexpr std::string_view DirTemporal = R"(C:\WINDOWS\TEMP)";
inline constexpr std::string_view DirSistema = R"(C:\WINDOWS)";

// Windows: the path as it stands. Elsewhere drive "C:" is the per-user folder
// ${XDG_STATE_HOME:-$HOME/.local/state}/tildora and "\" becomes "/".
std::string RutaLocal(std::string_view rutaWindows);

}  // namespace tildora
