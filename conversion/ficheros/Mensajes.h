// The texts the conversion shows to the user, exactly as the user reads them (UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace tildora {

inline constexpr std::string_view kTituloError = "Error";
inline constexpr std::string_view kMensajeRutaVacia =
    "Introduce en 'Origen' el fichero que quieras convertir.";
// Asked by the window before it converts. A lone CR, no LF: the line break the box has always
// shown.
inline constexpr std::string_view kMensajeConfirmar = "Se sobreescribirá el fichero.\r¿Continuar?";
inline constexpr std::string_view kMensajeOrigen =
    "No se puede abrir el fichero de origen. Comprueba la ruta.";
inline constexpr std::string_view kMensajeDestino =
    "No se puede abrir el fichero de destino. Comprueba la ruta.";
inline constexpr std::string_view kMensajeReemplazo =
    "No se puede reemplazar el fichero de origen. El fichero no se ha modificado.";
inline constexpr std::string_view kMensajeConversion =
    "Error al convertir el fichero. El fichero de origen no se ha modificado.";
inline constexpr std::string_view kMensajeNoEsTexto =
    "El fichero no es una página de texto. El fichero de origen no se ha modificado.";

inline constexpr std::string_view kMensajeCambiado =
    "El fichero de origen ha cambiado durante la conversión. No se ha reemplazado.";
inline constexpr std::string_view kMensajeSinCasa =
    "No se encuentra la carpeta personal (HOME). El fichero de origen no se ha modificado.";
inline constexpr std::string_view kMensajeTurno =
    "Otra conversión está en curso. Inténtalo de nuevo cuando termine.";

// The encoding the page declares, as it writes it.
inline std::string MensajeCodificacionIlegible(std::string_view nombre) {
  return "La página declara una codificación que Tildora no puede leer: " + std::string(nombre) +
         ". El fichero de origen no se ha modificado.";
}

// The folder at fault is named in the message.
inline std::string MensajeCarpetaInsegura(std::string_view carpeta) {
  return "La carpeta de trabajo de Tildora no es segura: " + std::string(carpeta) +
         ". El fichero de origen no se ha modificado.";
}

}  // namespace tildora
