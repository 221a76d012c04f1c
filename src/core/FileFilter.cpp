#include "core/FileFilter.h"

#include <QStringList>

namespace core {

namespace {

// A wildcard that matches in any case: "*.pdf" gives "*.[pP][dD][fF]". A character set already in
// brackets is kept as written.
QString anyCase(const QString& pattern)
{
    QString out;
    bool inSet = false;
    for (const QChar c : pattern) {
        if (inSet || !c.isLetter() || c.toLower() == c.toUpper()) {
            out += c;
            if (c == QLatin1Char('['))
                inSet = true;
            else if (c == QLatin1Char(']'))
                inSet = false;
            continue;
        }
        out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
    }
    return out;
}

QString caseBlindEntry(const QString& entry)
{
    QString label = entry.trimmed();
    QString patterns = label;  // an entry without a group is its own pattern list, as Qt reads it
    const qsizetype open = label.lastIndexOf(QLatin1Char('('));
    if (open >= 0 && label.endsWith(QLatin1Char(')'))) {
        patterns = label.mid(open + 1, label.size() - open - 2);
        const QString before = label.left(open).trimmed();
        if (before.endsWith(QLatin1Char(')')))
            label = before;  // the label names its patterns itself
    }
    QStringList matched;
    for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        matched << pattern;
        const QString blind = anyCase(pattern);
        if (blind != pattern)
            matched << blind;
    }
    return label + QStringLiteral(" (") + matched.join(QLatin1Char(' ')) + QLatin1Char(')');
}

}  // namespace

QString caseBlindFilter(const QString& filter)
{
    QStringList entries;
    for (const QString& entry : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts))
        entries << caseBlindEntry(entry);
    return entries.join(QStringLiteral(";;"));
}

}  // namespace core
