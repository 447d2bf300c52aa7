#include "LanzadorQt.h"

#include <QProcess>
#include <QString>

#include "TextoQt.h"

namespace tildora::qt {

void LanzadorQt::Lanzar(std::string_view lineaOrden, int) {
  // The program's name, then its argument: everything after the first space, as one.
  const QString linea = Texto(lineaOrden);
  const qsizetype espacio = linea.indexOf(u' ');
  QString programa = espacio < 0 ? linea : linea.left(espacio);
  const QStringList argumentos = espacio < 0 ? QStringList() : QStringList{linea.mid(espacio + 1)};
  if (programa.compare(QLatin1String("EXPLORER"), Qt::CaseInsensitive) == 0) {
    programa = QStringLiteral("xdg-open");
  }
  QProcess::startDetached(programa, argumentos);
}

}  // namespace tildora::qt
