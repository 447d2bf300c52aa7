/*
 * Reads the arguments from left to right in one pass and returns at the first one that settles the
 * outcome: help, version or a usage error. If none does, the result asks for the window, with the
 * file name or an empty one. Nothing is printed here: the text goes back in mensaje for the caller
 * to write.
 */
#include "Arranque.h"

#include "Version.h"

namespace tildora::ventanas {

namespace {

// The address macros must be string literals, since they are joined to the text at compile time.
constexpr std::string_view kAyuda =
    "Uso: tildora [FICHERO]\n"
    "Abre la ventana de Tildora, que convierte en su sitio las vocales con acento, la ç y la ñ\n"
    "del texto de una página HTML en sus referencias con nombre (á pasa a &aacute;); las\n"
    "etiquetas no cambian. Con FICHERO, Origen ya lo lleva escrito, y nada se convierte hasta\n"
    "que pulses GUARDAR.\n"
    "\n"
    "Opciones:\n"
    "  -h, --help     muestra esta ayuda\n"
    "      --version  muestra la versión\n"
    "\n"
    "Para convertir ficheros sin ventana, usa tildora-cli.\n"
    "\n"
    "Página de Tildora: " TILDORA_PAGINA
    "\n"
    "Si algo no funciona como dice esta ayuda, escribe a " TILDORA_CORREO "\n";

constexpr std::string_view kPrueba = "Prueba «tildora --help» para más información.\n";

Arranque Uso(std::string_view problema) {
  return {
      Arranque::Accion::Uso, {}, "tildora: " + std::string(problema) + "\n" + std::string(kPrueba)};
}

}  // namespace

Arranque LeerArgumentos(const std::vector<std::string>& argumentos) {
  Arranque arranque;
  bool opciones = true;
  for (const std::string& argumento : argumentos) {
    if (opciones && argumento == "--") {
      // From here on everything is a file name, even "--help" or a second "--".
      opciones = false;
    } else if (opciones && (argumento == "-h" || argumento == "--help"
#ifdef _WIN32
                            || argumento == "/?"
#endif
                            )) {
      return {Arranque::Accion::Ayuda, {}, std::string(kAyuda)};
    } else if (opciones && argumento == "--version") {
      // A lone "-" fails the size test and is taken as a file name.
      return {Arranque::Accion::Version, {}, TILDORA_NOMBRE_VERSION "\n"};
    } else if (opciones && argumento.size() > 1 && argumento[0] == '-') {
      // The order of arguments counts: "a.htm --help" gives the help, but "a.htm b.htm --help"
      // stops here at the second file.
      return Uso("opción desconocida: " + argumento);
    } else if (!arranque.fichero.empty() || argumento.empty()) {
      return Uso(argumento.empty() ? "el nombre del fichero está vacío"
                                   : "la ventana abre un solo fichero; para convertir varios, "
                                     "usa tildora-cli");
    } else {
      arranque.fichero = argumento;
    }
  }
  return arranque;
}

}  // namespace tildora::ventanas
