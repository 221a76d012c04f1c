/*
 * Draws three fixed sheet layouts through Sheet, which holds the user scale, the height reached by
 * the last text and the grid origin. Each routine calls setUp first: until it runs the units are
 * 1, and it sets A4 landscape, derives the units from the printable size and sets the default font
 * and pen. Next, heading prints the title and header lines and fixes the grid origin below them.
 * The routine then draws frames, grid lines and labels relative to that origin, and ends by asking
 * the canvas whether anything failed.
 */
#include "printing/BlockSheets.h"

#include "printing/PrintCanvas.h"

namespace {

constexpr double ScaleLeft = -20, ScaleTop = -25, ScaleWidth = 297, ScaleHeight = 210;
const QColor Grey(100, 100, 100);

QString digits(int n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }

// The user scale of a sheet, the current position that printing a text moves, and the grid origin
// the tables are relative to.
class Sheet {
public:
    explicit Sheet(PrintCanvas& canvas) : m_canvas(canvas) {}

    // Paper, scale, bold text, width 5; false when the printer refused A4.
    bool setUp(QString* failure)
    {
        // When A4 landscape is refused nothing is drawn, and the sheet returns false at once.
        if (!m_canvas.setA4Paper(PaperOrientation::Landscape)) {
            if (failure)
                *failure = QStringLiteral("打印机不能使用A4[横向]纸张");
            return false;
        }
        const QSizeF area = m_canvas.printableSize();
        // Canvas units per scale step: a printable width of 2970 gives 10, so scale x 0 lands at
        // (0 + 20) × 10 = 200 through paper().
        m_unitX = area.width() / ScaleWidth;
        m_unitY = area.height() / ScaleHeight;
        m_canvas.setFontName(QStringLiteral("宋体"));
        m_canvas.setBold(true);
        m_canvas.setDrawWidth(5);
        m_canvas.setForeColor(Qt::black);
        return true;
    }

    // Title, header lines and the grid origin below them. `headerX` is the header's left edge.
    void heading(const QString& title, const QStringList& header, double headerX)
    {
        m_canvas.setFontSize(20);
        const double titleWidth = m_canvas.textWidth(title) / m_unitX;
        // The title is centred over a width of 277 and then moved 35 to the left. Its width is
        // converted from canvas units back into the scale, and printAt leaves m_y at its bottom.
        printAt((ScaleWidth - 20 - titleWidth) / 2 - 35, ScaleTop + 20, title);
        m_canvas.setFontSize(15);
        // The first header line starts 10 below the title's bottom and each further one 2 below
        // the line before; the grid origin lies 5 below the last.
        printAt(headerX, m_y + 10, header.value(0));
        for (int i = 1; i < header.size(); ++i)
            printAt(headerX, m_y + 2, header[i]);
        m_x0 = headerX;
        m_y0 = m_y + 5;
    }

    // Relative to the grid origin.
    void text(double x, double y, const QString& s) { printAt(m_x0 + x, m_y0 + y, s); }
    void line(double x1, double y1, double x2, double y2, int width)
    {
        m_canvas.setDrawWidth(width);
        m_canvas.drawLine(paper(m_x0 + x1, m_y0 + y1), paper(m_x0 + x2, m_y0 + y2));
    }
    void box(double x1, double y1, double x2, double y2, int width)
    {
        line(x1, y1, x2, y1, width);
        line(x2, y1, x2, y2, width);
        line(x2, y2, x1, y2, width);
        line(x1, y2, x1, y1, width);
    }
    void fontSize(double points) { m_canvas.setFontSize(points); }
    void color(const QColor& c) { m_canvas.setForeColor(c); }
    bool ok(QString* failure) const
    {
        // The failure text is copied only when the canvas failed and a pointer was given.
        if (m_canvas.failed() && failure)
            *failure = m_canvas.failure();
        return !m_canvas.failed();
    }

private:
    QPointF paper(double x, double y) const { return {(x - ScaleLeft) * m_unitX, (y - ScaleTop) * m_unitY}; }
    // A text by its top left corner; afterwards the current position is at the start of the next
    // line: the scale's left edge, one line of the font lower.
    void printAt(double x, double y, const QString& s)
    {
        m_canvas.drawText(paper(x, y), s);
        // The next position is the text's bottom: its height as measured by the canvas, turned
        // into scale units.
        m_y = y + m_canvas.textHeight(s) / m_unitY;
    }

    PrintCanvas& m_canvas;
    double m_unitX = 1, m_unitY = 1;
    double m_y = 0;
    double m_x0 = 0, m_y0 = 0;
};

// Sets one font size for a list of texts placed by their top left corners relative to the grid
// origin; each char16_t literal is read up to its terminating zero.
void rightBox(Sheet& s, double size, const QList<std::tuple<double, double, const char16_t*>>& items)
{
    s.fontSize(size);
    for (const auto& [x, y, t] : items)
        s.text(x, y, QString::fromUtf16(t));
}

}  // namespace

