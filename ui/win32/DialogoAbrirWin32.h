// The open-file dialog: the OPENFILENAME record of the wide functions, filled from the layer's
// settings, with Spanish texts on the dialog wherever the system shows another language.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include "Plataforma.h"

namespace tildora::win32 {

capa::Eleccion AbrirFichero(BOOL(WINAPI* elegir)(LPOPENFILENAMEW), HWND propietario,
                            HINSTANCE instancia, const capa::DialogoAbrir& dialogo);

}  // namespace tildora::win32
