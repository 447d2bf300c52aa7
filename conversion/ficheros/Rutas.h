// The program's fixed paths, written as on Windows and mapped onto this platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tildora {

inline constexpr std::string_view RutaTemporal = R"(C:\WINDOWS\TEMP\temp.web)";
inline constexpr std::string_view DirTemporal = R"(C:\WINDOWS\TEMP)";
inline constexpr std::string_view DirSistema = R"(C:\WINDOWS)";

#ifndef _WIN32
// Where drive "C:" lies: below a folder that must exist already (the home folder, or the one
// that holds XDG_STATE_HOME), the folders that are made when missing, the drive's own last.
struct UbicacionUnidad {
  std::string base;
  std::vector<std::string> debajo;
};
// ${XDG_STATE_HOME:-$HOME/.local/state}/tildora; nothing without an absolute XDG_STATE_HOME or
// home folder (from HOME, or the user's entry when HOME is unset).
std::optional<UbicacionUnidad> UbicarUnidad();
#endif

// Windows: the path as it stands. Elsewhere drive "C:" is the per-user folder above and "\"
// becomes "/"; empty when there is no such folder.
std::string RutaLocal(std::string_view rutaWindows);

}  // namespace tildora
