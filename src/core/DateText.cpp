/*
 * Turns date text into a QDate by trying four anchored patterns on the trimmed text; isDateText
 * only asks whether that date is valid.
 */
#include "core/DateText.h"

#include "core/Trim.h"

#include <QRegularExpression>

namespace core {

QDate parseDateText(const QString& text)
{
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$")),
        QRegularExpression(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$")),
        QRegularExpression(QStringLiteral("^(\\d{4})\\.(\\d{1,2})\\.(\\d{1,2})$")),
        QRegularExpression(QStringLiteral("^(\\d{4})年(\\d{1,2})月(\\d{1,2})日$")),
    };
    // Trimming first lets blanks around the date pass the anchored patterns.
    const QString t = trimBlanks(text);
    for (const auto& re : forms) {
        const auto m = re.match(t);
        if (m.hasMatch()) {
            // \d also matches non-ASCII digits; only ASCII digits form a date here
            for (QChar c : t)
                if (c.isDigit() && (c.unicode() < u'0' || c.unicode() > u'9'))
                    return {};
            // QDate rejects an impossible day such as 2023-2-30, so the result is invalid and
            // isDateText false.
            return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        }
    }
    return {};
}

bool isDateText(const QString& text) { return parseDateText(text).isValid(); }

}  // namespace core
