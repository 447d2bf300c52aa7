/*
 * Finds how many UTF-16 units a number of characters takes, since the edit controls count their
 * selection in units.
 */
#include "TextoWin32.h"

#include <windows.h>

namespace tildora::win32 {

int PosicionAmplia(std::wstring_view texto, int caracteres) {
  int posicion = 0;
  for (; caracteres > 0 && posicion < static_cast<int>(texto.size()); --caracteres) {
    posicion += IS_HIGH_SURROGATE(texto[static_cast<std::size_t>(posicion)]) ? 2 : 1;
  }
  // A lone high surrogate at the end steps one past it.
  return posicion < static_cast<int>(texto.size()) ? posicion : static_cast<int>(texto.size());
}

}  // namespace tildora::win32