bool PrintBlockSheet1(PrintCanvas& canvas, QString* failure)
{
    Sheet s(canvas);
    if (!s.setUp(failure))
        return false;
    s.heading(QStringLiteral("探矿权申请登记区块范围图(一)"), {QStringLiteral("1:100万图幅号: _______________ ")}, -10);

    // Three nested frames in width 5, plus a heavy inner frame in width 15 that leaves the 7.3
    // wide label column and the 5.5 high label row outside it.
    s.box(0, 0, 189.8, 143.0, 5);
    s.box(0, 5.5, 189.8, 137.5, 5);
    s.box(0, 38.5, 189.8, 104.5, 5);
    s.box(7.3, 5.5, 182.5, 137.5, 15);
    s.line(7.3, 5.5, 189.8, 5.5, 15);
    s.line(0, 71.5, 189.8, 71.5, 15);
    s.line(7.3, 137.5, 189.8, 137.5, 15);
    // The thin grid has rows every 5.5 from 11 on, because the row at 5.5 is the heavy frame edge.
    // Its columns fall every 7.3, and the 25th sits at 182.5 on the inner frame's right edge.
    for (int i = 2; i <= 24; ++i)
        s.line(0, 5.5 * i, 182.5, 5.5 * i, 5);
    for (int i = 1; i <= 25; ++i)
        s.line(7.3 * i, 0, 7.3 * i, 137.5, 5);
    s.line(94.9, 0, 94.9, 137.5, 12);

    s.fontSize(10);
    for (int i = 1; i <= 24; ++i) {
        // Column and row numbers 001 to 024, each 1 unit inside the top left of its label cell.
        s.text(1 + 7.3 * i, 1, digits(i, 3));
        s.text(1, 1 + 5.5 * i, digits(i, 3));
    }
    const QString degree = QStringLiteral("°");
    // Degree marks fall under every fourth column (29.2 = 4 × 7.3) and, on the right, beside every
    // sixth row (33 = 6 × 5.5).
    for (int i = 1; i <= 7; ++i)
        s.text(8.3 + 29.2 * (i - 1), 138, degree);
    s.text(10.95, 143.5, degree);
    s.text(183.5, 143.5, degree);
    for (int i = 1; i <= 4; ++i)
        s.text(184.69, 1 + 33 * i, degree);
    s.text(197.1, 6.5, degree);
    s.text(197.1, 143.5, degree);

    rightBox(s, 14, {{208.05, 11, u"申请登记区所在图幅编号"}});
    // The sheet-number box right of the frame is 66 high, and five lines split it into six rows of
    // 11.
    s.box(200.75, 22, 273.75, 88, 5);
    for (int i = 1; i <= 5; ++i)
        s.line(200.75, 22 + 11 * i, 273.75, 22 + 11 * i, 5);
    rightBox(s, 14,
             {{208.05, 93.5, u"共 _______ 个1：5万图幅"},
              {219, 110, u"申  请  人"},
              {222.65, 118.25, u"（盖章）"},
              {226.3, 132, u"年      月      日"}});
    return s.ok(failure);
}

bool PrintBlockSheet2(PrintCanvas& canvas, QString* failure)
{
    Sheet s(canvas);
    if (!s.setUp(failure))
        return false;
    const QString header = QStringLiteral("1:5万图幅号: _______________        1:5万图幅号: _______________");
    s.heading(QStringLiteral("探矿权申请登记区块范围图(二)"), {header}, -10);

    s.box(0, 0, 199.64, 143.0, 5);
    s.box(6.2, 6.5, 192.2, 136.5, 15);
    s.line(0, 71.5, 199.64, 71.5, 15);
    // Twenty-one rows of 6.5 and thirty-one columns of 6.2 fill the heavy frame, which is 136.5
    // high and 192.2 wide.
    for (int i = 1; i <= 21; ++i)
        s.line(0, 6.5 * i, 199.64, 6.5 * i, 5);
    for (int i = 1; i <= 31; ++i)
        s.line(6.2 * i, 0, 6.2 * i, 136.5, 5);
    s.line(99.2, 0, 99.2, 136.5, 12);

    s.fontSize(10);
    // Cells are numbered 01 to 15 twice across and 01 to 10 twice down, once for each half of the
    // grid.
    for (int i = 1; i <= 30; ++i)
        s.text(1 + 6.2 * i, 1, digits(i <= 15 ? i : i - 15, 2));
    for (int i = 1; i <= 20; ++i)
        s.text(1, 1 + 6.5 * i, digits(i <= 10 ? i : i - 10, 2));
    const QString prime = QStringLiteral("′");
    for (int i = 0; i <= 20; ++i) {
        // Minutes down the right edge are 0 at the top, then 9 to 0 for each half: i = 10 gives 0
        // and i = 11 gives 9.
        const int minute = i == 0 ? 0 : (i <= 10 ? 10 - i : 20 - i);
        s.text(193.44, 1 + 6.5 * i, QString::number(minute) + prime);
    }
    s.text(1, 137, QStringLiteral("°"));
    for (int i = 1; i <= 31; ++i)
        s.text(1 + 6.2 * i, 137, prime);
    s.text(180.8, 146.75, QStringLiteral("°"));
    s.text(190.1, 146.75, prime);

    rightBox(s, 14, {{207.7, 13, u"申请登记的区块数及面积"}});
    rightBox(s, 12,
             {{204.6, 29.25, u"基本单位区块数：            个"},
              {204.6, 39, u"1/4区块数：                 个"},
              {204.6, 48.75, u"小区块数：                  个"},
              {204.6, 58.5, u"申请面积：            平方公里"},
              {223.2, 110.5, u"申  请  人"},
              {226.3, 118.3, u"（盖章）"},
              {229.4, 130, u"年      月      日"}});
    s.fontSize(15);
    s.text(0, 149.5, header);
    return s.ok(failure);
}

