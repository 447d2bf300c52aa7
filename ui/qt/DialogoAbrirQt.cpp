#include "DialogoAbrirQt.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "TextoQt.h"

namespace tildora::qt {

namespace {

// "Página Web (*.htm, *.html)" with "*.htm; *.html" becomes a Qt filter that shows the
// description alone. Windows matches without regard to case and "*.*" matches every name.
QString FiltroQt(const capa::Filtro& filtro) {
  QStringList patrones;
  for (const QString& patron : Texto(filtro.patrones).split(u';', Qt::SkipEmptyParts)) {
    const QString limpio = patron.trimmed();
    if (limpio == QLatin1String("*.*")) {
      patrones << QStringLiteral("*");
    } else {
      patrones << limpio.toLower() << limpio.toUpper();
    }
  }
  patrones.removeDuplicates();
  return QStringLiteral("%1 (%2)").arg(Texto(filtro.descripcion), patrones.join(u' '));
}

}  // namespace

std::optional<std::string> AbrirFichero(QWidget* propietario, const capa::DialogoAbrir& dialogo) {
  QFileDialog selector(propietario, Texto(dialogo.titulo), Texto(dialogo.dirInicial));
  selector.setOption(QFileDialog::DontUseNativeDialog);
  selector.setOption(QFileDialog::HideNameFilterDetails);
  // A name that does not exist is accepted; Qt's dialog has no read-only box to hide.
  selector.setFileMode(QFileDialog::AnyFile);
  selector.setAcceptMode(QFileDialog::AcceptOpen);
  QStringList filtros;
  for (const capa::Filtro& filtro : dialogo.filtros) filtros << FiltroQt(filtro);
  selector.setNameFilters(filtros);
  if (selector.exec() != QDialog::Accepted || selector.selectedFiles().isEmpty()) return {};
  const QString ruta = QDir::toNativeSeparators(selector.selectedFiles().first());
  // It must fit the buffer, terminating NUL included.
  if (ruta.toUcs4().size() >= dialogo.maxFichero) return {};
  QDir::setCurrent(QFileInfo(ruta).absolutePath());
  return Utf8(ruta);
}

}  // namespace tildora::qt
