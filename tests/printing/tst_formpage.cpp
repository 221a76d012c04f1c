// The form-page renderer, the explanation page and the paper sketch on the recording canvas: which
// controls print, with what text, font and lines, from small designs that show each print code.
#include "forms/FormModel.h"
#include "printing/ExplainPage.h"
#include "printing/FormPageRenderer.h"
#include "printing/PaperSketch.h"
#include "printing/RecordingCanvas.h"
#include "shell/AppState.h"
#include "area/AreaGrid.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One control of a test design. The fields after tag have defaults, so most rows give only the
// first six and add flags, a container name or a colour where the case needs them.
struct Row {
    QString array;
    int index;
    ControlKind kind;
    QRect box;
    QString text;
    QString tag;
    unsigned flags = FlagNone;
    QString container = {};
    int foreColor = -1;
};

// Builds a design with `pages` empty pages and every row's control on page index 1, so the default
// of two pages is the least that holds it. The form's default font is 宋体 9 pt, while each control
// gets 宋体 10.5 pt; tests that need another size or alignment edit the design and build a second
// model.
FormDesign designOf(const QList<Row>& rows, int pages = 2)
{
    FormDesign d;
    d.formName = u"Sample"_s;
    d.kind = 1;
    d.defaultFontName = u"宋体"_s;
    d.defaultFontSize = 9;
    for (int p = 0; p < pages; ++p)
        d.pages.append(PageDesign());
    for (const Row& r : rows) {
        ControlDesign c;
        c.array = r.array;
        c.index = r.index;
        c.page = 1;
        c.kind = r.kind;
        // The comma operator sets all four box fields from the row's rectangle in one statement.
        c.left = r.box.x(), c.top = r.box.y(), c.width = r.box.width(), c.height = r.box.height();
        c.caption = r.text;
        c.tag = r.tag;
        c.flags = r.flags;
        c.fontName = u"宋体"_s;
        c.fontSize = 10.5;
        c.container = r.container;
        c.foreColor = r.foreColor;
        d.controls.append(c);
    }
    return d;
}

// One printer, so the page is drawn at all, and the scales 1.2 across and 1.5 down that px and py
// below repeat.
AppState printingState()
{
    AppState s;
    s.PrinterCount = 1;
    s.PrintScaleX = 1.2f;
    s.PrintScaleY = 1.5f;
    return s;
}

// px and py map page twips to paper as the expected values are written: scale, round, then add the
// offset. For example, px(1000) = 1200 + 800 = 2000 and py(1300) = 1950 + 1200 = 3150.
int px(int x) { return qRound(x * 1.2) + 800; }
int py(int y) { return qRound(y * 1.5) + 1200; }
// A whole expected line in page twips, with both ends mapped through px and py.
QLineF paperLine(int x1, int y1, int x2, int y2) { return QLineF(px(x1), py(y1), px(x2), py(y2)); }

// Keeps only the endpoints of each recorded line, so a list compares with QLineF values and
// ignores width and colour.
QList<QLineF> linesOf(const RecordingCanvas& c)
{
    QList<QLineF> out;
    for (const RecordedLine& l : c.lines)
        out.append(QLineF(l.from, l.to));
    return out;
}

// The drawn strings in drawing order, which is the order the expected lists are written in.
QStringList stringsOf(const RecordingCanvas& c)
{
    QStringList out;
    for (const RecordedText& t : c.texts)
        out.append(t.text);
    return out;
}

// Prints page 1 of a one-control (or more) design with the given model changes.
void printPage(RecordingCanvas& out, FormModel& model, AppState state = printingState())
{
    // Draws page index 1, where designOf puts every control. The sketch argument is false here;
    // only the sketch test passes true.
    PrintFormPage(out, state, model, 1, false);
    out.endDoc();
}

}  // namespace

