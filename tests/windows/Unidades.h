// The extra Wine drives that the test run maps: one on a folder of its own, one small and full.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tildora {

inline constexpr const char* kUnidadOtra = "TILDORA_UNIDAD_OTRA";
inline constexpr const char* kUnidadLlena = "TILDORA_UNIDAD_LLENA";

// The drive ("X:") that the variable names, when it is mapped.
inline std::optional<std::string> UnidadMapeada(const char* variable) {
  const char* letra = std::getenv(variable);
  if (!letra || !*letra) return std::nullopt;
  if (::GetDriveTypeA((std::string(letra) + "\\").c_str()) == DRIVE_NO_ROOT_DIR) {
    return std::nullopt;
  }
  return std::string(letra);
}

inline std::optional<std::string> UnidadOtra() {
  return UnidadMapeada(kUnidadOtra);
}
inline std::optional<std::string> UnidadLlena() {
  return UnidadMapeada(kUnidadLlena);
}

}  // namespace tildora
