// The author's addresses, shown in the windows.
#pragma once

#include <string_view>

#include "Version.h"

namespace tildora::ventanas {

inline constexpr std::string_view kPaginaInicio = TILDORA_PAGINA;
inline constexpr std::string_view kCorreo = TILDORA_CORREO;

}  // namespace tildora::ventanas
