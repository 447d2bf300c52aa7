#include "RutaPegada.h"

#include <cctype>
#include <optional>

namespace tildora::ventanas {

namespace {

constexpr std::string_view kEspacios = " \t";

std::string_view SinEspacios(std::string_view texto) {
  const auto inicio = texto.find_first_not_of(kEspacios);
  if (inicio == std::string_view::npos) return {};
  return texto.substr(inicio, texto.find_last_not_of(kEspacios) - inicio + 1);
}

int Hexadecimal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" as the byte it stands for; nothing when a "%" has no two hexadecimal digits after it.
std::optional<std::string> Decodificar(std::string_view texto) {
  std::string bytes;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != '%') {
      bytes += texto[i];
      continue;
    }
    // Both digits must lie inside the text, so "%4" at its end is refused. "%C3" gives 12 * 16 + 3
    // = 195, the first byte of a UTF-8 "ñ".
    const int alto = i + 2 < texto.size() ? Hexadecimal(texto[i + 1]) : -1;
    const int bajo = alto >= 0 ? Hexadecimal(texto[i + 2]) : -1;
    if (bajo < 0) return std::nullopt;
    bytes += static_cast<char>(alto * 16 + bajo);
    i += 2;
  }
  return bytes;
}

// ASCII letters in either case; `minusculas` is written in lower case.
bool Empieza(std::string_view texto, std::string_view minusculas) {
  if (texto.size() < minusculas.size()) return false;
  for (std::size_t i = 0; i < minusculas.size(); ++i) {
    // tolower is undefined for negative values, which bytes of UTF-8 letters are where char is
    // signed.
    if (std::tolower(static_cast<unsigned char>(texto[i])) != minusculas[i]) return false;
  }
  return true;
}

// "file://host/path": the local path, or a share on Windows.
std::optional<std::string> RutaDeUri(std::string_view uri, bool rutasWindows) {
  constexpr std::string_view kFile = "file://";
  if (!Empieza(uri, kFile)) return std::nullopt;
  std::string_view resto = uri.substr(kFile.size());
  const std::size_t barra = resto.find('/');
  if (barra == std::string_view::npos) return std::nullopt;
  const std::string_view anfitrion = resto.substr(0, barra);
  // The exact length keeps a host that merely begins with "localhost" from passing as local.
  const bool local =
      anfitrion.empty() || (anfitrion.size() == 9 && Empieza(anfitrion, "localhost"));
  // Decoded after the host is split off, so an encoded "%2F" cannot move the border between host
  // and path.
  std::optional<std::string> ruta = Decodificar(resto.substr(barra));
  if (!ruta || (!local && !rutasWindows)) return std::nullopt;
  if (!rutasWindows) return ruta;
  std::string windows = local ? std::string() : "\\\\" + std::string(anfitrion);
  // "/C:/web" is the drive's path "C:\web".
  const bool unidad = local && ruta->size() >= 3 && (*ruta)[2] == ':' &&
                      std::isalpha(static_cast<unsigned char>((*ruta)[1]));
  windows += unidad ? ruta->substr(1) : *ruta;
  for (char& c : windows) c = c == '/' ? '\\' : c;
  return windows;
}

}  // namespace

std::string RutaPegada(std::string_view texto, bool rutasWindows, std::string_view casa) {
  std::string_view ruta = SinEspacios(texto);
  // The size check keeps a lone quote from counting as both the opening and the closing one.
  if (ruta.size() >= 2 && ruta.front() == '"' && ruta.back() == '"') {
    ruta = SinEspacios(ruta.substr(1, ruta.size() - 2));
  }
  if (std::optional<std::string> local = RutaDeUri(ruta, rutasWindows)) return *local;
  if (!rutasWindows && !casa.empty() && ruta.substr(0, 2) == "~/") {
    std::string enCasa(casa);
    if (enCasa.back() != '/') enCasa += '/';
    return enCasa + std::string(ruta.substr(2));
  }
  return std::string(ruta);
}

}  // namespace tildora::ventanas
