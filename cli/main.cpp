// tildora-cli: converts HTML files in place, as the window's GUARDAR does, for scripts.
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Codificaciones.h"
#include "Consola.h"
#include "Mensajes.h"
#include "Motor.h"
#include "Nombres.h"
#include "Progreso.h"
#include "Recorrido.h"
#include "Version.h"

namespace {

using tildora::Alcance;
using tildora::Codificacion;

constexpr int kSalidaBien = 0;
constexpr int kSalidaFallo = 1;
constexpr int kSalidaUso = 2;

constexpr std::string_view kAyuda =
    "Uso: tildora-cli [opciones] FICHERO...\n"
    "Convierte en su sitio cada página HTML: las vocales con acento, la ç y la ñ del texto\n"
    "pasan a sus referencias con nombre (á pasa a &aacute;); las etiquetas no cambian.\n"
    "\n"
    "Opciones:\n"
    "  --all                 convierte todo carácter que no sea ASCII, no solo esas letras:\n"
    "                        con su nombre de HTML 4 (« pasa a &laquo;, € a &euro;) o, si\n"
    "                        no lo tiene, con su número (Č pasa a &#268;); así el texto se\n"
    "                        lee igual en cualquier codificación\n"
    "  -r, --recursive       una CARPETA vale por todos los ficheros .htm y .html que hay\n"
    "                        debajo, en orden; no sigue los enlaces simbólicos\n"
    "  --stdout              escribe el texto convertido en la salida estándar y deja el\n"
    "                        fichero como está\n"
    "  --check               no cambia nada; muestra el nombre de cada fichero que cambiaría\n"
    "                        y termina con 1 si alguno cambiaría\n"
    "  -0, --null            con --check, separa los nombres con un carácter nulo y no con\n"
    "                        un salto de línea, para xargs -0\n"
    "  --encoding COD        lee los ficheros en esa codificación (utf-8, iso-8859-15,\n"
    "                        koi8-r, shift_jis…, con los nombres de la norma Encoding);\n"
    "                        auto, por omisión: la de la marca de orden de bytes, si no la\n"
    "                        que declara la página (<meta charset>, la declaración XML), si\n"
    "                        no utf-8 cuando lo es y si no windows-1252\n"
    "  -h, --help            muestra esta ayuda\n"
    "      --version         muestra la versión\n"
    "\n"
    "En Windows, «*» y «?» en el nombre de un FICHERO (no en sus carpetas) valen por los\n"
    "ficheros que encajan, por orden de nombre, sin carpetas ni ficheros ocultos o de\n"
    "sistema; si no encaja ninguno, se avisa de que no se puede abrir. /? y -? muestran\n"
    "esta ayuda.\n"
    "\n"
    "Estado de salida: 0 si todo fue bien, 1 si algún fichero falló (o cambiaría, con\n"
    "--check), 2 si las opciones no son válidas.\n"
    "\n"
    "Página de Tildora: " TILDORA_PAGINA
    "\n"
    "Si algo no funciona como dice esta ayuda, escribe a " TILDORA_CORREO "\n";

constexpr std::string_view kPrueba = "Prueba «tildora-cli --help» para más información.\n";
// A batch of more files than this shows its progress on a terminal.
constexpr std::size_t kPocos = 3;

enum class Modo { EnSitio, SalidaEstandar, Comprobar };

struct Opciones {
  Modo modo = Modo::EnSitio;
  tildora::Opciones conversion;  // waits for its turn as long as the other conversion runs
  bool recursivo = false;
  bool nulos = false;  // names of --check separated by NUL
  std::vector<tildora::Fichero> ficheros;
};

// The batch's progress line, cleared before anything else is printed.
tildora::Progreso* progreso = nullptr;

// A name or other text the user gave, for standard error: escaped when a person reads it there.
std::string ParaErrores(std::string_view texto) {
  static const bool terminal = tildora::ErroresEnTerminal();
  return terminal ? tildora::Escapar(texto) : std::string(texto);
}

void Error(std::string_view fichero, std::string_view mensaje) {
  if (progreso) progreso->Borrar();
  std::cerr << ParaErrores(fichero) << ": " << mensaje << '\n';
}

// Returns whether the file failed, and for --check whether it would change.
bool Procesar(const Opciones& opciones, const tildora::Fichero& fichero, bool& cambiaria) {
  static const bool salidaEnTerminal = tildora::SalidaEnTerminal();
  const auto resultado = [&] {
    switch (opciones.modo) {
      case Modo::SalidaEstandar:
        // The converted text goes straight to the output, after what the stream holds.
        std::cout.flush();
        return tildora::Convertir(fichero.ruta, opciones.conversion);
      case Modo::Comprobar:
        return tildora::Comprobar(fichero.ruta, opciones.conversion);
      case Modo::EnSitio:
        break;
    }
    return tildora::Guardar(fichero.ruta, opciones.conversion);
  }();
  if (!resultado) {
    Error(fichero.nombre, tildora::Mensaje(resultado.fallo()));
    return true;
  }
  if (opciones.modo == Modo::Comprobar && resultado->cambia) {
    if (progreso) progreso->Borrar();
    std::cout << (salidaEnTerminal ? tildora::Escapar(fichero.nombre) : fichero.nombre)
              << (opciones.nulos ? '\0' : '\n');
    cambiaria = true;
  }
  return false;
}

// Fills the options, or returns the exit status when there is nothing to convert.
std::optional<int> Analizar(int argc, char** argv, Opciones& opciones) {
  bool soloFicheros = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (soloFicheros || arg.empty() || arg[0] != '-' || arg == "-") {
      tildora::AnadirFichero(opciones.ficheros, arg);
    } else if (arg == "--") {
      soloFicheros = true;
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kAyuda;
      return kSalidaBien;
    } else if (arg == "--version") {
      std::cout << TILDORA_NOMBRE_VERSION "\n";
      return kSalidaBien;
    } else if (arg == "--all") {
      opciones.conversion.alcance = Alcance::Todo;
    } else if (arg == "-r" || arg == "--recursive") {
      opciones.recursivo = true;
    } else if (arg == "--stdout") {
      opciones.modo = Modo::SalidaEstandar;
    } else if (arg == "--check") {
      opciones.modo = Modo::Comprobar;
    } else if (arg == "-0" || arg == "--null") {
      opciones.nulos = true;
    } else if (arg == "--encoding" || arg.rfind("--encoding=", 0) == 0) {
      std::string_view valor;
      if (arg == "--encoding") {
        if (++i == argc) {
          std::cerr << "tildora-cli: falta el valor de --encoding\n";
          return kSalidaUso;
        }
        valor = argv[i];
      } else {
        valor = arg.substr(std::strlen("--encoding="));
      }
      const tildora::Significado etiqueta = tildora::BuscarEtiqueta(valor);
      if (valor == "auto") {
        opciones.conversion.codificacion.reset();
      } else if (etiqueta.tipo == tildora::Significado::Tipo::Conocida) {
        opciones.conversion.codificacion = etiqueta.codificacion;
      } else {
        std::cerr << "tildora-cli: codificación no válida: " << ParaErrores(valor)
                  << " (auto o un nombre de la norma Encoding: utf-8, windows-1252, koi8-r…)\n";
        return kSalidaUso;
      }
    } else {
      std::cerr << "tildora-cli: opción desconocida: " << ParaErrores(arg) << '\n' << kPrueba;
      return kSalidaUso;
    }
  }
  if (opciones.ficheros.empty()) {
    std::cerr << "tildora-cli: falta el FICHERO que convertir\n" << kPrueba;
    return kSalidaUso;
  }
  if (opciones.nulos && opciones.modo != Modo::Comprobar) {
    std::cerr << "tildora-cli: --null solo vale con --check\n" << kPrueba;
    return kSalidaUso;
  }
  return std::nullopt;
}

