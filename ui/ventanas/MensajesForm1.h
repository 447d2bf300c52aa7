// What Form1's GUARDAR and Examinar show, exactly as the user reads it (UTF-8).
#pragma once

#include <string>
#include <string_view>

#include "Resultado.h"

namespace tildora::ventanas {

inline constexpr std::string_view kTituloError = "Error";
inline constexpr std::string_view kMensajeRutaVacia =
    "Introduce en 'Origen' el fichero que quieras convertir.";
// Asked before it converts. A lone CR between the lines, no LF.
inline constexpr std::string_view kMensajeConfirmar = "Se sobreescribirá el fichero.\r¿Continuar?";
inline constexpr std::string_view kMensajeOrigen =
    "No se puede abrir el fichero de origen. Comprueba la ruta.";
inline constexpr std::string_view kMensajeDestino =
    "No se puede abrir el fichero de destino. Comprueba la ruta.";
inline constexpr std::string_view kMensajeReemplazo =
    "No se puede reemplazar el fichero de origen. El fichero no se ha modificado.";
inline constexpr std::string_view kMensajeConversion =
    "Error al convertir el fichero. El fichero de origen no se ha modificado.";
inline constexpr std::string_view kMensajeCambiado =
    "El fichero de origen ha cambiado durante la conversión. No se ha reemplazado.";
inline constexpr std::string_view kMensajeSinCasa =
    "No se encuentra la carpeta personal (HOME). El fichero de origen no se ha modificado.";
inline constexpr std::string_view kMensajeTurno =
    "Otra conversión está en curso. Inténtalo de nuevo cuando termine.";
// Examinar, for a chosen path longer than the system takes.
inline constexpr std::string_view kMensajeRutaLarga =
    "La ruta del fichero elegido es demasiado larga. Elige un fichero con una ruta más corta.";

// The box's text for a conversion that failed; a folder at fault is named in it.
std::string MensajeFallo(const Fallo& fallo);

}  // namespace tildora::ventanas
