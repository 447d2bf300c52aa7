// The program's fixed paths, written as on Windows. On Windows they are used as they stand;
// elsewhere drive "C:" is a folder of the user's (UbicarUnidad) and the names below it are these.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tildora {

inline constexpr std::string_view RutaTemporal = R"(C:\WINDOWS\TEMP\temp.web)";
inline constexpr std::string_view DirTemporal = RutaTemporal.substr(0, RutaTemporal.rfind('\\'));
inline constexpr std::string_view DirSistema = DirTemporal.substr(0, DirTemporal.rfind('\\'));

// The last part of one of those paths: "WINDOWS", "TEMP", "temp.web".
constexpr std::string_view Nombre(std::string_view ruta) {
  return ruta.substr(ruta.rfind('\\') + 1);
}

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

}  // namespace tildora
