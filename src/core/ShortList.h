#pragma once
// A list of paths or names in a message box: however many there are, the box names a few of them and
// counts the rest, so that it never grows past the screen.
#include <QString>
#include <QStringList>

namespace core {

// The first 20 of `names`, one a line (CR LF between them), and after them "……等共N个<unit>"
// counting all where there are more.
QString shortList(const QStringList& names, const QString& unit = QString());

}  // namespace core
