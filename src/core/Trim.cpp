/*
 * Strips only U+0020 blanks, scanning in from each end; text of blanks alone becomes empty.
 */
#include "core/Trim.h"

namespace core {

QString trimLeftBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString trimRightBlanks(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString trimBlanks(const QString& text) { return trimLeftBlanks(trimRightBlanks(text)); }

}  // namespace core
