/*
 * Turns the area grid into one text per row and prints those texts as a paged table.
 * CoordinateTableRows numbers the corners and names the region ends. PrintCoordinateTable lays the
 * texts out 120 to a page in three groups of 40, repeating the title, frame, headings and footer
 * on every page. All positions are twips within fixed centimetre margins.
 */
#include "printing/CoordinateTable.h"

#include "area/AreaGrid.h"
#include "area/CoordinateValues.h"
#include "core/Rounding.h"
#include "printing/PageTransform.h"
#include "printing/PrintCanvas.h"

namespace {

const int L = CmToTwips(2.0f);
const int T = CmToTwips(4.1f);
const int R = CmToTwips(18.2f);
const int B = CmToTwips(26.5f);
const int TitleTop = CmToTwips(2.2f);
const int ProjectTop = CmToTwips(3.3f);
const int HeadingInsetX = CmToTwips(0.5f);
const int HeadingInsetY = CmToTwips(0.2f);
const int RowInsetX = CmToTwips(0.25f);
const int RowInsetY = CmToTwips(0.75f);
const int RowPitch = CmToTwips(0.54f);
const int FooterBelow = CmToTwips(1.2f);
const int NoteBelow = CmToTwips(0.2f);
const int GroupWidth = core::wholeNumber((R - L) / 3.0);
constexpr int RowsPerGroup = 40;
constexpr int Groups = 3;
constexpr int RowsPerPage = RowsPerGroup * Groups;

QString threeDigits(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

void setFont(PrintCanvas& canvas, double size, bool bold)
{
    canvas.setFontName(QStringLiteral("宋体"));
    canvas.setFontSize(size);
    canvas.setBold(bold);
}

// Left edge of a text centred over the frame, by the width of `measured`.
int centredLeft(PrintCanvas& canvas, const QString& measured) { return core::wholeNumber((R - L - canvas.textWidth(measured)) / 2 + L); }

}  // namespace

QStringList CoordinateTableRows(const AreaGrid& grid)
{
    QStringList rows;
    int point = 0, included = 0, excluded = 0;
    for (int i = 1; i <= grid.nValidRows(); ++i) {
        const QString lon = grid.cell(i, 1);
        // A longitude of "0" ends a main region and "-1" a hollowed one, and both restart the
        // corner count. Rows A, B, C, "0", D give 001,001 to 003,003, then ",主区域1", then 005,001.
        // The first number is the grid row, so the end row uses up 004.
        if (lon == QLatin1String("0")) {
            rows.append(QStringLiteral(",主区域") + QString::number(++included));
            point = 0;
        } else if (lon == QLatin1String("-1")) {
            rows.append(QStringLiteral(",挖空区域") + QString::number(++excluded));
            point = 0;
        } else {
            rows.append(threeDigits(i) + QLatin1Char(',') + threeDigits(++point) + QLatin1Char(',') + FormatDms(lon)
                        + QLatin1Char(',') + FormatDms(grid.cell(i, 2)));
        }
    }
    return rows;
}

void PrintCoordinateTable(PrintCanvas& canvas, const AreaGrid& grid, const CoordinateTableTexts& texts)
{
    const QStringList rows = CoordinateTableRows(grid);
    const int n = int(rows.size());
    // There is always at least one page, so an empty grid still prints the frame and headings. 130
    // rows give 2 pages, and the second holds rows 121 to 130 in its first group.
    const int pages = qMax(1, (n + RowsPerPage - 1) / RowsPerPage);
    int next = 0;
    for (int p = 1; p <= pages; ++p) {
        setFont(canvas, 24, true);
        canvas.drawText(QPointF(centredLeft(canvas, texts.title), TitleTop), texts.title);
        setFont(canvas, 15, false);
        canvas.drawText(QPointF(centredLeft(canvas, texts.projectName), ProjectTop), texts.projectName);

        canvas.drawLine(QPointF(L, T), QPointF(L, B));
        canvas.drawLine(QPointF(L, T), QPointF(R, T));
        canvas.drawLine(QPointF(L, B), QPointF(R, B));
        canvas.drawLine(QPointF(R, T), QPointF(R, B));

        setFont(canvas, 10.5, false);
        for (int k = 0; k < Groups; ++k)
            canvas.drawText(QPointF(L + HeadingInsetX + k * GroupWidth, T + HeadingInsetY),
                            QStringLiteral("序号 各区序号 经度 纬度"));

        setFont(canvas, 8.25, false);
        // Rows fill each group from top to bottom before the next group starts, and `next` carries
        // on across pages.
        for (int k = 0; k < Groups && next < n; ++k)
            for (int r = 0; r < RowsPerGroup && next < n; ++r, ++next)
                canvas.drawText(QPointF(L + RowInsetX + k * GroupWidth, T + RowInsetY + r * RowPitch), rows[next]);

        const QString footer = QStringLiteral("共 %1 页  第 %2 页").arg(pages).arg(p);
        // Centred by the width of the footer with blank page numbers, in the 8.25 point font still
        // set from the rows.
        canvas.drawText(QPointF(centredLeft(canvas, QStringLiteral("共   页  第   页")), B + FooterBelow), footer);

        if (p == 1) {
            setFont(canvas, 10.5, true);
            canvas.drawText(QPointF(core::wholeNumber(R - canvas.textWidth(texts.coordinateNote)), B + NoteBelow),
                            texts.coordinateNote);
        }
        PrinterNewPage(canvas);
    }
}
