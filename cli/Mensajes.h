// What the tool says of a page that failed, after the page's name: the window's words, and its
// own where the window has none.
#pragma once

#include <string>
#include <string_view>

#include "Recorrido.h"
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
inline constexpr std::string_view kMensajeNoEsTexto =
    "El fichero no es una página de texto. El fichero de origen no se ha modificado.";
// The encoding the page declares goes between the two.
inline constexpr std::string_view kMensajeIlegibleAntes =
    "La página declara una codificación que Tildora no puede leer: ";
inline constexpr std::string_view kMensajeIlegibleDespues =
    ". El fichero de origen no se ha modificado.";
// The folder at fault goes between the two.
inline constexpr std::string_view kMensajeInseguraAntes =
    "La carpeta de trabajo de Tildora no es segura: ";
inline constexpr std::string_view kMensajeInseguraDespues =
    ". El fichero de origen no se ha modificado.";
inline constexpr std::string_view kMensajeSalidaEsOrigen =
    "La salida estándar es el propio fichero de origen; no se escribe en él.";
// What the walk of a -r argument could not do, on the path at fault; the system's reason and a
// full stop follow the first three.
inline constexpr std::string_view kMensajeCarpetaAbrir = "No se puede abrir la carpeta: ";
inline constexpr std::string_view kMensajeCarpetaLeer = "No se puede leer la carpeta: ";
inline constexpr std::string_view kMensajeComprobar = "No se puede comprobar qué es: ";
inline constexpr std::string_view kMensajeBucle =
    "La carpeta es una de las que la contienen; no se recorre otra vez.";

std::string Mensaje(const Fallo& fallo);
// What the walk of a -r argument could not do, with the system's reason.
std::string Mensaje(const ErrorRecorrido& error);

}  // namespace tildora