class TestFormPage : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the tag codes and typed text of one text box, and the strings and underlines
    // it should print.
    void underlinesTextBoxes_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<QLineF>>("lines");
        // The box (1000, 1000, 2000, 300) has its bottom at y 1300 from x 1000 to 3000, which is
        // (2000, 3150) to (4400, 3150) on paper.
        const QLineF plain = paperLine(1000, 1300, 3000, 1300);
        // XL lengthens the underline only at its right end: 3000 becomes 3500, so 4400 becomes
        // 5000 on paper.
        const QLineF longer = paperLine(1000, 1300, 3500, 1300);  // 500 page twips, 600 on paper
        QTest::newRow("X") << u"X"_s << u"甲"_s << QStringList{u"甲"_s} << QList<QLineF>{plain};
        QTest::newRow("XL") << u"XL"_s << u"甲"_s << QStringList{u"甲"_s} << QList<QLineF>{longer};
        QTest::newRow("lower-case x is no code") << u"x"_s << u"甲"_s << QStringList{u"甲"_s} << QList<QLineF>{};
        // PN suppresses the text, so the date is neither formatted nor printed; X still draws the
        // line.
        QTest::newRow("X,D,PN prints only the line") << u"X,D,PN"_s << u"2024-3-5"_s << QStringList{} << QList<QLineF>{plain};
        // D rewrites a dashed date with the leading zeros dropped; text that is not a date passes
        // through, as the next row shows.
        QTest::newRow("D formats a date") << u"D"_s << u"2024-03-05"_s << QStringList{u"2024年3月5日"_s} << QList<QLineF>{};
        QTest::newRow("D leaves other text as typed") << u"D"_s << u"三月初"_s << QStringList{u"三月初"_s} << QList<QLineF>{};
        QTest::newRow("trailing blanks go") << QString() << u"甲  "_s << QStringList{u"甲"_s} << QList<QLineF>{};
        QTest::newRow("an empty box prints no text") << u"X"_s << QString() << QStringList{} << QList<QLineF>{plain};
    }
    void underlinesTextBoxes()
    {
        QFETCH(QString, tag);
        QFETCH(QString, text);
        QFETCH(QStringList, texts);
        QFETCH(QList<QLineF>, lines);
        // A single text box at slot 0, so setText(0, …) addresses it directly.
        FormModel model(designOf({{u"T"_s, 0, ControlKind::TextBox, QRect(1000, 1000, 2000, 300), QString(), tag}}));
        model.setText(0, text);
        RecordingCanvas out;
        printPage(out, model);
        QCOMPARE(stringsOf(out), texts);
        QCOMPARE(linesOf(out), lines);
        // Every underline is drawn 2 wide, while the canvas goes back to width 1 afterwards, as
        // checked below.
        for (const RecordedLine& l : out.lines)
            QCOMPARE(l.width, 2);
        QCOMPARE(out.drawWidth(), 1);  // put back after the page
    }

    // Each control here is hidden on screen or in a frame. Labels with [V] print, and those
    // without print nothing. A [S] label prints only with another code beside it: 照印 carries ZS12,
    // while 从不 has [S] alone. The hidden combo box prints its text. The hidden line and rectangle
    // print. The label inside Frame1 is skipped.
    void printsHiddenControlsOnlyWhereTheCodesSay()
    {
        const QRect box(500, 500, 2000, 300);
        FormModel model(designOf({
            {u"L"_s, 0, ControlKind::Label, box, u"签章"_s, u"ZN仿宋_GB2312,ZS16,[V]"_s, FlagHiddenOnScreen},
            {u"L"_s, 1, ControlKind::Label, box, u"不印"_s, u"ZN仿宋_GB2312,ZS16"_s, FlagHiddenOnScreen},
            {u"L"_s, 2, ControlKind::Label, box, u"从不"_s, u"[S]"_s},
            {u"L"_s, 3, ControlKind::Label, box, u"照印"_s, u"[S],ZS12"_s},
            {u"C"_s, 0, ControlKind::ComboBox, box, QString(), QString(), FlagHiddenOnScreen},
            {u"T"_s, 0, ControlKind::TextBox, box, QString(), u"X,[V]"_s, FlagHiddenOnScreen},
            {u"T"_s, 1, ControlKind::TextBox, box, QString(), u"X"_s, FlagHiddenOnScreen},
            {u"N"_s, 0, ControlKind::Line, QRect(100, 200, 300, 0), QString(), QString(), FlagHiddenOnScreen},
            {u"S"_s, 0, ControlKind::Rectangle, QRect(100, 200, 300, 400), QString(), QString(), FlagHiddenOnScreen},
            {u"L"_s, 4, ControlKind::Label, box, u"框内"_s, QString(), FlagNone, u"Frame1"_s},
        }));
        model.setText(model.slot(u"C"_s, 0), u"隐藏的列表"_s);
        model.setText(model.slot(u"T"_s, 0), u"隐藏的文字"_s);
        RecordingCanvas out;
        printPage(out, model);
        const QList<RecordedText> texts = out.texts;
        // The order follows the design: the [V] label, then the [S],ZS12 label, then the hidden
        // combo box's text.
        QCOMPARE(stringsOf(out), (QStringList{u"签章"_s, u"照印"_s, u"隐藏的列表"_s}));
        // ZN sets the font name and ZS the size outright, so the size is 16 and not scaled by the
        // 1.143 factor that plain labels get.
        QCOMPARE(texts[0].fontName, u"仿宋_GB2312"_s);
        QCOMPARE(texts[0].fontSize, 16.0);
        // The hidden box with [V] gets its underline but no text; the one without gets nothing.
        const QLineF under = paperLine(500, 800, 2500, 800);
        // The line control is a box of height 0, drawn as one line from (100, 200) to (400, 200).
        // The rectangle follows as four edges in the order top, left, bottom, right.
        const QList<QLineF> expected = {under,
                                        paperLine(100, 200, 400, 200),
                                        paperLine(100, 200, 400, 200),  // rectangle: top,
                                        paperLine(100, 200, 100, 600),  // left,
                                        paperLine(100, 600, 400, 600),  // bottom,
                                        paperLine(400, 200, 400, 600)}; // right
        QCOMPARE(linesOf(out), expected);
    }

    // Fonts per control kind and code. A plain label gets 仿宋_GB2312 at 1.143 times its size, ZN
    // names a font, ZB flips bold, and Y keeps only the part of a combo box's text after the first
    // blank.
    void choosesFontsAsTheCodesSay()
    {
        const QRect box(500, 500, 4000, 300);
        FormModel model(designOf({
            {u"L"_s, 0, ControlKind::Label, box, u"说明"_s, QString()},
            {u"L"_s, 1, ControlKind::Label, box, u"黑字"_s, u"ZN黑体"_s},
            {u"T"_s, 0, ControlKind::TextBox, box, QString(), u"ZB"_s, FlagBold},
            {u"C"_s, 0, ControlKind::ComboBox, box, QString(), u"Y"_s},
        }));
        model.setText(model.slot(u"T"_s, 0), u"正文"_s);
        model.setText(model.slot(u"C"_s, 0), u"2 普查"_s);
        RecordingCanvas out;
        printPage(out, model);
        const QList<RecordedText> t = out.texts;
        QCOMPARE(t.size(), 4);
        QCOMPARE(t[0].fontName, u"仿宋_GB2312"_s);  // a label without font codes
        // 10.5 × 1.143 = 12.0015 pt, so it is compared fuzzily, not exactly.
        QVERIFY(qFuzzyCompare(t[0].fontSize, 10.5 * 1.143));
        QCOMPARE(t[1].fontName, u"黑体"_s);
        // A text box without ZN keeps its design font 宋体 and does not switch to the label font.
        QCOMPARE(t[2].fontName, u"宋体"_s);
        QVERIFY(!t[2].bold);  // ZB reverses its own bold
        QCOMPARE(t[3].text, u"普查"_s);  // Y: the part after the first blank
        QCOMPARE(t[3].fontSize, 10.5);  // combo boxes keep their own size
    }

    // Each row gives a combo box's tag, flags and text, and the strings expected on paper.
    void comboTexts_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("printed");
        // Without Y the whole text prints, trimmed at both ends: " 2 普查 " becomes "2 普查".
        QTest::newRow("whole text") << QString() << 0u << u" 2 普查 "_s << QStringList{u"2 普查"_s};
        QTest::newRow("Y without a blank") << u"Y"_s << 0u << u"普查"_s << QStringList{u"普查"_s};
        // FlagPrintsNoText drops the text even though the box has one.
        QTest::newRow("prints no text") << QString() << unsigned(FlagPrintsNoText) << u"扩大范围"_s << QStringList{};
        QTest::newRow("wrapping text keeps its lines") << QString() << 0u << u"一二三四五六"_s
                                                       << QStringList{u"一二三"_s, u"四五六"_s};
    }
    // Each case uses a single combo box, 600 wide and 2000 high, at the page's origin.
    void comboTexts()
    {
        QFETCH(QString, tag);
        QFETCH(unsigned, flags);
        QFETCH(QString, text);
        QFETCH(QStringList, printed);
        // 600 page twips = 720 on paper: three characters of 10.5 pt (210) a line.
        FormModel model(designOf({{u"C"_s, 0, ControlKind::ComboBox, QRect(0, 0, 600, 2000), QString(), tag, flags}}));
        // With three characters of 210 a line (630 ≤ 720 < 840), the six-character row breaks
        // after the third character.
        model.setText(0, text);
        RecordingCanvas out;
        printPage(out, model);
        QCOMPARE(stringsOf(out), printed);
    }

    // F spreads a caption's characters over the box, with its blanks dropped. The one-character 批
    // stays at the left edge.
    void spreadsCaptionsAcrossTheBox()
    {
        // 1000 page twips wide = 1200 on paper; 12 pt bold: h = 300 (one line 1.25 em).
        FormModel model(designOf({
            {u"L"_s, 0, ControlKind::Label, QRect(1000, 1000, 1000, 400), u"批  准  时  间"_s, u"F,ZS12,ZB"_s},
            {u"L"_s, 1, ControlKind::Label, QRect(3000, 1000, 1000, 400), u"批"_s, u"F,ZS12"_s},
        }));
        RecordingCanvas out;
        printPage(out, model);
        const QList<RecordedText> t = out.texts;
        QCOMPARE(stringsOf(out), (QStringList{u"批"_s, u"准"_s, u"时"_s, u"间"_s, u"批"_s}));
        // The test counts each character as 300 wide, so four fill the 1200 exactly: the gap is
        // (1200 - 1200) / 3 = 0, and the step is 300.
        const int step = 300 + (1200 - 4 * 300) / 3;  // 4 characters fill the box from edge to edge
        // The box is 400 × 1.5 = 600 high on paper, and one 300-high line centred in it starts
        // (600 - 300) / 2 = 150 down.
        const int dy = (600 - 300) / 2;
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(t[k].topLeft, QPointF(px(1000) + k * step, py(1000) + dy));
            QVERIFY(t[k].bold);
            QCOMPARE(t[k].fontSize, 12.0);
        }
        QCOMPARE(t[4].topLeft, QPointF(px(3000), py(1000) + dy));
    }

    // MT-330 moves the printed top up by 330 and leaves the design and the typed text as they
    // were.
    void marginCodesMoveOnlyThePrintedBox()
    {
        FormModel model(designOf({{u"T"_s, 0, ControlKind::TextBox, QRect(1000, 1000, 2000, 300), QString(),
                                   u"MT-330,X"_s}}));
        model.setText(0, u"甲"_s);
        const ControlDesign before = model.controlDesign(0);
        RecordingCanvas out;
        printPage(out, model);
        // The box grows 330 upwards: 630 page twips high, centred text, underline at its unchanged bottom.
        const RecordedText t = out.texts.value(0);
        // h = 10.5 × 1.143 × 20 × 1.25 = 300.0375, the line height of the scaled label font in
        // paper twips.
        const double h = 10.5 * 1.143 * 20 * 1.25;
        // The top becomes 1000 - 330 = 670 and the height 630, which is 945 on paper. The text
        // then starts qRound((945 - 300.0375) / 2) = 322 below py(670) = 2205, so at 2527.
        QCOMPARE(t.topLeft.y(), double(py(670) + qRound((qRound(630 * 1.5) - h) / 2)));
        QCOMPARE(linesOf(out), (QList<QLineF>{paperLine(1000, 1300, 3000, 1300)}));
        QCOMPARE(model.controlDesign(0).top, before.top);
        QCOMPARE(model.controlDesign(0).height, before.height);
        QCOMPARE(model.text(0), u"甲"_s);
    }

    // Each row gives an option's caption and state, and the one string printed for it.
    void optionTexts_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("printed");
        // Blanks in 变 更 are dropped. 变更 and 保留 always print a bracket, with a tick or two spaces.
        QTest::newRow("change selected") << u"变 更"_s << true << u"变更(√)"_s;
        QTest::newRow("change not selected") << u"变 更"_s << false << u"变更(  )"_s;
        QTest::newRow("retention not selected") << u"保留"_s << false << u"保留(  )"_s;
        // Other captions get a bare tick only when selected and print unchanged otherwise.
        QTest::newRow("other selected") << u"1980西安坐标系"_s << true << u"1980西安坐标系√"_s;
        QTest::newRow("other not selected") << u"1980西安坐标系"_s << false << u"1980西安坐标系"_s;
        QTest::newRow("no caption selected") << QString() << true << u"√"_s;
    }
    void optionTexts()
    {
        QFETCH(QString, caption);
        QFETCH(bool, selected);
        QFETCH(QString, printed);
        FormModel model(designOf({{u"O"_s, 0, ControlKind::Option, QRect(700, 900, 2000, 240), caption, QString()}}));
        model.setChecked(0, selected);
        RecordingCanvas out;
        printPage(out, model);
        const RecordedText t = out.texts.value(0);
        QCOMPARE(t.text, printed);
        // The text starts 100 paper twips right of the box's left edge, at its top.
        QCOMPARE(t.topLeft, QPointF(px(700) + 100, py(900)));
    }

    // Only the red 变 更 label gets an underline, along its bottom at y 400. The red 年度报告 and 地质 调查
    // get none, and neither does the black 变更.
    void underlinesRedLabelsButNotTheTwoTitles()
    {
        const int red = 0xFF0000;
        FormModel model(designOf({
            {u"L"_s, 0, ControlKind::Label, QRect(100, 100, 1000, 300), u"变 更"_s, u"ZS20"_s, FlagNone, {}, red},
            {u"L"_s, 1, ControlKind::Label, QRect(100, 500, 1000, 300), u"年度报告"_s, u"ZS20"_s, FlagNone, {}, red},
            {u"L"_s, 2, ControlKind::Label, QRect(100, 900, 1000, 300), u"地质 调查"_s, u"ZS20"_s, FlagNone, {}, red},
            {u"L"_s, 3, ControlKind::Label, QRect(100, 1300, 1000, 300), u"变更"_s, u"ZS20"_s},
        }));
        RecordingCanvas out;
        printPage(out, model);
        QCOMPARE(linesOf(out), (QList<QLineF>{paperLine(100, 400, 1100, 400)}));
    }

    // Two pages of an empty design, drawn on one canvas, make one document of exactly two pages.
    // Finishing the document adds no third page.
    void endsEveryPageWithoutABlankSheetAtTheEnd()
    {
        FormModel model(designOf({}));
        RecordingCanvas canvas;
        AppState state = printingState();
        PrintFormPage(canvas, state, model, 0, false);
        PrintFormPage(canvas, state, model, 1, false);
        QVERIFY(canvas.endDoc());
        QCOMPARE(canvas.pages, 2);
        QCOMPARE(canvas.documents, 1);
    }

    // The explanation page prints the plain S label first and the bold K term after it, whatever
    // their design order. The S labels that are hidden, empty or inside frame F print nothing.
    void explanationPrintsPlainLabelsFirstThenBoldTerms()
    {
        FormDesign d = designOf({
            {u"K"_s, 0, ControlKind::Label, QRect(1000, 1000, 1000, 200), u"项目名称:"_s, QString(), FlagBold},
            {u"S"_s, 0, ControlKind::Label, QRect(500, 1000, 6000, 200), u"说明文字"_s, QString()},
            {u"S"_s, 1, ControlKind::Label, QRect(500, 2000, 6000, 200), u"隐藏"_s, QString(), FlagHiddenOnScreen},
            {u"S"_s, 2, ControlKind::Label, QRect(500, 3000, 6000, 200), QString(), QString()},
            {u"S"_s, 3, ControlKind::Label, QRect(500, 4000, 6000, 200), u"框内"_s, QString(), FlagNone, u"F"_s},
        });
        // The term's font is set on the design, and the check below shows it kept as 黑体 with its
        // bold flag.
        d.controls[0].fontName = u"黑体"_s;
        FormModel model(d);
        RecordingCanvas canvas;
        PrintExplainPage(canvas, printingState(), model, 1, 1.3);
        canvas.endDoc();
        const QList<RecordedText> t = canvas.texts;
        QCOMPARE(t.size(), 2);
        QCOMPARE(t[0].text, u"说明文字"_s);
        QCOMPARE(t[0].fontName, u"仿宋_GB2312"_s);
        QCOMPARE(t[1].text, u"项目名称:"_s);
        QCOMPARE(t[1].fontName, u"黑体"_s);
        QVERIFY(t[1].bold);
        QCOMPARE(canvas.pages, 1);
    }

    void explanationSpacesWrappedLinesByTheFormsFactor_data()
    {
        QTest::addColumn<double>("spacing");
        QTest::newRow("new grant") << 1.3;
        QTest::newRow("change") << 1.5;
    }
    // Line pitch is spacing × 9 × 1.143 × 20 × 1.25, rounded: 334 for 1.3 and 386 for 1.5.
    void explanationSpacesWrappedLinesByTheFormsFactor()
    {
        QFETCH(double, spacing);
        // 9 pt x 1.143 = 10.287 pt: 205.74 twips a character, 257.175 a line. 1000 page twips = 1200
        // on paper: five characters a line, so eleven make three lines.
        FormModel model(designOf({{u"S"_s, 0, ControlKind::Label, QRect(500, 1000, 1000, 1000),
                                   u"一二三四五六七八九十甲"_s, QString()}}));
        // designOf always sets 10.5 pt and no alignment, so the design is copied, set to 9 pt and
        // centred, then built again.
        FormDesign d = model.design();
        d.controls[0].fontSize = 9;
        d.controls[0].align = Align::Center;
        FormModel nine(d);
        RecordingCanvas canvas;
        PrintExplainPage(canvas, printingState(), nine, 1, spacing);
        const QList<RecordedText> t = canvas.texts;
        QCOMPARE(t.size(), 3);
        QVERIFY(qFuzzyCompare(t[0].fontSize, 9 * 1.143));
        const int pitch = qRound(spacing * 9 * 1.143 * 20 * 1.25);
        QCOMPARE(t[1].topLeft.y() - t[0].topLeft.y(), double(pitch));
        QCOMPARE(t[2].topLeft.y() - t[1].topLeft.y(), double(pitch));
        // The last line (one character) is centred under the first (five).
        QCOMPARE(t[2].topLeft.x() - t[0].topLeft.x(), double(qRound(4 * 9 * 1.143 * 20 / 2)));
    }

    // PrepareAreaSketch fails and leaves the sketch rectangle as it was while the grid has no data
    // rows, or while the page tag gives no rectangle.
    void preparesTheSketchOnPaper()
    {
        AppState state = printingState();
        state.SketchX1 = 1, state.SketchY1 = 2, state.SketchX2 = 3, state.SketchY2 = 4;
        PageDesign page;
        page.tag = u"(600,3510)-(8000,7380)"_s;
        AreaGrid grid;
        QVERIFY(!PrepareAreaSketch(state, grid, page));  // header and entry row only
        QCOMPARE(QRect(QPoint(state.SketchX1, state.SketchY1), QPoint(state.SketchX2, state.SketchY2)),
                 QRect(QPoint(1, 2), QPoint(3, 4)));

        // The last row is all zeros; the other three rows give the corners of the triangle drawn
        // in the next test.
        grid.setDataRows({{u"116.3000"_s, u"40.1000"_s}, {u"116.3500"_s, u"40.1000"_s},
                          {u"116.3500"_s, u"40.0500"_s}, {u"0"_s, u"0"_s}});
        PageDesign noRectangle;
        QVERIFY(!PrepareAreaSketch(state, grid, noRectangle));
        QVERIFY(PrepareAreaSketch(state, grid, page));
        // The tag's corners are mapped with the same scales and offsets, in integer arithmetic:
        // 600 × 12 / 10 + 800 = 1520, and 3510 × 15 / 10 + 1200 = 6465.
        QCOMPARE(state.SketchX1, 600 * 12 / 10 + 800);
        QCOMPARE(state.SketchY1, 3510 * 15 / 10 + 1200);
        QCOMPARE(state.SketchX2, 8000 * 12 / 10 + 800);
        QCOMPARE(state.SketchY2, 7380 * 15 / 10 + 1200);
    }

    // The sketch is drawn after the page's own label, 黑体 20 pt bold. Its corner numbers still come
    // out in 宋体 7.5 pt, not bold, so the label's font does not carry over.
    void drawsTheSketchAfterThePageInItsOwnFont()
    {
        AppState state = printingState();
        state.ShowPointLabels = true;
        PageDesign page;
        page.tag = u"(600,3510)-(8000,7380)"_s;
        FormDesign d = designOf({{u"L"_s, 0, ControlKind::Label, QRect(0, 0, 2000, 300), u"标题"_s, u"ZN黑体,ZS20,ZB"_s},
                                 {u"Area_Flex"_s, -1, ControlKind::Grid, QRect(), QString(), QString()}});
        d.pages[1] = page;
        FormModel model(d);
        model.grid()->setDataRows({{u"116.3000"_s, u"40.1000"_s}, {u"116.3500"_s, u"40.1000"_s},
                                   {u"116.3500"_s, u"40.0500"_s}, {u"0"_s, u"0"_s}});
        QVERIFY(PrepareAreaSketch(state, *model.grid(), model.design().pages[1]));
        RecordingCanvas canvas;
        // Passing true draws the sketch prepared above over page 1.
        PrintFormPage(canvas, state, model, 1, true);
        canvas.endDoc();
        QCOMPARE(canvas.lines.size(), 3);  // a triangle
        // texts[0] is the title label; the texts after it are the corner numbers, one for each of
        // the three corners.
        const QList<RecordedText> numbers = canvas.texts.mid(1);
        QCOMPARE(numbers.size(), 3);
        for (const RecordedText& n : numbers) {
            QCOMPARE(n.fontName, u"宋体"_s);
            QCOMPARE(n.fontSize, 7.5);
            QVERIFY(!n.bold);
        }
        for (const RecordedLine& l : canvas.lines) {
            QCOMPARE(l.width, 2);
            // Every sketch line starts inside the prepared rectangle, within 1 twip of its sides.
            QVERIFY(l.from.x() >= state.SketchX1 - 1 && l.from.x() <= state.SketchX2 + 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestFormPage)
#include "tst_formpage.moc"
