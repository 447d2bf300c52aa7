/*
 * Walks a folder tree depth first and gathers its pages, along with errors for what could not be
 * opened, listed or checked. Recorrer keeps a stack of open levels, each with its listed entries
 * and a cursor, and takes the next entry from the deepest one. AbrirRaiz, Entrar and Listar do the
 * system's part, and the order Listar leaves the entries in is the order of the results.
 */
#include "Recorrido.h"

#include <set>

#include "RecorridoSistema.h"

namespace tildora {
namespace {

#ifdef _WIN32
constexpr char kSeparador = '\\';
#else
constexpr char kSeparador = '/';
#endif

bool Termina(std::string_view nombre, std::string_view extension) {
  // A name that is nothing but the extension, such as ".htm", does not count.
  if (nombre.size() <= extension.size()) return false;
  const std::string_view final = nombre.substr(nombre.size() - extension.size());
  for (std::size_t i = 0; i < final.size(); ++i) {
    const char c =
        final[i] >= 'A' && final[i] <= 'Z' ? static_cast<char>(final[i] - 'A' + 'a') : final[i];
    if (c != extension[i]) return false;
  }
  return true;
}

}  // namespace

bool EsPagina(std::string_view nombre) {
  return Termina(nombre, ".htm") || Termina(nombre, ".html");
}

std::string Unir(const std::string& carpeta, std::string_view nombre) {
  std::string ruta = carpeta;
  if (!ruta.empty() && ruta.back() != '/' && ruta.back() != kSeparador) ruta += kSeparador;
  return ruta.append(nombre);
}

Recorrido Recorrer(const std::string& carpeta) {
  using recorrido::Entrada;
  using recorrido::Nivel;
  using recorrido::Tipo;
  Recorrido recorrido;
  // A list of folders on the way down rather than recursion: a deep tree needs no deep stack.
  // Their identities are known, so that a folder mounted inside itself is not walked again and
  // again.
  std::vector<Nivel> niveles(1);
  if (!recorrido::AbrirRaiz(carpeta, niveles[0], recorrido)) return recorrido;
  niveles[0].ruta = carpeta;
  std::set<Identidad> camino{niveles[0].identidad};
  // A failed listing does not end the walk: the entries read before the failure are still visited.
  if (const std::error_code error = recorrido::Listar(niveles[0])) {
    recorrido.errores.push_back({carpeta, FalloRecorrido::Listar, error});
  }
  while (!niveles.empty()) {
    Nivel& nivel = niveles.back();
    if (nivel.siguiente == nivel.entradas.size()) {
      // Only the folders on the current way down stay in the set, so one folder reached twice
      // through separate branches is no loop.
      camino.erase(nivel.identidad);
      niveles.pop_back();
      continue;
    }
    Entrada entrada = std::move(nivel.entradas[nivel.siguiente++]);
    std::string ruta = Unir(nivel.ruta, entrada.nombre);
    switch (entrada.tipo) {
      case Tipo::Pagina: {
        std::string apertura = Unir(nivel.apertura, entrada.nombre);
        // The shared handle keeps the folder open after its level is popped.
        recorrido.paginas.push_back({nivel.carpeta, std::move(entrada.nombre), entrada.identidad,
                                     std::move(ruta), std::move(apertura)});
        break;
      }
      case Tipo::Fallo:
        recorrido.errores.push_back({std::move(ruta), FalloRecorrido::Comprobar, entrada.error});
        break;
      case Tipo::Carpeta: {
        Nivel debajo;
        // Entrar has already noted any error worth telling.
        if (!recorrido::Entrar(nivel, entrada.nombre, ruta, debajo, recorrido)) break;
        if (!camino.insert(debajo.identidad).second) {
          recorrido.errores.push_back({std::move(ruta), FalloRecorrido::Bucle, {}});
          break;
        }
        debajo.ruta = std::move(ruta);
        if (const std::error_code error = recorrido::Listar(debajo)) {
          recorrido.errores.push_back({debajo.ruta, FalloRecorrido::Listar, error});
        }
        niveles.push_back(std::move(debajo));  // `nivel` is not used after this
        break;
      }
    }
  }
  return recorrido;
}

}  // namespace tildora
