// How much of a page's text the conversion turns into character references.
#pragma once

namespace tildora {

// Letras: the letters of TablaEntidades, as the window converts them. Todo: every character
// beyond ASCII, so that the text no longer depends on the page's encoding.
enum class Alcance { Letras, Todo };

}  // namespace tildora
