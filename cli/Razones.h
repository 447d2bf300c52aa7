// The system's reasons for a failure, as the tool words them.
#pragma once

#include <string>
#include <system_error>

namespace tildora {

// The reason in Spanish, in lower case, from errno or GetLastError alike ("permiso denegado");
// one the tool has no words for is given by its number.
std::string Razon(std::error_code error);

}  // namespace tildora
