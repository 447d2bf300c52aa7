/*
 * Converts encodings, line ends and character positions for the Qt side.
 */
#include "TextoQt.h"

namespace tildora::qt {

QString Texto(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string Utf8(const QString& texto) {
  return texto.toUtf8().toStdString();
}

QString SaltosQt(QString texto) {
  // Pairs go first; replacing lone "\r" earlier would turn each "\r\n" into two breaks.
  return texto.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
}

QString SaltosWindows(QString texto) {
  // Expects bare "\n": an existing "\r\n" would become "\r\r\n".
  return texto.replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

int PosicionQt(const QString& texto, int caracteres) {
  int posicion = 0;
  for (; posicion < texto.size() && caracteres > 0; --caracteres) {
    // A surrogate pair is one character in two units.
    posicion += texto[posicion].isHighSurrogate() && posicion + 1 < texto.size() ? 2 : 1;
  }
  return posicion;
}

}  // namespace tildora::qt
