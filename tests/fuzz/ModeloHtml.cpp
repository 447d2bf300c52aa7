/*
 * Labels the characters of a page with the HTML context they lie in, by walking the whole text
 * with one cursor, i_. Leer steps over text until a "<", Menor picks the construct that starts
 * there, and its reader marks a range in lugares_ and leaves i_ past the construct. A finished tag
 * goes to Emitir, which keeps the svg and math scopes in pila_ and sends raw elements on to Crudo,
 * which reads their end tag through LeerEtiqueta again. Characters that nothing marks keep the
 * default context, and a last pass over the text adds the backslash flag.
 */
#include "ModeloHtml.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tildora::modelo {
namespace {

// HTML's own white space: a vertical tab or a no-break space is not in it, so it becomes part of a
// name or value.
bool Espacio(char32_t c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool Letra(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Folds A to Z alone, so the Kelvin sign U+212A never comes to equal "k".
char32_t Minuscula(char32_t c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Lowercase ASCII; nothing when a character lies beyond it.
std::optional<std::string> Ascii(std::u32string_view texto) {
  std::string s;
  for (const char32_t c : texto) {
    if (c >= 0x80) return std::nullopt;
    s += static_cast<char>(Minuscula(c));
  }
  return s;
}

// An exact comparison, so `nombre` must already be lowercase; an empty name is in none of the
// lists used here.
bool EsUna(const std::string& nombre, std::initializer_list<const char*> lista) {
  return std::any_of(lista.begin(), lista.end(), [&](const char* n) { return nombre == n; });
}

// Start tags that cannot stand inside svg or math: in Emitir each of these ends the foreign scopes
// on top of the stack.
const std::initializer_list<const char*> kRupturas = {
    "b",      "big",  "blockquote", "body",  "br",   "center", "code",    "dd",   "div",
    "dl",     "dt",   "em",         "embed", "h1",   "h2",     "h3",      "h4",   "h5",
    "h6",     "head", "hr",         "i",     "img",  "li",     "listing", "menu", "meta",
    "nobr",   "ol",   "p",          "pre",   "ruby", "s",      "small",   "span", "strong",
    "strike", "sub",  "sup",        "table", "tt",   "u",      "ul",      "var"};

struct Atributo {
  std::u32string nombre, valor;
  bool conValor = false;
};

struct Etiqueta {
  std::string nombre;  // lowercase; empty when it holds a character beyond ASCII
  // `autocierre` needs the "/" right before the ">": "<svg/>" sets it, "<svg / >" does not.
  bool cierre = false, autocierre = false;
  std::vector<Atributo> atributos;
  // The first attribute of that name, as HTML keeps it.
  const Atributo* Buscar(const char* buscado) const {
    for (const Atributo& a : atributos) {
      // Names match in any ASCII case; one with a character beyond ASCII gives nullopt, which
      // equals no string.
      if (Ascii(a.nombre) == std::string(buscado)) return &a;
    }
    return nullptr;
  }
};

// An open svg or math element (`foraneo`), or an element inside one where HTML rules hold again.
// `anidados` counts further elements of the same name opened within, so that only the matching end
// tag closes the scope. `vacio` lasts until the first start tag inside an HTML scope and decides
// whether CDATA is still possible there.
struct Ambito {
  bool foraneo;
  std::string nombre;
  int anidados = 0;
  bool vacio = true;
};

class Lector {
 public:
  explicit Lector(std::u32string_view texto) : t_(texto), lugares_(texto.size()) {}

  std::vector<Lugar> Leer() {
    // Each branch of Menor moves i_ forward, which is what ends this loop.
    while (i_ < t_.size()) {
      if (t_[i_] == '<') {
        Menor();
      } else {
        ++i_;
      }
    }
    for (std::size_t k = 0; k < t_.size(); ++k) {
      // Counted on the raw text, whatever the context. After three backslashes the first two pair
      // off and the third escapes, so the flag is set; after two it is not.
      std::size_t barras = 0;
      while (barras < k && t_[k - 1 - barras] == '\\') ++barras;
      lugares_[k].trasBarra = barras % 2 == 1;
    }
    return lugares_;
  }

 private:
  // Gives 0 past the end, which matches no character it is compared with, so looking ahead needs
  // no bounds check.
  char32_t En(std::size_t k) const { return k < t_.size() ? t_[k] : 0; }

  // Half open: `hasta` itself is not marked, and an empty range marks nothing.
  void Marcar(std::size_t desde, std::size_t hasta, Contexto contexto) {
    for (std::size_t k = desde; k < std::min(hasta, t_.size()); ++k)
      lugares_[k].contexto = contexto;
  }

  // The text from k starts with `s`, in any case or exactly.
  bool Empieza(std::size_t k, std::string_view s, bool cualquierCaso) const {
    if (k + s.size() > t_.size()) return false;
    for (std::size_t j = 0; j < s.size(); ++j) {
      // Only the text is folded, so `s` must be lowercase when any case will do.
      const char32_t c = cualquierCaso ? Minuscula(t_[k + j]) : t_[k + j];
      if (c != static_cast<unsigned char>(s[j])) return false;
    }
    return true;
  }

  // When `s` is missing the result is the text's length, so an unclosed construct runs to the end
  // of the page.
  std::size_t Buscar(std::size_t desde, std::u32string_view s) const {
    const std::size_t k = t_.find(s, desde);
    return k == std::u32string_view::npos ? t_.size() : k;
  }

  // Only the innermost scope counts: in a foreignObject within an svg this is false.
  bool EnForaneo() const { return !pila_.empty() && pila_.back().foraneo; }

  void Menor() {
    const char32_t c = En(i_ + 1);
    if (Letra(c)) {
      LeerEtiqueta(false);
    } else if (c == '/' && Letra(En(i_ + 2))) {
      LeerEtiqueta(true);
    } else if (c == '/' && En(i_ + 2) == '>') {
      // "</>" yields nothing, so its three characters keep the default context.
      i_ += 3;
    } else if (c == '/' && i_ + 2 < t_.size()) {
      // "</" before anything else opens a comment up to the next ">". At the very end of the text
      // it stays text and falls to the last branch.
      Hasta(i_ + 2, U">", Contexto::Comentario);
    } else if (c == '!') {
      Declaracion();
    } else if (c == '?') {
      Hasta(i_ + 1, U">", Contexto::Instruccion);
    } else {
      // Steps over the "<" alone, so that in "<<p>" the second one still opens a tag.
      ++i_;
    }
  }

  // From i_ up to the end of `fin` (or of the text), all in one context.
  void Hasta(std::size_t desde, std::u32string_view fin, Contexto contexto) {
    const std::size_t k = Buscar(desde, fin);
    // `fin` stays unmarked, which changes nothing that counts, as it is ASCII.
    Marcar(i_, k, contexto);
    i_ = std::min(t_.size(), k + fin.size());
  }

  void Declaracion() {
    const std::size_t k = i_ + 2;
    if (Empieza(k, "--", false)) {
      // "<!-->" and "<!--->" are complete comments. Without these two cases the search below would
      // run on to a later "-->" and take the text between.
      const std::size_t j = k + 2;
      if (En(j) == '>') {
        i_ = j + 1;
      } else if (Empieza(j, "->", false)) {
        i_ = j + 2;
      } else {
        // Whichever closing comes first wins. In "<!--x--!>" b is 5 and a is the length, 9, so the
        // comment is marked up to 5 and i_ becomes 9.
        const std::size_t a = Buscar(j, U"-->"), b = Buscar(j, U"--!>");
        Marcar(i_, std::min(a, b), Contexto::Comentario);
        i_ = std::min(t_.size(), a <= b ? a + 3 : b + 4);
      }
    } else if (Empieza(k, "doctype", true)) {
      // The first ">" ends it, even one within quotes.
      Hasta(k, U">", Contexto::Doctype);
    } else if (Empieza(k, "[CDATA[", false) && !pila_.empty() &&
               (pila_.back().foraneo || pila_.back().vacio)) {
      // CDATA exists in foreign content, and in an HTML scope that no start tag has entered yet,
      // where the open element is still the svg or math one. Elsewhere "<![CDATA[" is a comment
      // that ends at the first ">".
      Hasta(k, U"]]>", Contexto::Cdata);
    } else {
      Hasta(k, U">", Contexto::Comentario);
    }
  }

  // A tag from i_, its end tag already known when `cierre`. Leaves i_ past it.
  void LeerEtiqueta(bool cierre) {
    Etiqueta e;
    e.cierre = cierre;
    // `cierre` adds one, to step over the "/".
    std::size_t k = i_ + 1 + cierre;
    const std::size_t inicioNombre = k;
    while (k < t_.size() && !Espacio(t_[k]) && t_[k] != '/' && t_[k] != '>') ++k;
    // A name beyond ASCII becomes empty and matches no element, yet the tag is still read to its
    // end.
    e.nombre = Ascii(t_.substr(inicioNombre, k - inicioNombre)).value_or("");
    Marcar(i_, k, Contexto::Etiqueta);
    while (true) {
      // A "/" between attributes counts as white space, unless ">" follows: then k is left on that
      // ">".
      while (k < t_.size() && (Espacio(t_[k]) || t_[k] == '/')) {
        if (t_[k] == '/' && En(k + 1) == '>') {
          e.autocierre = true;
          ++k;
          break;
        }
        ++k;
      }
      if (k >= t_.size()) {
        i_ = k;
        return;  // the page ends in the tag, which never comes into being
      }
      if (t_[k] == '>') break;
      // An attribute: its name (which may start with "="), then its value.
      Atributo a;
      // The first character is taken whatever it is, so every attribute moves k on; "<a =b>" has
      // one named "=b".
      const std::size_t inicio = k++;
      while (k < t_.size() && !Espacio(t_[k]) && t_[k] != '/' && t_[k] != '>' && t_[k] != '=') ++k;
      a.nombre = std::u32string(t_.substr(inicio, k - inicio));
      Marcar(inicio, k, Contexto::Etiqueta);
      // Looks ahead with j, since white space may stand before the "=". Without an "=" k stays,
      // and the next turn skips that space: "a = b" is one attribute, "a b" two.
      std::size_t j = k;
      while (j < t_.size() && Espacio(t_[j])) ++j;
      if (En(j) == '=') {
        k = j + 1;
        while (k < t_.size() && Espacio(t_[k])) ++k;
        const bool estilo = Ascii(a.nombre) == std::string("style");
        const Contexto valor = estilo ? Contexto::AtributoEstilo : Contexto::Atributo;
        a.conValor = true;
        if (En(k) == '"' || En(k) == '\'') {
          // An unclosed quote takes the rest of the text; k then reaches the end and the next turn
          // returns without a tag.
          const std::size_t cierra = Buscar(k + 1, std::u32string(1, t_[k]));
          a.valor = std::u32string(t_.substr(k + 1, cierra - k - 1));
          Marcar(k + 1, cierra, valor);
          k = std::min(t_.size(), cierra + 1);
        } else if (En(k) != '>') {
          // Only white space or ">" ends an unquoted value, so "<a href=x/>" has the value "x/"
          // and does not close itself.
          const std::size_t desde = k;
          while (k < t_.size() && !Espacio(t_[k]) && t_[k] != '>') ++k;
          a.valor = std::u32string(t_.substr(desde, k - desde));
          Marcar(desde, k, valor);
        }
      }
      e.atributos.push_back(a);
    }
    // Must come before Emitir, which marks raw content from i_ onwards.
    i_ = k + 1;
    Emitir(e);
  }

  // What the tree builder does with a tag, as far as the tokenizer's states go.
  void Emitir(const Etiqueta& e) {
    const bool fuente = e.nombre == "font" && !e.cierre &&
                        (e.Buscar("color") || e.Buscar("face") || e.Buscar("size"));
    // As end tags only p and br break out; the listed names do so as start tags, and font only
    // with one of the three attributes above.
    const bool rompe = e.nombre == "p" || e.nombre == "br" ||
                       (!e.cierre && (fuente || EsUna(e.nombre, kRupturas)));
    // Stops at the nearest HTML scope: in "<svg><desc><math><b>" the math scope goes, while desc
    // and svg stay.
    if (rompe) {
      while (EnForaneo()) pila_.pop_back();
    }
    const auto entrar = [&](bool foraneo) {
      // Holds 16 scopes at most; a deeper one is not recorded, and the sixteenth goes on ruling.
      if (pila_.size() < 16) pila_.push_back({foraneo, e.nombre});
    };
    if (EnForaneo()) {
      Ambito& a = pila_.back();
      if (e.cierre) {
        // The count is tested before it drops. In "<svg><svg></svg></svg>" it is 1 at the first
        // end tag, which leaves 0, and the second one closes the scope.
        if (e.nombre == a.nombre && a.anidados-- == 0) pila_.pop_back();
      } else if (!e.autocierre) {
        const Atributo* codificacion = e.Buscar("encoding");
        const auto html = codificacion ? Ascii(codificacion->valor) : std::nullopt;
        if (e.nombre == a.nombre) {
          ++a.anidados;
        } else if (a.nombre == "svg" ? EsUna(e.nombre, {"foreignobject", "desc", "title"})
                                     : EsUna(e.nombre, {"mi", "mo", "mn", "ms", "mtext"}) ||
                                           (e.nombre == "annotation-xml" && html &&
                                            EsUna(*html, {"text/html", "application/xhtml+xml"}))) {
          // An element inside svg or math whose content is HTML again, until its end tag.
          entrar(false);
        }
      }
      // Here script, style, title and the like do not switch to raw text: their content goes on
      // being read as markup.
      return;
    }
    if (!pila_.empty() && !e.cierre) pila_.back().vacio = false;
    if (!pila_.empty() && MismoAmbito(pila_.back().nombre, e.nombre)) {
      if (!e.cierre) {
        ++pila_.back().anidados;
      } else if (pila_.back().anidados-- == 0) {
        // Back to the foreign scope beneath, from which this one was opened.
        pila_.pop_back();
      }
    }
    if (e.cierre) return;
    if (e.nombre == "script") {
      Crudo("script", TipoDeGuion(e), true);
    } else if (e.nombre == "style") {
      Crudo("style", Contexto::Estilo, false);
    } else if (EsUna(e.nombre, {"xmp", "iframe", "noembed", "noframes"})) {
      Crudo(e.nombre, Contexto::Crudo, false);
    } else if (EsUna(e.nombre, {"title", "textarea"})) {
      Crudo(e.nombre, Contexto::Rcdata, false);
    } else if (e.nombre == "plaintext") {
      // Nothing closes plaintext, not even its own end tag.
      Marcar(i_, t_.size(), Contexto::Crudo);
      i_ = t_.size();
    } else if (EsUna(e.nombre, {"svg", "math"}) && !e.autocierre) {
      entrar(true);
    }
  }

  // The MathML text integration points count as one name.
  static bool MismoAmbito(const std::string& a, const std::string& b) {
    const auto texto = [](const std::string& n) {
      return EsUna(n, {"mi", "mo", "mn", "ms", "mtext"});
    };
    // So "</mo>" closes a scope that "<mi>" opened.
    return a == b || (texto(a) && texto(b));
  }

  static Contexto TipoDeGuion(const Etiqueta& e) {
    const Atributo* tipo = e.Buscar("type");
    const Atributo* lenguaje = e.Buscar("language");
    // A `type` that is present decides alone, and an empty one means script; `language` counts
    // only without it.
    if (tipo ? tipo->valor.empty() : !lenguaje || lenguaje->valor.empty()) return Contexto::Guion;
    if (!tipo) {
      const auto l = Ascii(lenguaje->valor);
      // language="JavaScript1.2" becomes "text/javascript1.2", which is in the list.
      return l && l->size() <= 48 && EsJavaScript("text/" + *l) ? Contexto::Guion : Contexto::Crudo;
    }
    std::u32string_view valor = tipo->valor;
    const std::size_t puntoYComa = valor.find(';');
    std::u32string_view esencia = valor.substr(0, puntoYComa);
    while (!esencia.empty() && Espacio(esencia.front())) esencia.remove_prefix(1);
    while (!esencia.empty() && Espacio(esencia.back())) esencia.remove_suffix(1);
    const auto e8 = Ascii(esencia);
    // The limit matters for "+json" types, which can have any length; the listed names are far
    // shorter.
    if (!e8 || e8->size() > 48) return Contexto::Crudo;
    const bool parametros = puntoYComa != std::u32string_view::npos;
    const bool guion = EsJavaScript(*e8) || EsUna(*e8, {"module", "importmap", "speculationrules"});
    // "text/javascript;charset=utf-8" has a parameter and so is no script, while a JSON type keeps
    // its meaning with one.
    return (guion && !parametros) || EsJson(*e8) ? Contexto::Guion : Contexto::Crudo;
  }

  static bool EsJavaScript(const std::string& tipo) {
    return EsUna(tipo,
                 {"application/ecmascript", "application/javascript", "application/x-ecmascript",
                  "application/x-javascript", "text/ecmascript", "text/javascript",
                  "text/javascript1.0", "text/javascript1.1", "text/javascript1.2",
                  "text/javascript1.3", "text/javascript1.4", "text/javascript1.5", "text/jscript",
                  "text/livescript", "text/x-ecmascript", "text/x-javascript"});
  }

  static bool EsJson(const std::string& tipo) {
    const std::size_t barra = tipo.find('/');
    if (barra == std::string::npos || barra == 0) return false;
    const std::string subtipo = tipo.substr(barra + 1);
    // More than "+json" is needed after the slash: "a/b+json" counts, "a/+json" does not.
    return tipo == "application/json" || tipo == "text/json" ||
           (subtipo.size() > 5 && subtipo.compare(subtipo.size() - 5, 5, "+json") == 0);
  }

  // The element's own end tag at k: "</", its name in any case, then white space, "/" or ">".
  bool FinPropio(std::size_t k, const std::string& nombre) const {
    // "</title" at the very end of the text does not count, as En gives 0 there.
    return Empieza(k, "</", false) && Empieza(k + 2, nombre, true) &&
           (Espacio(En(k + 2 + nombre.size())) || En(k + 2 + nombre.size()) == '/' ||
            En(k + 2 + nombre.size()) == '>');
  }

  // "<script", "</script" and the like at k: `barra` after "<", then the name, then white space,
  // "/" or ">", whose position it returns.
  std::optional<std::size_t> Marca(std::size_t k, bool barra) const {
    const std::size_t n = k + 1 + barra;
    if (En(k) != '<' || (barra && En(k + 1) != '/')) return std::nullopt;
    std::size_t fin = n;
    while (Letra(En(fin))) ++fin;
    const char32_t tras = En(fin);
    if (fin == t_.size() || !(Espacio(tras) || tras == '/' || tras == '>')) return std::nullopt;
    if (Ascii(t_.substr(n, fin - n)) != std::string("script")) return std::nullopt;
    return fin;
  }

  // Raw text from i_ to the element's end tag, whose attributes are read as a tag's.
  void Crudo(const std::string& nombre, Contexto contexto, bool guion) {
    std::size_t k = i_;
    if (guion) {
      // Script data: after "<!--" a "<script" opens a part that only "</script" closes, and
      // "-->" ends both.
      enum { Normal, Escapado, Doble } modo = Normal;
      // Dashes just before k, two at most, so "--->" closes as "-->" does.
      int guiones = 0;
      while (k < t_.size()) {
        const char32_t c = t_[k];
        // In "<!--<script>a</script>b</script>" the first end tag only leads from Doble back to
        // Escapado; the second ends the element.
        if (modo != Doble && FinPropio(k, nombre)) break;
        if (modo == Normal) {
          if (Empieza(k, "<!--", false)) {
            modo = Escapado;
            // The opening's own dashes count, so "<!-->" is back to Normal at once.
            guiones = 2;
            k += 4;
          } else {
            ++k;
          }
          continue;
        }
        if (c == '-') {
          guiones = std::min(guiones + 1, 2);
          ++k;
          continue;
        }
        if (c == '>' && guiones == 2) {
          modo = Normal;
          ++k;
          continue;
        }
        guiones = 0;
        if (const auto fin = Marca(k, modo == Doble)) {
          modo = modo == Doble ? Escapado : Doble;
          k = *fin + 1;
          continue;
        }
        ++k;
      }
    } else {
      while (k < t_.size() && !FinPropio(k, nombre)) ++k;
    }
    Marcar(i_, k, contexto);
    i_ = k;
    // This cannot recurse further, as Emitir returns on an end tag before it reaches the raw
    // elements.
    if (k < t_.size()) LeerEtiqueta(true);
  }

  // A view: the caller's text must outlive the reader.
  std::u32string_view t_;
  std::vector<Lugar> lugares_;
  std::size_t i_ = 0;
  // Foreign and HTML scopes alternate, a foreign one at the bottom: each kind is opened only from
  // the other, or from the bare page.
  std::vector<Ambito> pila_;
};

}  // namespace

std::vector<Lugar> Lugares(std::u32string_view texto) {
  return Lector(texto).Leer();
}

bool DeclaracionXml(std::u32string_view texto) {
  // The length is checked before the sixth character is read, so "<?xml" alone is false.
  return texto.substr(0, 5) == U"<?xml" && texto.size() > 5 && Espacio(texto[5]);
}

}  // namespace tildora::modelo