bool PrintBlockSheet3(PrintCanvas& canvas, QString* failure)
{
    Sheet s(canvas);
    if (!s.setUp(failure))
        return false;
    s.heading(QStringLiteral("探矿权申请登记区块范围图(三)"),
              {QStringLiteral("1:5万图幅号: ____________________ "),
               QStringLiteral("1:5万旧图号: ____________________          第 ___ 张   共 ___ 张")},
              -7);

    s.box(0, 0, 195, 132, 15);
    // The 6-unit fine grid is drawn grey first, so the black 12-unit lines drawn after it lie on
    // top where they coincide.
    s.color(Grey);
    for (int i = 1; i <= 20; ++i)
        s.line(6, 9 + 6 * (i - 1), 186, 9 + 6 * (i - 1), 5);
    for (int i = 1; i <= 30; ++i)
        s.line(9 + 6 * (i - 1), 6, 9 + 6 * (i - 1), 126, 5);
    s.color(Qt::black);
    s.line(0, 6, 186, 6, 11);
    // Heavy rows at 18 to 126 span the full width of 195, while the thin ones at 12, 24, ... stop
    // at 186.
    for (int i = 1; i <= 10; ++i)
        s.line(0, 6 + 12 * i, 195, 6 + 12 * i, 11);
    for (int i = 1; i <= 10; ++i)
        s.line(6, 12 * i, 186, 12 * i, 5);
    s.line(6, 0, 6, 132, 11);
    // Heavy columns at 18 to 186 alternate with thin ones at 12 to 180, and both stop at 126.
    for (int i = 1; i <= 15; ++i)
        s.line(6 + 12 * i, 0, 6 + 12 * i, 126, 11);
    for (int i = 1; i <= 15; ++i)
        s.line(12 * i, 6, 12 * i, 126, 5);

    s.fontSize(10);
    for (int i = 1; i <= 15; ++i)
        s.text(10 + 12 * (i - 1), 1, digits(i, 2));
    for (int i = 1; i <= 10; ++i)
        s.text(1, 10 + 12 * (i - 1), digits(i, 2));
    const QString prime = QStringLiteral("′"), degree = QStringLiteral("°");
    s.text(187, 2, QStringLiteral("0") + prime);
    // Minutes on the right read 0′ at the top, then 9′ down to 0′ every 12 units.
    for (int i = 1; i <= 10; ++i)
        s.text(187, 2 + 12 * i, QString::number(10 - i) + prime);
    const QList<std::tuple<double, double, QString>> marks = {
        {3, 138, degree}, {12, 138, prime}, {189, 138, degree}, {198, 138, prime},
        {204, 3, degree}, {213, 3, prime},  {204, 126, degree}, {213, 126, prime}};
    for (const auto& [x, y, t] : marks)
        s.text(x, y, t);

    rightBox(s, 14, {{207, 12, u"申请登记的区块数及面积"}});
    rightBox(s, 12,
             {{204, 25.5, u"基本单位区块数：            个"},
              {204, 34.5, u"1/4区块数：                 个"},
              {204, 43.5, u"小区块数：                  个"},
              {204, 52.5, u"申请面积：            平方公里"},
              {219, 90, u"申  请  人"},
              {220.5, 97.5, u"（盖章）"},
              {222, 108, u"年      月      日"}});
    return s.ok(failure);
}
