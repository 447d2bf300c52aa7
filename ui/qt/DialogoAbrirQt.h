// The open-file dialog in Qt: Qt's own dialog, in Spanish, with the settings of the Windows one.
#pragma once

#include <QWidget>

#include "Plataforma.h"

namespace tildora::qt {

capa::Eleccion AbrirFichero(QWidget* propietario, const capa::DialogoAbrir& dialogo);

}  // namespace tildora::qt
