/*
 * Finds the encoding a page declares in its opening bytes. BuscarDeclaracion compares the byte
 * order marks, then runs Prescan over the tags and last Xml, and the first result that passes
 * Valida wins. Prescan, LeerMeta and LeerAtributo share one Lectura by reference, so each goes on
 * where the one before stopped, and where a reader leaves the cursor matters to its caller.
 * Declarada turns the label text that was found into a Declaracion.
 */
#include "Declaracion.h"

#include <optional>
#include <utility>

namespace tildora {
namespace {

// Of a char or an unsigned char alike.
bool Espacio(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

unsigned char Minuscula(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool Letra(unsigned char c) {
  return Minuscula(c) >= 'a' && Minuscula(c) <= 'z';
}

// The page's bytes from a position, read as the prescan reads them.
class Lectura {
 public:
  explicit Lectura(std::string_view bytes) : bytes_(bytes) {}
  bool Fin() const { return i_ >= bytes_.size(); }
  // Past the end this gives 0, which is no space, letter or delimiter, so callers may look ahead
  // unchecked. A zero byte in the page reads the same; only Fin tells the end.
  unsigned char Byte(std::size_t mas = 0) const {
    return i_ + mas < bytes_.size() ? static_cast<unsigned char>(bytes_[i_ + mas]) : 0;
  }
  // Whether the bytes here are `texto`, in any case.
  bool Empieza(std::string_view texto) const {
    if (bytes_.size() - std::min(i_, bytes_.size()) < texto.size()) return false;
    for (std::size_t k = 0; k < texto.size(); ++k) {
      // Only the page's side is folded, so `texto` must come in lower case.
      if (Minuscula(Byte(k)) != static_cast<unsigned char>(texto[k])) return false;
    }
    return true;
  }
  // Not bounded: i_ may pass the end, which is why Empieza and Pasar clamp it before they use it.
  void Avanzar(std::size_t n = 1) { i_ += n; }
  // To just past the next `texto`, or to the end.
  void Pasar(std::string_view texto) {
    const std::size_t en = bytes_.find(texto, std::min(i_, bytes_.size()));
    i_ = en == std::string_view::npos ? bytes_.size() : en + texto.size();
  }
  void SaltarEspacios() {
    while (!Fin() && Espacio(Byte())) Avanzar();
  }

 private:
  std::string_view bytes_;
  std::size_t i_ = 0;
};

struct Atributo {
  std::string nombre, valor;
};

// The HTML standard's "get an attribute": names and values lower-cased in ASCII.
std::optional<Atributo> LeerAtributo(Lectura& l) {
  while (!l.Fin() && (Espacio(l.Byte()) || l.Byte() == '/')) l.Avanzar();
  // The '>' is not consumed; the caller steps past it once its loop over the attributes ends.
  if (l.Fin() || l.Byte() == '>') return std::nullopt;
  Atributo a;
  for (;; l.Avanzar()) {
    // An attribute that the end of the bytes cuts short is dropped, not returned half read.
    if (l.Fin()) return std::nullopt;
    const unsigned char c = l.Byte();
    // A leading '=' belongs to the name: "=x=1" gives the name "=x" and the value "1".
    if (c == '=' && !a.nombre.empty()) {
      l.Avanzar();
      break;
    }
    if (Espacio(c)) {
      l.SaltarEspacios();
      // A name without a value; the cursor already stands on what follows the spaces.
      if (l.Byte() != '=') return a;
      l.Avanzar();
      break;
    }
    if (c == '/' || c == '>') return a;
    a.nombre += static_cast<char>(Minuscula(c));
  }
  l.SaltarEspacios();
  if (l.Fin()) return std::nullopt;
  // Inside quotes a '>' or a space is part of the value; only the same quote closes it.
  if (const unsigned char comilla = l.Byte(); comilla == '"' || comilla == '\'') {
    for (l.Avanzar(); !l.Fin(); l.Avanzar()) {
      if (l.Byte() == comilla) {
        l.Avanzar();
        return a;
      }
      a.valor += static_cast<char>(Minuscula(l.Byte()));
    }
    return std::nullopt;
  }
  if (l.Byte() == '>') return a;
  for (; !l.Fin(); l.Avanzar()) {
    if (Espacio(l.Byte()) || l.Byte() == '>') return a;
    a.valor += static_cast<char>(Minuscula(l.Byte()));
  }
  return std::nullopt;
}

// The label in a Content-Type's "charset=", as the HTML standard extracts it from a meta.
std::optional<std::string> EtiquetaDeContenido(std::string_view contenido) {
  for (std::size_t i = 0;;) {
    const std::size_t en = contenido.find("charset", i);
    if (en == std::string_view::npos) return std::nullopt;
    i = en + 7;
    while (i < contenido.size() && Espacio(contenido[i])) ++i;
    // This "charset" has no '=' after it, so the search goes on from there. In "text/html;
    // charset=utf-8" the word is at 11, '=' at 18, and the label runs from 19 to 24.
    if (i >= contenido.size() || contenido[i] != '=') continue;
    ++i;
    while (i < contenido.size() && Espacio(contenido[i])) ++i;
    if (i >= contenido.size()) return std::nullopt;
    if (contenido[i] == '"' || contenido[i] == '\'') {
      const std::size_t cierre = contenido.find(contenido[i], i + 1);
      if (cierre == std::string_view::npos) return std::nullopt;
      return std::string(contenido.substr(i + 1, cierre - i - 1));
    }
    std::size_t fin = i;
    while (fin < contenido.size() && !Espacio(contenido[fin]) && contenido[fin] != ';') ++fin;
    return std::string(contenido.substr(i, fin - i));
  }
}

// What a declared label means to a page that is read as bytes of eight bits.
Declaracion Declarada(Declaracion::Origen origen, std::string etiqueta) {
  // Braced initializers run left to right, so the label is looked up before it is moved from.
  Declaracion d{origen, BuscarEtiqueta(etiqueta), std::move(etiqueta)};
  if (d.etiqueta.tipo == Significado::Tipo::Conocida) {
    const Codificacion c = d.etiqueta.codificacion;
    // A declaration legible one byte at a time cannot be in UTF-16, where each of its characters
    // would take two bytes.
    if (c == Codificacion::Utf16le || c == Codificacion::Utf16be) {
      d.etiqueta.codificacion = Codificacion::Utf8;
    } else if (c == Codificacion::XUserDefined) {
      d.etiqueta.codificacion = Codificacion::Windows1252;
    }
  }
  return d;
}

// A Reemplazo label passes too. The searches return an empty Declaracion for nothing found and
// count on it failing here.
bool Valida(const Declaracion& d) {
  return d.etiqueta.tipo != Significado::Tipo::Desconocida;
}

// The attributes of a meta after "<meta": a declaration, or one that counts as none.
Declaracion LeerMeta(Lectura& l) {
  std::string vistos[16];
  std::size_t cuantos = 0;
  bool pragma = false;
  // Where the label came from: one out of content counts only beside http-equiv="content-type",
  // one out of charset needs no such thing. Attributes come in any order, so this is settled after
  // the loop.
  enum class Necesita { Nada, Pragma, NoPragma } necesita = Necesita::Nada;
  std::optional<std::string> charset;
  while (const auto a = LeerAtributo(l)) {
    bool visto = false;
    for (std::size_t k = 0; k < cuantos; ++k) visto = visto || vistos[k] == a->nombre;
    if (visto) continue;
    // A tag may have more names than the array holds; the check keeps the write within it.
    if (cuantos < std::size(vistos)) vistos[cuantos++] = a->nombre;
    if (a->nombre == "http-equiv") {
      pragma = pragma || a->valor == "content-type";
    } else if (a->nombre == "content") {
      // With the unconditional assignment under "charset", this makes a charset attribute win over
      // content whichever comes first.
      if (!charset) {
        if (auto etiqueta = EtiquetaDeContenido(a->valor);
            etiqueta && BuscarEtiqueta(*etiqueta).tipo != Significado::Tipo::Desconocida) {
          charset = std::move(etiqueta);
          necesita = Necesita::Pragma;
        }
      }
    } else if (a->nombre == "charset") {
      charset = a->valor;
      necesita = Necesita::NoPragma;
    }
  }
  if (necesita == Necesita::Nada || (necesita == Necesita::Pragma && !pragma) || !charset) {
    return {};
  }
  return Declarada(Declaracion::Origen::Meta, *charset);
}

Declaracion Prescan(std::string_view bytes) {
  Lectura l(bytes);
  while (!l.Fin()) {
    if (l.Empieza("<!--")) {
      // Only "<!" is skipped, so the opening dashes may also close the comment: in "<!-->" the
      // search finds "-->" at once.
      l.Avanzar(2);
      l.Pasar("-->");
    } else if (l.Empieza("<meta") && (Espacio(l.Byte(5)) || l.Byte(5) == '/')) {
      // Onto the byte after the name, a space or '/'. Requiring one of them sends "<metadata>" to
      // the branch for other tags.
      l.Avanzar(5);
      if (Declaracion d = LeerMeta(l); Valida(d)) return d;
      l.Avanzar();
    } else if (l.Byte() == '<' && (Letra(l.Byte(1)) || (l.Byte(1) == '/' && Letra(l.Byte(2))))) {
      while (!l.Fin() && !Espacio(l.Byte()) && l.Byte() != '>') l.Avanzar();
      // Read only to move the cursor, so that a '>' or a "<meta" inside a quoted value is not
      // taken for markup.
      while (LeerAtributo(l)) {
      }
      l.Avanzar();
    } else if (l.Empieza("<!") || l.Empieza("</") || l.Empieza("<?")) {
      l.Pasar(">");
    } else {
      l.Avanzar();
    }
  }
  return {};
}

// <?xml version="1.0" encoding="…"?> at the very start.
Declaracion Xml(std::string_view bytes) {
  if (bytes.substr(0, 5) != "<?xml" || bytes.size() < 6 || !Espacio(bytes[5])) return {};
  // Without a "?>", find gives npos and substr keeps all the bytes there are.
  const std::string_view declaracion = bytes.substr(0, bytes.find("?>"));
  const std::size_t en = declaracion.find("encoding");
  if (en == std::string_view::npos) return {};
  std::size_t i = en + 8;
  while (i < declaracion.size() && Espacio(declaracion[i])) ++i;
  if (i >= declaracion.size() || declaracion[i] != '=') return {};
  ++i;
  while (i < declaracion.size() && Espacio(declaracion[i])) ++i;
  if (i >= declaracion.size() || (declaracion[i] != '"' && declaracion[i] != '\'')) return {};
  const std::size_t cierre = declaracion.find(declaracion[i], i + 1);
  if (cierre == std::string_view::npos) return {};
  return Declarada(Declaracion::Origen::Xml,
                   std::string(declaracion.substr(i + 1, cierre - i - 1)));
}

}  // namespace

Declaracion BuscarDeclaracion(std::string_view cabecera) {
  cabecera = cabecera.substr(0, kCabeceraDeclaracion);
  const std::pair<std::string_view, Codificacion> marcas[] = {
      {"\xEF\xBB\xBF", Codificacion::Utf8},
      {"\xFF\xFE", Codificacion::Utf16le},
      {"\xFE\xFF", Codificacion::Utf16be},
  };
  for (const auto& [marca, codificacion] : marcas) {
    if (cabecera.substr(0, marca.size()) == marca) {
      return {Declaracion::Origen::Bom, {Significado::Tipo::Conocida, codificacion}, {}};
    }
  }
  // Prescan passes over "<?xml" as far as its '>', so a valid meta further on wins over the XML
  // declaration.
  if (Declaracion d = Prescan(cabecera); Valida(d)) return d;
  if (Declaracion d = Xml(cabecera); Valida(d)) return d;
  return {};
}

}  // namespace tildora
