// The page choice and the print job on recording canvases: start states, select buttons, page
// order of the print plan, the block-range sheets, and every way a job can fail.
#include "../submission/FormFixtures.h"
#include "forms/FormCatalog.h"
#include "forms/FormDesign.h"
#include "forms/FormRules.h"
#include "forms/NewTabDesign.h"
#include "printing/BlockSheets.h"
#include "printing/PageChoice.h"
#include "printing/PrintJob.h"
#include "printing/RecordingCanvas.h"
#include "shell/AppState.h"
#include "ScriptedPrompter.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The indices of ticked boxes, from 0 to PageChoiceBoxes - 1 in ascending order; enabled() below
// does the same for enabled boxes.
QList<int> ticked(const PageChoice& c)
{
    QList<int> out;
    for (int i = 0; i < PageChoiceBoxes; ++i)
        if (c.ticked(i))
            out.append(i);
    return out;
}

QList<int> enabled(const PageChoice& c)
{
    QList<int> out;
    for (int i = 0; i < PageChoiceBoxes; ++i)
        if (c.enabled(i))
            out.append(i);
    return out;
}

// Flags with only the listed boxes set; the order of the list makes no difference.
PrintPageFlags flagsOf(const QList<int>& boxes)
{
    PrintPageFlags f{};
    for (const int b : boxes)
        f[b] = true;
    return f;
}

// A print plan's steps in one line: box, then p (page), s (page with the sketch), e (explanation) or
// t (coordinate table) with the page, and h when the screen sketch is held while it prints.
QString stepsOf(const PrintPlan& plan)
{
    QStringList out;
    for (const PrintStep& s : plan.steps) {
        // The array is indexed by int(s.what), so its letters must follow the order of
        // PrintStep::What. For example, box 3 printing page 3 with the sketch and holding the
        // screen sketch reads "3:s3h".
        static const char* const what[] = {"p", "s", "e", "t"};
        QString step = QString::number(s.box) + u':' + QLatin1String(what[int(s.what)]);
        // A coordinate table has no page of the form, so it reads as just "6:t".
        if (s.what != PrintStep::What::CoordinateTable)
            step += QString::number(s.page);
        if (s.hidesScreenSketch)
            step += u'h';
        out.append(step);
    }
    return out.join(u' ');
}

// A job over recording canvases; every canvas it asks for is kept, set up by `prepare`.
struct Bench {
    AppState state;
    testing::ScriptedPrompter prompter;
    // The new-tab design is filled with the fixture's example data in the constructor, so every
    // page has text to find.
    FormModel model{NewTabDesign()};
    // Canvases are shared with the job and kept here, so the test can inspect them after the job
    // has finished with them.
    QList<std::shared_ptr<RecordingCanvas>> canvases;
    // Called with each new canvas and its index in request order, before the job draws on it.
    std::function<void(RecordingCanvas&, int)> prepare;

    Bench()
    {
        state.PrinterCount = 1;
        state.PrintScaleX = 1.2f;
        state.PrintScaleY = 1.5f;
        state.CurrentKind = KindNew;
        state.ShowPointLabels = true;
        fixtures::fillExample(model);
    }
    // Sets the print mode (1 for forms, 2 for sheets in these tests) and wires the job to this
    // bench's state, prompter and model. The canvas factory captures this, so a job must not
    // outlive its Bench.
    PrintJob job(int mode)
    {
        state.PrintMode = mode;
        PrintJob j{state, prompter, [this]() -> std::shared_ptr<PrintCanvas> {
                       auto c = std::make_shared<RecordingCanvas>();
                       if (prepare)
                           prepare(*c, int(canvases.size()));
                       canvases.append(c);
                       return c;
                   }};
        j.form = &model;
        j.rules = &NewTabRules();
        return j;
    }
    QStringList messages() const
    {
        QStringList out;
        for (const testing::AskedMessage& m : prompter.asked)
            out.append(m.text);
        return out;
    }
};

}  // namespace

