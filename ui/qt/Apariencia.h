// How the layer's units, colours, fonts and pictures look in Qt.
#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include "Definiciones.h"
#include "TextoQt.h"

namespace tildora::qt {

// Twips at the screen's resolution, in pixels per inch.
int Pixeles(capa::Twips twips, double ppp);
double PuntosPorPulgada();  // of the primary screen

// A colour of the layer: 0x00BBGGRR, or a system colour taken from the palette.
QColor ColorQt(capa::Color color, const QPalette& paleta);

// The colour of a widget's text, whatever its kind.
void PonerFrente(QWidget& widget, capa::Color color);

QFont FuenteQt(const capa::Fuente& fuente);  // an empty face: the default dialog font
void SustituirFuentes();                     // the Windows faces by the fonts the system carries

QIcon IconoPrograma();
QPixmap Imagen(capa::Recurso recurso);
QCursor CursorMano();

}  // namespace tildora::qt
