// The texts of the main window's criteria lists, made from the entity table.
#pragma once

#include <string>

namespace tildora::ventanas {

// "á --> &aacute;" and so on, an empty line between groups, "\r\n" after every line.
std::string TextoLista(int indice);

}  // namespace tildora::ventanas