class TestPrintJob : public QObject {
    Q_OBJECT
private slots:
    // Start states: forms mode ticks and enables exactly the plan's ticked boxes. A plan's
    // unticked boxes are enabled but left off. Boxes 0 and 1 start ticked even with an empty plan
    // or none. Sheets mode ticks and enables 7 to 9 and turns on the sheets' select button 2.
    void pageChoiceStartsByModeAndForm()
    {
        const PageChoice newGrant(PageChoice::Mode::Forms, &NewTabRules().printPlan);
        QCOMPARE(ticked(newGrant), (QList<int>{0, 1, 2, 3, 6, 11}));
        QCOMPARE(enabled(newGrant), (QList<int>{0, 1, 2, 3, 6, 11}));
        QVERIFY(newGrant.formsFrameEnabled() && !newGrant.sheetsFrameEnabled());
        QVERIFY(newGrant.selectButtonEnabled(0) && newGrant.selectButtonEnabled(1));
        QVERIFY(!newGrant.selectButtonEnabled(2) && !newGrant.selectButtonEnabled(3));

        PrintPlan cancellation;
        cancellation.untickedBoxes = {5};
        const PageChoice cancel(PageChoice::Mode::Forms, &cancellation);
        QCOMPARE(ticked(cancel), (QList<int>{0, 1}));
        QCOMPARE(enabled(cancel), (QList<int>{0, 1, 5}));

        const PageChoice noForm(PageChoice::Mode::Forms, nullptr);
        QCOMPARE(ticked(noForm), (QList<int>{0, 1}));

        const PageChoice sheets(PageChoice::Mode::Sheets, &NewTabRules().printPlan);
        QCOMPARE(ticked(sheets), (QList<int>{7, 8, 9}));
        QCOMPARE(enabled(sheets), (QList<int>{7, 8, 9}));
        QVERIFY(sheets.sheetsFrameEnabled() && sheets.selectButtonEnabled(2) && !sheets.selectButtonEnabled(0));
        QCOMPARE(PageChoice::caption(6), u"拐点坐标表"_s);
        QCOMPARE(PageChoice::caption(11), u"范围核实表"_s);
    }

