/*
 * Passes the address as a single argument to a detached xdg-open; a command line without one does
 * nothing.
 */
#include "LanzadorQt.h"

#include <QProcess>
#include <QString>

#include "TextoQt.h"

namespace tildora::qt {

void LanzadorQt::Lanzar(std::string_view lineaOrden, int) {
  if (const auto direccion = capa::DireccionDeExplorer(lineaOrden)) {
    QProcess::startDetached(QStringLiteral("xdg-open"), {Texto(*direccion)});
  }
}

}  // namespace tildora::qt
