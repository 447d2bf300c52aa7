// Texts between the layer (UTF-8, "\r\n" line ends, lengths in characters) and Qt.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tildora::qt {

QString Texto(std::string_view utf8);
std::string Utf8(const QString& texto);

// "\r\n" and a lone "\r" become "\n", as Qt breaks lines.
QString SaltosQt(QString texto);
// "\n" becomes "\r\n".
QString SaltosWindows(QString texto);

// The UTF-16 position of a position counted in characters.
int PosicionQt(const QString& texto, int caracteres);

}  // namespace tildora::qt
