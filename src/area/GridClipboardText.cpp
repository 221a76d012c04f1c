/*
 * Converts between grid cells and clipboard text. BuildGridClipboardText writes a selected
 * rectangle as comma-separated lines. ParseGridClipboardText reads pasted text into a PastePlan:
 * it checks and strips an optional header, fixes one Layout from the first data line, and cleans
 * each line by that layout into a (longitude, latitude) pair or an end-marker row. Each helper in
 * the anonymous namespace does one cleaning step.
 */
#include "area/GridClipboardText.h"

#include "area/AreaGrid.h"
#include "core/Trim.h"

QString BuildGridClipboardText(const AreaGrid& grid, int firstRow, int lastRow, int firstCol, int lastCol)
{
    QString out;
    // Both the row bounds and the column bounds are inclusive.
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstCol; c <= lastCol; ++c) {
            const QString cell = grid.cell(r, c);
            out += cell.isEmpty() ? QStringLiteral(" ") : cell;
            out += c < lastCol ? QStringLiteral(",") : QStringLiteral("\r\n");
        }
    return out;
}

namespace {

enum class Layout { XY, XYComma, Marked, NXY, NXYComma, MarkedCommas };

bool headerPasses(const QString& f)
{
    // The header needs a ';' with an '=' before it. After that first ';' there must be a second
    // ';', and the first '=' there, if any, must stand before it. "STACOL=1;A;" passes and
    // "STACOL=1" fails.
    const qsizetype semi = f.indexOf(QLatin1Char(';'));
    if (semi < 0)
        return false;
    const qsizetype eq = f.indexOf(QLatin1Char('='));
    if (eq < 0 || eq > semi)
        return false;
    const QString g = f.mid(semi + 1);
    const qsizetype semiG = g.indexOf(QLatin1Char(';'));
    if (semiG < 0)
        return false;
    const qsizetype eqG = g.indexOf(QLatin1Char('='));
    return eqG < 0 || eqG < semiG;
}

QString dropFirstField(const QString& s)
{
    // Only a text with exactly two commas loses its first field.
    if (s.count(QLatin1Char(',')) == 2)
        return s.mid(s.indexOf(QLatin1Char(',')) + 1);
    return s;
}

QString cutTrailingComma(const QString& s)
{
    return s.endsWith(QLatin1Char(',')) ? s.left(s.size() - 1) : s;
}

bool isMarkerLine(const QString& s)
{
    return s.startsWith(QLatin1Char('*')) || s.contains(QStringLiteral("=标高"));
}

}  // namespace

PastePlan ParseGridClipboardText(const QString& clipboardText)
{
    PastePlan plan;
    QString t = core::trimBlanks(clipboardText);
    if (t.isEmpty()) {
        plan.status = PasteStatus::Empty;
        return plan;
    }
    // A last line without a line end gets one, so a one-line paste still parses.
    if (!t.endsWith(QLatin1Char('\n')) && !t.endsWith(QLatin1Char('\r')))
        t += QLatin1Char('\n');
    // This is reached when the text ends with a CR and holds no LF; the loop below reads only
    // lines ended by LF.
    if (!t.contains(QLatin1Char('\n'))) {
        plan.status = PasteStatus::NoLineFeed;
        return plan;
    }
    const QString f = t.left(t.indexOf(QLatin1Char('\n')));
    if (f.contains(QStringLiteral("STACOL="))) {
        // The header line and its LF are removed before the check, so they are never read as data.
        t.remove(0, f.size() + 1);
        if (!headerPasses(f)) {
            plan.status = PasteStatus::BadHeader;
            return plan;
        }
    }

    bool layoutKnown = false;
    Layout layout = Layout::XY;
    qsizetype pos = 0;
    while (true) {
        const qsizetype lf = t.indexOf(QLatin1Char('\n'), pos);
        if (lf < 0)
            break;
        QString line = t.mid(pos, lf - pos);
        pos = lf + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!layoutKnown) {
            layoutKnown = true;
            // Only the first line chooses the layout, and the order of the tests matters: "1,2,"
            // has two commas but is XYComma because of its trailing comma.
            const qsizetype commas = line.count(QLatin1Char(','));
            if (commas >= 5) {
                plan.status = PasteStatus::BadLayout;
                return plan;
            }
            if (commas == 1)
                layout = Layout::XY;
            else if (commas == 2 && core::trimRightBlanks(line).endsWith(QLatin1Char(',')))
                layout = Layout::XYComma;
            else if (commas == 2 && line.contains(QLatin1Char('=')))
                layout = Layout::Marked;
            else if (commas == 2)
                layout = Layout::NXY;
            else if (commas == 3)
                layout = Layout::NXYComma;
            else if (commas == 4)
                layout = Layout::MarkedCommas;
        }
        // A first line without commas also ends the data here, leaving an empty plan with status
        // Ok.
        if (!line.contains(QLatin1Char(',')))
            break;
        QString s = core::trimBlanks(line);
        bool marker = false;
        switch (layout) {
        case Layout::XY:
            break;
        case Layout::XYComma:
            s = cutTrailingComma(s);
            break;
        case Layout::Marked:
            if (isMarkerLine(s))
                marker = true;
            else
                s = dropFirstField(s);
            break;
        case Layout::NXY:
            s = dropFirstField(s);
            break;
        case Layout::NXYComma:
            s = dropFirstField(cutTrailingComma(s));
            break;
        case Layout::MarkedCommas:
            if (isMarkerLine(s)) {
                marker = true;
            } else {
                // Up to three trailing commas are cut, each followed by a trim: "3,116.3,39.5,,"
                // becomes "3,116.3,39.5" and then "116.3,39.5".
                for (int i = 0; i < 3 && s.endsWith(QLatin1Char(',')); ++i)
                    s = core::trimBlanks(s.left(s.size() - 1));
                s = dropFirstField(s);
            }
            break;
        }
        if (marker) {
            // A marker line becomes the end-marker row whatever else it holds.
            plan.rows.append({QStringLiteral("-1"), QStringLiteral("0")});
            continue;
        }
        if (s.count(QLatin1Char(',')) == 1) {
            const qsizetype comma = s.indexOf(QLatin1Char(','));
            plan.rows.append({core::trimBlanks(s.left(comma)), core::trimBlanks(s.mid(comma + 1))});
        } else {
            // A line that does not reduce to exactly one comma is kept whole as the longitude with
            // an empty latitude, so in the XY layout "1,2,3" is stored as "1,2,3".
            plan.rows.append({s, QString()});
        }
    }
    return plan;
}
