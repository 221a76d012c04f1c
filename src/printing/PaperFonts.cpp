/*
 * Chooses the font families for printed text and splits text into prime-sign and other runs for
 * separate faces. paperFont gives the text face, and primeSignFont keeps its size and weight for
 * the prime signs.
 */
#include "printing/PaperFonts.h"

#include "shell/FontSubstitutions.h"

#include <QStringList>

namespace {

QStringList paperFamilies(const QString& name)
{
    // 宋体 and 黑体 both get the same list, with AR PL UMing CN first and Noto Serif CJK SC as the
    // fallback.
    if (name == QStringLiteral("宋体") || name == QStringLiteral("黑体"))
        return {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")};
    QStringList families = fontSubstitutesFor(name);
    // With no substitute known, the design name itself is tried.
    if (families.isEmpty())
        families = {name};
    return families;
}

}  // namespace

QFont paperFont(const QString& name, double points, bool bold)
{
    QFont font;
    font.setFamilies(paperFamilies(name));
    // A size of zero or less becomes 1 point.
    font.setPointSizeF(points > 0 ? points : 1.0);
    font.setBold(bold);
    font.setKerning(false);
    return font;
}

bool isPrimeSign(QChar c) { return c == u'\u2032' || c == u'\u2033'; }

QFont primeSignFont(const QFont& textFont)
{
    QFont font = textFont;
    font.setFamilies({QStringLiteral("Noto Serif CJK SC")});
    return font;
}

QList<PaperRun> paperRuns(const QString& text)
{
    QList<PaperRun> runs;
    for (const QChar c : text) {
        const bool prime = isPrimeSign(c);
        // A new run starts whenever the kind changes. For example, "30′15″" gives "30", "′", "15",
        // "″". An empty text gives no runs.
        if (runs.isEmpty() || runs.last().primeSigns != prime)
            runs.append({QString(), prime});
        runs.last().text += c;
    }
    return runs;
}
