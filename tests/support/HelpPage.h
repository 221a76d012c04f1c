#pragma once
// The help pages of the source tree as tests read them: an element's text and a table's cells found
// by their id, and the words a page marks with a class, so that a test can hold what a page tells
// the user against what the program does. The pages are plain HTML written for this: no nesting of
// the elements looked for, no attributes but id and class on them.
#include "TestFiles.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

namespace testing {

// The page under data/help of the source tree, decoded from UTF-8; empty when it cannot be read.
inline QString helpPage(const QString& name)
{
    return QString::fromUtf8(readFile(QStringLiteral(VELMORA_SOURCE_DIR "/data/help/") + name));
}

// HTML text as the reader sees it: tags dropped, the character references of the pages resolved.
inline QString helpPlainText(QString html)
{
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.replace(QLatin1String("&lt;"), QLatin1String("<"));
    html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    html.replace(QLatin1String("&quot;"), QLatin1String("\""));
    html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return html;
}

// The inner HTML of the element with the id, up to the first closing tag of its name; empty when
// the page has no such element.
inline QString helpElementHtml(const QString& page, const QString& id)
{
    const QRegularExpression element(
        QStringLiteral("<(\\w+)[^>]*\\bid=\"%1\"[^>]*>(.*?)</\\1>").arg(QRegularExpression::escape(id)),
        QRegularExpression::DotMatchesEverythingOption);
    return element.match(page).captured(2);
}

// The text of the element with the id.
inline QString helpElementText(const QString& page, const QString& id)
{
    return helpPlainText(helpElementHtml(page, id));
}

// The data rows of the table with the id (heading rows left out), each row its cells' texts.
inline QVector<QStringList> helpTableRows(const QString& page, const QString& id)
{
    const QRegularExpression row(QStringLiteral("<tr[^>]*>(.*?)</tr>"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"), QRegularExpression::DotMatchesEverythingOption);
    QVector<QStringList> rows;
    for (const auto& r : row.globalMatch(helpElementHtml(page, id))) {
        QStringList cells;
        for (const auto& c : cell.globalMatch(r.captured(1)))
            cells << helpPlainText(c.captured(1)).trimmed();
        if (!cells.isEmpty())
            rows << cells;
    }
    return rows;
}

// The texts of the page's <span class="..."> elements of the class, in page order.
inline QStringList helpMarkedWords(const QString& page, const QString& className)
{
    const QRegularExpression span(
        QStringLiteral("<span class=\"%1\">(.*?)</span>").arg(QRegularExpression::escape(className)),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList words;
    for (const auto& m : span.globalMatch(page))
        words << helpPlainText(m.captured(1));
    return words;
}

}  // namespace testing
