// How much of a page's text the conversion turns into character references, and how.
#pragma once

namespace tildora {

// Letras: the letters of TablaEntidades, as the window converts them. Todo: every character
// beyond ASCII, so that the text no longer depends on the page's encoding.
enum class Alcance { Letras, Todo };

// How a page is converted, beyond its encoding.
struct ModoConversion {
  ModoConversion(Alcance a = Alcance::Letras) : alcance(a) {}  // NOLINT: an Alcance says the rest
  Alcance alcance;
  // The letters keep every line end as it is, as the whole page always does; otherwise each
  // line ends with CR LF, as the window writes it.
  bool finesDeLinea = false;
  // An XML document (.xhtml): the whole page's references are all numeric.
  bool xml = false;
};

}  // namespace tildora
