// The path a text pasted into Origen stands for. Users paste paths in the forms their tools copy
// them in: with spaces around, in double quotes (Windows' "Copy as path"), as a file:// address
// (a browser, a file manager), from the home folder as "~/" (a Linux shell). A text that names
// an existing file as it stands is that file: a name may begin or end with a space.
#pragma once

#include <string>
#include <string_view>

namespace tildora::ventanas {

// How the system writes paths: "C:\web\x.html" and "\\servidor\recurso\x.html", or "/web/x.html".
#ifdef _WIN32
inline constexpr bool kRutasWindows = true;
#else
inline constexpr bool kRutasWindows = false;
#endif

// The path the text stands for, in the system's own form (UTF-8); the text itself when it is in
// no such form. "~/" stands for `casa` only where it is not empty. Spaces and tabs around the
// text and around its quoted path go; a file:// address is percent-decoded, and one for another
// host is a share on Windows and is left as it is elsewhere.
std::string RutaPegada(std::string_view texto, bool rutasWindows, std::string_view casa);

}  // namespace tildora::ventanas
