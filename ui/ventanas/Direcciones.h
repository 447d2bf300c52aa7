// The author's addresses, shown in the windows.
#pragma once

#include <string_view>

namespace tildora::ventanas {

inline constexpr std::string_view kPaginaInicio = "https://tildora.example/";
inline constexpr std::string_view kCorreo = "quelmar@tildora.example";

}  // namespace tildora::ventanas
