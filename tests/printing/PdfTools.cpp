/*
 * Wraps the poppler command-line tools that the printing tests judge PDF output with. run()
 * launches a tool through testing::runTool and keeps its UTF-8 output only when it exits with 0.
 * Every other function parses that text: pdfinfo's size lines, pdftotext's XHTML word boxes
 * grouped by page, and pdffonts' table rows. render() asks pdftoppm for a single page in a
 * temporary folder. A tool that fails gives empty text, so callers get empty lists or a null image
 * rather than an error.
 */
#include "PdfTools.h"

#include "TestFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace pdf {

QString run(const QString& program, const QStringList& arguments)
{
    int exitCode = -1;
    const QByteArray out = testing::runTool(program, arguments, &exitCode);
    return exitCode == 0 ? QString::fromUtf8(out) : QString();
}

QList<QSizeF> pageSizes(const QString& file)
{
    QList<QSizeF> out;
    // Without -f and -l pdfinfo prints the size of the first page only; 1 to 9999 gets one size
    // line per page.
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                         QStringLiteral("-l"), QStringLiteral("9999"), file});
    static const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        out.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return out;
}

QList<QList<Word>> words(const QString& file)
{
    QList<QList<Word>> pages;
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // One pattern matches both kinds of tag: "<page " opens a new page, and each word tag yields
    // its four box values and its text. Words found before any page are skipped.
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            pages.append(QList<Word>());
            continue;
        }
        if (pages.isEmpty())
            continue;
        QString text = m.captured(5);
        // pdftotext escapes these characters in word text; they are turned back so find() can
        // compare with plain text.
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""));
        pages.last().append({text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return pages;
}

QString pageText(const QList<Word>& page)
{
    QStringList texts;
    for (const Word& w : page)
        texts.append(w.text);
    return texts.join(QLatin1Char(' '));
}

QList<Word> find(const QList<Word>& page, const QString& text)
{
    QList<Word> out;
    for (const Word& w : page)
        if (w.text == text)
            out.append(w);
    return out;
}

QStringList fonts(const QString& file)
{
    QStringList lines = run(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(2);  // below the heading and its rule
}

QImage render(const QString& file, int page, int dpi)
{
    // The folder and the PNG in it are removed when the function returns, after the image has been
    // read into memory.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // -f and -l name the same page, and -singlefile writes prefix.png without a page number, which
    // is the name read back below.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-aa"), QStringLiteral("no"),
         QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-f"), QString::number(page),
         QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), file, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

}  // namespace pdf