// What was printed for a script to read must not be lost without a word, on a full disk say.
int ComprobarSalida(int estado) {
  if (std::cout.flush()) return estado;
  std::cerr << "tildora-cli: no se puede escribir en la salida estándar\n";
  return estado == kSalidaBien ? kSalidaFallo : estado;
}

// With -r, each folder argument in place of the pages below it; what the walk could not open,
// list or check is reported. Returns whether anything was.
bool Expandir(Opciones& opciones) {
  if (!opciones.recursivo) return false;
  bool fallo = false;
  std::vector<tildora::Fichero> ficheros;
  for (tildora::Fichero& argumento : opciones.ficheros) {
    if (!tildora::EsCarpeta(argumento.ruta)) {
      ficheros.push_back(std::move(argumento));
      continue;
    }
    tildora::Recorrido recorrido = tildora::Recorrer(argumento.ruta);
    for (const tildora::ErrorRecorrido& error : recorrido.errores) {
      Error(error.ruta, tildora::Mensaje(error));
    }
    fallo = fallo || !recorrido.errores.empty();
    for (tildora::PaginaRecorrida& pagina : recorrido.paginas) {
      ficheros.push_back(
          {std::move(pagina.ruta), std::move(pagina.apertura), std::move(pagina.carpeta)});
    }
  }
  opciones.ficheros = std::move(ficheros);
  return fallo;
}

}  // namespace

int main(int argc, char** argv) {
  tildora::PrepararConsola();
  tildora::AnunciarEnMarcha();
  tildora::PrepararArgumentos(argc, argv);
  Opciones opciones;
  if (const auto salida = Analizar(argc, argv, opciones)) return ComprobarSalida(*salida);

  bool fallo = Expandir(opciones), cambiaria = false;
  // Converted text on the same terminal would mix with the line.
  const bool mostrar = opciones.ficheros.size() > kPocos && tildora::ErroresEnTerminal() &&
                       !(opciones.modo == Modo::SalidaEstandar && tildora::SalidaEnTerminal());
  tildora::Progreso linea(opciones.ficheros.size(), mostrar);
  progreso = &linea;
  for (std::size_t i = 0; i < opciones.ficheros.size(); ++i) {
    linea.Mostrar(i, opciones.ficheros[i].nombre);
    fallo = Procesar(opciones, opciones.ficheros[i], cambiaria) || fallo;
    opciones.ficheros[i].carpeta.reset();  // its folder stays open only for the pages to come
  }
  linea.Borrar();
  progreso = nullptr;
  return ComprobarSalida(fallo || cambiaria ? kSalidaFallo : kSalidaBien);
}
