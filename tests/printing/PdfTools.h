#pragma once
// The poppler tools the printing tests judge PDF output with: page sizes (pdfinfo), words with
// their boxes in points (pdftotext -bbox), fonts (pdffonts) and pages as images (pdftoppm).
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace pdf {

struct Word {
    QString text;
    QRectF box;  // points, origin at the page's top left corner
};

// Output of a tool, or an empty text when it could not run.
QString run(const QString& program, const QStringList& arguments);
// Page sizes in points, one per page.
QList<QSizeF> pageSizes(const QString& file);
// The words of every page.
QList<QList<Word>> words(const QString& file);
QString pageText(const QList<Word>& page);  // the words joined by blanks
// The words whose text is `text`.
QList<Word> find(const QList<Word>& page, const QString& text);
// One line of pdffonts per font: name, type, encoding, emb, sub, uni.
QStringList fonts(const QString& file);
// A page rendered without anti-aliasing at `dpi` (1-based page).
QImage render(const QString& file, int page, int dpi);

}  // namespace pdf
