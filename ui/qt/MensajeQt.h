// Message boxes in Qt, with the icons and Spanish buttons of the Windows ones.
#pragma once

#include <QWidget>
#include <string_view>

#include "CuadroMensaje.h"

namespace tildora::qt {

capa::Respuesta MostrarMensaje(QWidget* propietario, std::string_view texto, capa::Estilo estilo,
                               std::string_view titulo);

}  // namespace tildora::qt
