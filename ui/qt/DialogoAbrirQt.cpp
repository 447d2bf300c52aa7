#include "DialogoAbrirQt.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QSettings>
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

// Qt's file model writes sizes and dates in the system's locale, not the program's, and names
// folders and file types in English; this shows them in Spanish.
class ModeloEspanol final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& indice, int rol) const override {
    const auto* ficheros = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (rol != Qt::DisplayRole || !ficheros || !indice.isValid()) {
      return QIdentityProxyModel::data(indice, rol);
    }
    const QFileInfo info = ficheros->fileInfo(mapToSource(indice));
    switch (indice.column()) {
      case kColumnaTamano:
        return info.isDir() ? QString() : QLocale().formattedDataSize(info.size());
      case kColumnaTipo:
        if (info.isRoot()) return QStringLiteral("Unidad");
        if (info.isDir()) return QStringLiteral("Carpeta");
        if (info.suffix().isEmpty()) return QStringLiteral("Fichero");
        return QStringLiteral("Fichero %1").arg(info.suffix().toUpper());
      case kColumnaFecha:
        return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
      default:
        return QIdentityProxyModel::data(indice, rol);
    }
  }

 private:
  static constexpr int kColumnaTamano = 1;
  static constexpr int kColumnaTipo = 2;
  static constexpr int kColumnaFecha = 3;
};

// Qt's dialog keeps its history, last folder and view in the user's settings
// (~/.config/QtProject.conf, shared by every Qt program) and starts from them; the program keeps
// no settings. Qt's settings are looked for under a folder that cannot exist: nothing is read,
// and nothing is written, not even a folder.
void SinAjustes() {
  static const bool hecho = [] {
    for (const QSettings::Scope alcance : {QSettings::UserScope, QSettings::SystemScope}) {
      QSettings::setPath(QSettings::NativeFormat, alcance, QStringLiteral("/dev/null"));
    }
    return true;
  }();
  (void)hecho;
}

}  // namespace

capa::Eleccion AbrirFichero(QWidget* propietario, const capa::DialogoAbrir& dialogo) {
  SinAjustes();
  QFileDialog selector(propietario, Texto(dialogo.titulo), Texto(dialogo.dirInicial));
  selector.setOption(QFileDialog::DontUseNativeDialog);
  selector.setProxyModel(new ModeloEspanol(&selector));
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
  if (ruta.toUcs4().size() >= dialogo.maxFichero) return {capa::Eleccion::Tipo::Larga, {}};
  QDir::setCurrent(QFileInfo(ruta).absolutePath());
  return {capa::Eleccion::Tipo::Ruta, Utf8(ruta)};
}

}  // namespace tildora::qt
