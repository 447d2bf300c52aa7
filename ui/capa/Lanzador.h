// Starts a command line without waiting for it; its result is not used.
#pragma once

#include <cctype>
#include <optional>
#include <string_view>

namespace tildora::capa {

inline constexpr int kVentanaMinimizada = 2;  // starts minimized and active

class Lanzador {
 public:
  virtual void Lanzar(std::string_view lineaOrden, int estadoVentana) = 0;

 protected:
  ~Lanzador() = default;
};

// The address of "EXPLORER <address>" (the name in any letter case), the one line the program
// starts. A backend opens it by the system's own means and runs no other line: a program found
// by name could be one that the program's or the current folder holds.
inline std::optional<std::string_view> DireccionDeExplorer(std::string_view lineaOrden) {
  constexpr std::string_view kExplorer = "EXPLORER ";
  if (lineaOrden.size() <= kExplorer.size()) return std::nullopt;
  for (std::size_t i = 0; i < kExplorer.size(); ++i) {
    const auto c = static_cast<unsigned char>(lineaOrden[i]);
    if (std::toupper(c) != kExplorer[i]) return std::nullopt;
  }
  return lineaOrden.substr(kExplorer.size());
}

}  // namespace tildora::capa
