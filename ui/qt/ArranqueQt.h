// Starts Qt for the window program. Where Qt can reach no display it would end the program with
// its own English message and an abort; the program then says so in Spanish and ends with 1.
#pragma once

#include <QApplication>
#include <memory>

namespace tildora::qt {

// Qt takes no argument of the program's: its own options stay out of a file's way.
std::unique_ptr<QApplication> IniciarQt(char* programa);

}  // namespace tildora::qt
