/*
 * Joins at most the first 20 names with CR LF. With 25 names, 20 are shown and a count line naming
 * 25 follows.
 */
#include "core/ShortList.h"

namespace core {

QString shortList(const QStringList& names, const QString& unit)
{
    constexpr qsizetype kNamed = 20;
    QString text = names.mid(0, kNamed).join(QStringLiteral("\r\n"));
    if (names.size() > kNamed)
        text += QStringLiteral("\r\n……等共") + QString::number(names.size()) + QStringLiteral("个") + unit;
    return text;
}

}  // namespace core
