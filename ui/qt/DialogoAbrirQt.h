// The open-file dialog in Qt: Qt's own dialog, in Spanish, with the settings of the Windows one.
#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "Plataforma.h"

namespace tildora::qt {

std::optional<std::string> AbrirFichero(QWidget* propietario, const capa::DialogoAbrir& dialogo);

}  // namespace tildora::qt
