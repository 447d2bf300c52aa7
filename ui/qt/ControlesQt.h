// The Qt widget for each kind of control.
#pragma once

#include <QWidget>

#include "Definiciones.h"
#include "FormaQt.h"

namespace tildora::qt {

// Creates the control of the given table row inside its container, placed in pixels, with
// its events sent to the form.
QWidget* CrearControl(const capa::Control& control, int posicion, QWidget& contenedor,
                      FormaQt& forma, double ppp);

}  // namespace tildora::qt
