// Message boxes in Qt, styled and answered as Windows numbers them.
#pragma once

#include <QWidget>
#include <string_view>

namespace tildora::qt {

int MostrarMensaje(QWidget* propietario, std::string_view texto, int estilo,
                   std::string_view titulo);

}  // namespace tildora::qt
