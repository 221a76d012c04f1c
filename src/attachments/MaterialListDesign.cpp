/*
 * Builds the fixed page layout of the material list as a FormDesign. The `control` helper fills
 * one control on page 0. The `rule` helper turns two end points into a Line control. `build`
 * appends every control in order and runs only once, because MaterialListDesign keeps its result
 * in a function-local static. MaterialListRowTop is exported so that the row labels and anything
 * else placing rows use the same two-block spacing.
 */
#include "attachments/MaterialListDesign.h"

namespace {

ControlDesign control(const QString& array, int index, ControlKind kind, int left, int top, int width, int height,
                      const QString& caption = QString(), Align align = Align::Left, const QString& tag = QString())
{
    ControlDesign c;
    c.array = array;
    c.index = index;
    c.page = 0;
    c.kind = kind;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.caption = caption;
    c.align = align;
    c.tag = tag;
    return c;
}

// Width and height are the differences of the end points, so a horizontal rule has height 0. For
// example, rule(0, 1740, 870, 7950, 870) gives left 1740, top 870, width 6210 and height 0.
ControlDesign rule(int index, int x1, int y1, int x2, int y2)
{
    return control(QStringLiteral("Line"), index, ControlKind::Line, x1, y1, x2 - x1, y2 - y1);
}

FormDesign build()
{
    FormDesign d;
    d.formName = QStringLiteral("Fj_List");
    d.caption = QStringLiteral("申请材料清单");
    PageDesign page;
    page.key = QStringLiteral("Pic2");
    page.width = 8205;
    page.height = 10035;
    d.pages.append(page);
    auto& c = d.controls;

    ControlDesign title = control(QStringLiteral("Label2"), 0, ControlKind::Label, 60, 60, 8085, 375,
                                  QStringLiteral("申报材料清单(电子文档)"), Align::Center);
    title.fontName = QStringLiteral("楷体_GB2312");
    title.fontSize = 18;
    title.flags |= FlagBold;
    c.append(title);

    // The Label1 indices 3, 7, 9 and 33 are used as they stand. Each caption label is paired with
    // the T1LAB slot of the same position, which MaterialList::fillModel fills from header[0..3].
    const struct {
        int labelIndex;
        const char16_t* caption;
        int top;
    } heads[] = {{3, u"申请项目名称:", 660}, {7, u"申请人(单位):", 990}, {9, u"申请事项名称:", 1320}, {33, u"资料填报日期:", 1650}};
    for (int i = 0; i < 4; ++i) {
        c.append(control(QStringLiteral("Label1"), heads[i].labelIndex, ControlKind::Label, 210, heads[i].top, 1530, 270,
                         QString::fromUtf16(heads[i].caption)));
        // Each value label sits 30 above its caption. Only the fourth value, the date, carries the
        // tag "D".
        c.append(control(QStringLiteral("T1LAB"), i, ControlKind::Label, 1770, heads[i].top - 30, 6135, 270, QString(),
                         Align::Left, i == 3 ? QStringLiteral("D") : QString()));
    }
    // A running index, so each Line control gets a distinct index across all rule calls: 0 to 3
    // for the header underlines, 4 and 5 for the table heading, and 6 to 32 for the row rules.
    int line = 0;
    for (int y : {870, 1200, 1530, 1860})
        c.append(rule(line++, 1740, y, 7950, y));

    c.append(control(QStringLiteral("Shape1"), 0, ControlKind::Rectangle, 210, 1950, 7770, 7905));
    c.append(control(QStringLiteral("Label1"), 28, ControlKind::Label, 210, 2040, 1035, 270, QStringLiteral("序 号"),
                     Align::Center));
    c.append(control(QStringLiteral("Label1"), 27, ControlKind::Label, 1200, 2040, 6435, 270,
                     QStringLiteral("申报材料名称(标题)"), Align::Center));
    c.append(rule(line++, 210, 2310, 7980, 2310));
    // This vertical rule runs the full height of the frame and separates the number column from
    // the title column.
    c.append(rule(line++, 1230, 1950, 1230, 9840));

    // The 28 rows match MaterialList::RowsPerPage, which fillModel uses to address XHLab and FJLab
    // 0 to 27.
    for (int j = 0; j < 28; ++j) {
        const int top = MaterialListRowTop(j);
        c.append(control(QStringLiteral("XHLab"), j, ControlKind::Label, 210, top, 1005, 210, QString(), Align::Center));
        c.append(control(QStringLiteral("FJLab"), j, ControlKind::Label, 1290, top, 6615, 210));
    }
    for (int j = 0; j < 27; ++j) {
        // Each rule lies 210 below the top of row j, which is the bottom edge of that row's
        // labels. It uses the same break at row 20 as MaterialListRowTop: rule 20 is at 7950,
        // which is 7740 plus 210. Only 27 rules are drawn because the bottom of the frame closes
        // row 27.
        const int y = j < 20 ? 2580 + 270 * j : 7950 + 270 * (j - 20);
        c.append(rule(line++, 210, y, 7980, y));
    }

    // "第n页/共m页" of a list of several pages, centred under the table frame (which ends at 9855).
    ControlDesign pageNumber = control(QStringLiteral("PageLab"), 0, ControlKind::Label, 210, 9870, 7770, 165,
                                       QString(), Align::Center);
    pageNumber.fontSize = 9;
    c.append(pageNumber);
    return d;
}

}  // namespace

int MaterialListRowTop(int row)
{
    // Rows from 20 on are 30 higher than a single run would place them. Row 19 starts at 7500, but
    // row 20 starts at 7740 instead of 7770.
    return row < 20 ? 2370 + 270 * row : 7740 + 270 * (row - 20);
}

const FormDesign& MaterialListDesign()
{
    // Built on the first call. Every later call returns the same object.
    static const FormDesign design = build();
    return design;
}
