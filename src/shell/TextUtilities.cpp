#include "shell/TextUtilities.h"

#include "core/Trim.h"

int CountOccurrences(const QString& text, const QString& find)
{
    if (find.isEmpty())
        return 0;
    int count = 0;
    qsizetype at = text.indexOf(find, 0);
    while (at >= 0) {
        ++count;
        at = text.indexOf(find, at + 1);
    }
    return count;
}

QString RemoveLineBreaks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            out.append(c);
    return out;
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement)
{
    if (find.isEmpty())
        return text;
    if (replacement.contains(find)) {
        QString out = text;
        return out.replace(find, replacement);
    }
    // Each search would start at the beginning; the text before the last replacement is unchanged and
    // held no occurrence, so an occurrence can only begin where it overlaps the replaced part.
    const qsizetype growthLimit = 16 * (text.size() + 1) + 4096;
    QString current = text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = current.indexOf(find, from);
        if (at < 0)
            return current;
        current.replace(at, find.size(), replacement);
        if (current.size() > growthLimit)
            return current;  // a rewriting that feeds itself: stop rather than run forever
        from = qMax<qsizetype>(0, at - find.size() + 1);
    }
}

QString SafeFileName(const QString& name)
{
    QString s = core::trimBlanks(name);
    if (s.isEmpty())
        return QString();
    s = ReplaceAll(s, QStringLiteral("\r"), QString());
    s = ReplaceAll(s, QStringLiteral("\n"), QString());
    static const struct {
        char16_t from;
        char16_t to;
    } table[] = {
        {u'\\', u'\u2572'}, {u'/', u'\u2571'}, {u':', u'\uFF1A'}, {u'*', u'-'},      {u'?', u'-'},
        {u'<', u'['},       {u'>', u']'},      {u'|', u'\u2502'}, {u'"', u'\uFF02'},
    };
    for (const auto& r : table)
        s = ReplaceAll(s, QString(QChar(r.from)), QString(QChar(r.to)));
    return s;
}