    // Each row gives one form kind's whole plan: its steps, start boxes, explanation spacing,
    // coordinate table title, and whether it has the coordinate note.
    void everyFormHasItsPrintPlan_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("tickedBoxes");
        QTest::addColumn<QList<int>>("untickedBoxes");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("coordinateNote");
        const QString survey = u"地 质 调 查 拐 点 坐 标 表"_s, registration = u"勘 查 登 记 拐 点 坐 标 表"_s;
        // Change, extension and retention share these steps. Box 4 prints page 5 after the
        // explanation, and the range check sheet moves to page 6.
        const QString change = u"0:p0 1:e1 4:p5 2:p2 3:s3h 11:p6 6:t"_s;
        const QList<int> changeBoxes = {0, 1, 2, 3, 4, 6, 11};
        QTest::newRow("new grant") << 1 << u"0:p0 1:e1 2:p2 3:s3h 11:p5 6:t"_s << QList<int>{0, 1, 2, 3, 6, 11}
                                   << QList<int>{} << 1.3 << registration << true;
        QTest::newRow("change") << 2 << change << changeBoxes << QList<int>{} << 1.5 << registration << true;
        QTest::newRow("extension") << 3 << change << changeBoxes << QList<int>{} << 1.5 << registration << true;
        QTest::newRow("retention") << 4 << change << changeBoxes << QList<int>{} << 1.5 << registration << true;
        QTest::newRow("geological survey") << 5 << u"0:p0 1:e1 2:p2 3:s3h 6:t"_s << QList<int>{0, 1, 2, 3, 6}
                                           << QList<int>{} << 1.35 << survey << true;
        // Transfer prints page 3 without the sketch, though the screen sketch is still held, and
        // has no coordinate table.
        QTest::newRow("transfer") << 6 << u"0:p0 1:e1 2:p2 3:p3h 10:p4h"_s << QList<int>{0, 1, 2, 3, 10}
                                  << QList<int>{} << 1.3 << registration << false;
        QTest::newRow("cancellation") << 7 << u"0:p0 1:e1 5:p2"_s << QList<int>{0, 1} << QList<int>{5} << 1.4
                                      << registration << false;
    }
    void everyFormHasItsPrintPlan()
    {
        QFETCH(int, kind);
        QFETCH(QString, steps);
        QFETCH(QList<int>, tickedBoxes);
        QFETCH(QList<int>, untickedBoxes);
        QFETCH(double, spacing);
        QFETCH(QString, title);
        QFETCH(bool, coordinateNote);
        const FormRules* rules = FormRulesOfKind(kind);
        const FormDesign* design = FormDesignOfKind(kind);
        QVERIFY(rules && design);
        const PrintPlan& plan = rules->printPlan;
        QCOMPARE(stepsOf(plan), steps);
        QCOMPARE(plan.tickedBoxes, tickedBoxes);
        QCOMPARE(plan.untickedBoxes, untickedBoxes);
        QCOMPARE(plan.explanationSpacing, spacing);
        QCOMPARE(plan.tableTitle, title);
        // The note follows the first coordinate-system option, "1980西安坐标系".
        QCOMPARE(plan.xianCoordinateOption.isSet(), coordinateNote);
        if (coordinateNote) {
            // The option the plan points to must exist in the design and carry that exact caption.
            const auto option = std::find_if(design->controls.cbegin(), design->controls.cend(), [&](const ControlDesign& c) {
                return c.array == plan.xianCoordinateOption.array && c.index == plan.xianCoordinateOption.index;
            });
            QVERIFY(option != design->controls.cend());
            QCOMPARE(option->caption, u"1980西安坐标系"_s);
        }
        // Every page step must name a page index of the form's design.
        for (const PrintStep& s : plan.steps)
            if (s.what != PrintStep::What::CoordinateTable)
                QVERIFY2(s.page >= 0 && s.page < design->pages.size(), "every printed page is a page of the form");
    }

    // A select button changes only enabled boxes, and only in its own mode: in forms mode 0 ticks
    // all and 1 clears, in sheets mode 2 ticks all and 3 clears. setTicked on a disabled box is
    // ignored.
    void selectButtonsTouchOnlyEnabledBoxes()
    {
        PrintPlan cancellation;
        cancellation.untickedBoxes = {5};
        PageChoice c(PageChoice::Mode::Forms, &cancellation);
        c.pressSelectButton(0);
        QCOMPARE(ticked(c), (QList<int>{0, 1, 5}));
        c.pressSelectButton(1);
        QCOMPARE(ticked(c), QList<int>{});
        c.pressSelectButton(2);  // the sheets' button is off in forms mode
        QCOMPARE(ticked(c), QList<int>{});
        c.setTicked(6, true);  // a disabled box keeps its state
        QVERIFY(!c.flags()[6]);

        PageChoice s(PageChoice::Mode::Sheets, nullptr);
        s.pressSelectButton(3);
        QVERIFY(!s.anyFlag());
        s.pressSelectButton(2);
        QCOMPARE(ticked(s), (QList<int>{7, 8, 9}));
    }

    // With nothing ticked, the job gives a single exclamation prompt and never asks for a canvas.
    void printWithNothingTickedAsksForAPage()
    {
        Bench b;
        PrintJob job = b.job(1);
        PageChoice c(PageChoice::Mode::Forms, &NewTabRules().printPlan);
        c.pressSelectButton(1);
        PressPrint(job, c);
        QCOMPARE(b.prompter.asked.size(), 1);
        QCOMPARE(b.prompter.asked[0].text, u"至少选择一个打印页..."_s);
        QCOMPARE(b.prompter.asked[0].caption, u"提示"_s);
        QCOMPARE(b.prompter.asked[0].icon, core::MsgIcon::Exclamation);
        QVERIFY(b.canvases.isEmpty());
    }

    // All six ticked boxes print in plan order as one document on one canvas: cover, explanation,
    // first page, sketch page, range check sheet and coordinate table. The paper is 11906 × 16838,
    // A4 portrait in twips. PrintingSketch is off again afterwards.
    void printsTheFormsPagesInPlanOrderAsOneDocument()
    {
        Bench b;
        PrintJob job = b.job(1);
        PressPrint(job, PageChoice(PageChoice::Mode::Forms, &NewTabRules().printPlan));
        QCOMPARE(b.messages(), QStringList{u"输出完毕!"_s});
        QCOMPARE(b.canvases.size(), 1);
        const RecordingCanvas& c = *b.canvases[0];
        QCOMPARE(c.documents, 1);
        QCOMPARE(c.pages, 6);
        QVERIFY(c.textsOfPage(0).contains(u"甲地铜矿普查"_s));         // cover
        QVERIFY(c.textsOfPage(1).contains(u"填  表  说  明"_s));       // explanation
        QVERIFY(c.textsOfPage(2).join(QString()).contains(u"查明矿体规模"_s));  // first page
        QVERIFY(c.textsOfPage(3).contains(u"1"_s));                    // second page: corner numbers
        QVERIFY(c.textsOfPage(4).contains(u"探矿权申请范围核查表"_s)); // range check sheet
        QVERIFY(c.textsOfPage(5).contains(u"勘 查 登 记 拐 点 坐 标 表"_s));
        QVERIFY(c.textsOfPage(5).contains(u"001,001,116°30′00″,40°10′00″"_s));
        QVERIFY(c.textsOfPage(5).contains(u"(1980西安坐标系)"_s));
        QCOMPARE(c.paper, QSizeF(11906, 16838));  // A4 portrait
        QVERIFY(!b.state.PrintingSketch);
    }

    void printsOnlyTheTickedPages()
    {
        Bench b;
        PrintJob job = b.job(1);
        // Printing follows plan order, not box number, so the explanation (box 1) comes before the
        // table (box 6).
        PrintSelectedPages(job, flagsOf({6, 1}));
        const RecordingCanvas& c = *b.canvases[0];
        QCOMPARE(c.pages, 2);
        QVERIFY(c.textsOfPage(0).contains(u"填  表  说  明"_s));
        QVERIFY(c.textsOfPage(1).contains(u"勘 查 登 记 拐 点 坐 标 表"_s));
        QCOMPARE(b.messages(), QStringList{u"输出完毕!"_s});
    }

    // Each row sets the printer count and a failure built into the canvas, and gives the one
    // message, caption and icon expected.
    void failedJobsPrintNothingAndSaySo_data()
    {
        QTest::addColumn<int>("printers");
        QTest::addColumn<int>("failure");  // 0 none, 1 letter paper, 2 cannot open, 3 fails at page 4,
                                           // 4 fails at page 4 and cannot withdraw the first three
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::newRow("no printer") << 0 << 0 << u"未安装打印机！"_s << u"提示"_s << int(core::MsgIcon::Information);
        QTest::newRow("printer keeps letter paper")
            << 1 << 1 << u"打印机页面设置不正确(应设置为A4[纵向]大小)..."_s << u"错误"_s << int(core::MsgIcon::Exclamation);
        QTest::newRow("printer cannot be opened")
            << 1 << 2 << u"打印失败(打印机无法打开),没有打印任何页面..."_s << u"错误"_s << int(core::MsgIcon::Critical);
        QTest::newRow("printer fails on the sketch page")
            << 1 << 3 << u"打印失败(打印机不能开始新的一页),没有打印任何页面..."_s << u"错误"_s
            << int(core::MsgIcon::Critical);
        QTest::newRow("printer fails on the sketch page and keeps what it got")
            << 1 << 4
            << u"打印失败(打印机不能开始新的一页),打印机已收到的部分页面无法撤回,可能仍会打印出来,请作废这些页面..."_s
            << u"错误"_s << int(core::MsgIcon::Critical);
    }
    void failedJobsPrintNothingAndSaySo()
    {
        QFETCH(int, printers);
        QFETCH(int, failure);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        Bench b;
        b.state.PrinterCount = printers;
        // The failure mode is set on every canvas as it is handed out, before the job touches it.
        b.prepare = [failure](RecordingCanvas& c, int) {
            if (failure == 1) {
                c.refusesA4 = true;
                // 12240 × 15840 twips is 8.5 × 11 inches at 1440 twips an inch.
                c.paper = c.printable = QSizeF(12240, 15840);  // 8.5 x 11 inches
            }
            c.failsToOpen = failure == 2;
            // Failures 3 and 4 make the canvas fail at page 4, which the row names call the sketch
            // page.
            c.failsAtPage = failure >= 3 ? 4 : 0;
            c.keepsWhatItGot = failure == 4;
        };
        PrintJob job = b.job(1);
        PrintSelectedPages(job, flagsOf({0, 1, 2, 3, 6, 11}));
        QCOMPARE(b.prompter.asked.size(), 1);
        QCOMPARE(b.prompter.asked[0].text, message);
        QCOMPARE(b.prompter.asked[0].caption, caption);
        QCOMPARE(int(b.prompter.asked[0].icon), icon);
        // No failure leaves a finished document on any canvas.
        for (const auto& c : b.canvases)
            QCOMPARE(c->documents, 0);
        // A failure during the pages aborts the job's canvas once.
        if (failure >= 3)
            QCOMPARE(b.canvases[0]->aborted, 1);
        // The sketch flag is reset on the failure paths too.
        QVERIFY(!b.state.PrintingSketch);
    }

    // Sheets mode asks for one canvas per sheet, and each prints one landscape page as a document
    // of its own. The titles end with the sheet's number.
    void printsEachSheetAsADocumentOfItsOwn()
    {
        Bench b;
        PrintJob job = b.job(2);
        PressPrint(job, PageChoice(PageChoice::Mode::Sheets, nullptr));
        QCOMPARE(b.messages(), QStringList{u"输出完毕!"_s});
        QCOMPARE(b.canvases.size(), 3);
        for (const auto& c : b.canvases) {
            QCOMPARE(c->documents, 1);
            QCOMPARE(c->pages, 1);
            QCOMPARE(c->paper, QSizeF(16838, 11906));  // landscape
        }
        QVERIFY(b.canvases[0]->texts.first().text.endsWith(u"(一)"_s));
        QVERIFY(b.canvases[2]->texts.first().text.endsWith(u"(三)"_s));
    }

    void aFailedSheetLetsTheOthersPrintAndIsNamed()
    {
        Bench b;
        // Only the second canvas refuses A4.
        b.prepare = [](RecordingCanvas& c, int n) { c.refusesA4 = n == 1; };
        PrintJob job = b.job(2);
        PrintSelectedPages(job, flagsOf({7, 8, 9}));
        QCOMPARE(b.canvases.size(), 3);
        QCOMPARE(b.canvases[0]->documents, 1);
        QCOMPARE(b.canvases[1]->documents, 0);
        QVERIFY(b.canvases[1]->texts.isEmpty());  // nothing drawn on the refusing printer
        QCOMPARE(b.canvases[2]->documents, 1);
        // A single error names only the failed sheet, 区块图表二; the first and third sheets still
        // finish.
        QCOMPARE(b.prompter.asked.size(), 1);
        QVERIFY(b.prompter.asked[0].text.contains(u"区块图表二"_s));
        QVERIFY(!b.prompter.asked[0].text.contains(u"区块图表一"_s));
        QCOMPARE(b.prompter.asked[0].caption, u"错误"_s);
    }

    // Minute labels count down from 0: sheet (二) has 21 of them and sheet (三) has 11. Sheet (二)
    // repeats its header, sheet (三) draws 50 grey lines and prints all text bold in 宋体, and sheet
    // (一)'s title is 20 pt.
    void sheetsNumberTheirGridsAndPlaceTheMarks()
    {
        RecordingCanvas one, two, three;
        QVERIFY(PrintBlockSheet1(one));
        QVERIFY(PrintBlockSheet2(two));
        QVERIFY(PrintBlockSheet3(three));
        auto minutes = [](const RecordingCanvas& c) {
            QStringList out;
            // Matches texts made only of digits followed by ′; chopped(1) drops the ′, so the list
            // holds bare numbers.
            static const QRegularExpression minute(u"^\\d+′$"_s);
            for (const RecordedText& t : c.texts)
                if (minute.match(t.text).hasMatch())
                    out.append(t.text.chopped(1));
            return out.join(u' ');
        };
        QCOMPARE(minutes(two), u"0 9 8 7 6 5 4 3 2 1 0 9 8 7 6 5 4 3 2 1 0"_s);
        QCOMPARE(minutes(three), u"0 9 8 7 6 5 4 3 2 1 0"_s);
        // Sheet (二) prints its header above the grid and again below it.
        int headers = 0;
        for (const RecordedText& t : two.texts)
            headers += t.text.startsWith(u"1:5万图幅号"_s);
        QCOMPARE(headers, 2);
        // Sheet (三): fifty grey small-block lines.
        int grey = 0;
        for (const RecordedLine& l : three.lines)
            grey += l.color == QColor(100, 100, 100);
        QCOMPARE(grey, 50);
        for (const RecordedText& t : three.texts)
            QVERIFY(t.bold && t.fontName == u"宋体"_s);
        QCOMPARE(one.texts.first().fontSize, 20.0);
    }

    void theGridFollowsTheHeadingsHeight()
    {
        // Sheet (三) starts its grid 3 units further right and one header line and 2 units lower.
        RecordingCanvas one, three;
        PrintBlockSheet1(one);
        PrintBlockSheet3(three);
        // One unit is a millimetre of A4 landscape in twips: 16838 / 297 ≈ 56.69 across and 11906
        // / 210 ≈ 56.70 down.
        const double unitX = 16838.0 / 297, unitY = 11906.0 / 210;
        const QPointF origin1 = one.lines.first().from;    // box (0, 0) of sheet (一)
        const QPointF origin3 = three.lines.first().from;  // box (0, 0) of sheet (三)
        QCOMPARE(qRound((origin3.x() - origin1.x()) / unitX), 3);
        // A 15 pt header line is 15 × 20 × 1.25 = 375 twips, about 6.61 units, and sheet (三)'s
        // grid sits that much plus 2 units lower.
        const double headerLine = 15 * 20 * 1.25 / unitY;
        QVERIFY(qAbs((origin3.y() - origin1.y()) / unitY - (headerLine + 2)) < 1e-6);
        // Title at -5 units from the top of the scale, the first header 10 units below the title's line.
        QCOMPARE(one.texts[0].topLeft.y(), 20 * unitY);
        // The second text sits below the title by the title's 20 pt line (20 × 20 × 1.25 = 500
        // twips) plus 10 units.
        QVERIFY(qAbs(one.texts[1].topLeft.y() - (20 * unitY + 20 * 20 * 1.25 + 10 * unitY)) < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestPrintJob)
#include "tst_printjob.moc"
