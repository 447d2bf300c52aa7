// What the tool says of a page that failed, after the page's name: the window's words.
#pragma once

#include <string>
#include <string_view>

#include "Resultado.h"

namespace tildora {

inline constexpr std::string_view kMensajeRutaVacia =
    "Introduce en 'Origen' el fichero que quieras convertir.";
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
// The folder at fault goes between the two.
inline constexpr std::string_view kMensajeInseguraAntes =
    "La carpeta de trabajo de Tildora no es segura: ";
inline constexpr std::string_view kMensajeInseguraDespues =
    ". El fichero de origen no se ha modificado.";
// A folder below a -r argument.
inline constexpr std::string_view kMensajeCarpeta =
    "No se puede leer la carpeta. Comprueba sus permisos.";

std::string Mensaje(const Fallo& fallo);

}  // namespace tildora
