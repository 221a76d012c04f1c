// The printable material list: its header, its rows (linked documents of materials counted above 0,
// numbered across materials), its page of 28 rows and the further pages, its design, and its print
// through the form-page renderer with the list's own scales, put back afterwards whatever happened.
#include "AttachmentFixture.h"
#include "attachments/MaterialList.h"
#include "attachments/MaterialListDesign.h"
#include "attachments/MaterialListPrinter.h"
#include "attachments/XmlTree.h"
#include "forms/FormModel.h"
#include "printing/RecordingCanvas.h"

#include <QtTest>

using namespace testing;
using namespace attachments;

// Each test loads a MaterialList from a fixture whose manifest is linked as the test needs.
class TestMaterialList : public QObject {
    Q_OBJECT

private slots:
    void headerAndRows();
    void pages();
    void design();
    void print_data();
    void print();
    void missingManifest();
};

void TestMaterialList::headerAndRows()
{
    AttachmentFixture f;
    f.manifest.EnsureManifest();
    // XL05 is linked before XL01, yet its row comes second, so rows follow manifest order, not
    // link order.
    f.manifest.saveWjlbUrl(QStringLiteral("XL05"), QStringLiteral("2"), QStringLiteral("/b.pdf"));
    f.manifest.saveWjlbUrl(QStringLiteral("XL01"), QStringLiteral("1"), QStringLiteral("Local:\\\\a.pdf"));
    // Only XL05 and XL01 get their linked counts updated; XL02 keeps a count of 0.
    f.manifest.UpdateLinkedCount(QStringLiteral("XL05"));
    f.manifest.UpdateLinkedCount(QStringLiteral("XL01"));
    // A link in a material counted 0 is not listed.
    f.manifest.saveWjlbUrl(QStringLiteral("XL02"), QStringLiteral("1"), QStringLiteral("/c.pdf"));

    MaterialList list(f.state, f.prompter, f.manifest);
    list.load();
    QCOMPARE(list.header[0], QStringLiteral("某项目"));
    QCOMPARE(list.header[1], QStringLiteral("某公司"));
    QCOMPARE(list.header[2], QStringLiteral("探矿权新立申请"));
    QCOMPARE(list.header[3], QStringLiteral("2026年12月14日"));
    // One row per linked entry of a counted material, numbered from 1 across materials.
    QCOMPARE(list.rows.size(), 2);
    QCOMPARE(list.rows.at(0).number, QStringLiteral("1"));
    QCOMPARE(list.rows.at(0).title, QStringLiteral("探矿权申请登记书"));
    QCOMPARE(list.rows.at(1).number, QStringLiteral("2"));
    QCOMPARE(list.rows.at(1).title, QStringLiteral("勘查实施方案评审意见书"));
    // Two rows fit on one page of 28.
    QCOMPARE(list.pageCount(), 1);

    FormModel model(MaterialListDesign());
    // fillModel writes page 0's header, rows and page number into the labels of the design, read
    // back by array name and index.
    list.fillModel(model, 0);
    // T1LAB index 2 holds header[2].
    QCOMPARE(model.text(QStringLiteral("T1LAB"), 2), QStringLiteral("探矿权新立申请"));
    QCOMPARE(model.text(QStringLiteral("FJLab"), 1), QStringLiteral("勘查实施方案评审意见书"));
    // Row slots past the end of the list are left empty.
    QCOMPARE(model.text(QStringLiteral("XHLab"), 2), QString());
    QCOMPARE(model.text(QStringLiteral("PageLab"), 0), QString());  // one page: no page number
}

void TestMaterialList::pages()
{
    AttachmentFixture f;
    f.manifest.EnsureManifest();
    for (int n = 1; n <= 30; ++n) {
        f.manifest.addWjlb(QStringLiteral("XL16"), QString::number(n), AddedEntryTitle(n), AddedEntryTitle(n));
        f.manifest.saveWjlbUrl(QStringLiteral("XL16"), QString::number(n), QStringLiteral("/d%1.pdf").arg(n));
    }
    f.manifest.UpdateLinkedCount(QStringLiteral("XL16"));
    MaterialList list(f.state, f.prompter, f.manifest);
    list.load();
    QCOMPARE(list.rows.size(), 30);
    // 30 rows at 28 a page give 2 pages.
    QCOMPARE(list.pageCount(), 2);
    FormModel model(MaterialListDesign());
    list.fillModel(model, 0);
    // Index 27, the last row slot of page 0, holds row 28.
    QCOMPARE(model.text(QStringLiteral("XHLab"), 27), QStringLiteral("28"));
    QCOMPARE(model.text(QStringLiteral("FJLab"), 27), QStringLiteral("其他新增材料28"));
    QCOMPARE(model.text(QStringLiteral("PageLab"), 0), QStringLiteral("第1页/共2页"));
    // The same model is filled again for page 1, so the empty slot at index 2 shows that fillModel
    // clears page 0's text.
    list.fillModel(model, 1);
    QCOMPARE(model.text(QStringLiteral("PageLab"), 0), QStringLiteral("第2页/共2页"));
    // Numbering continues across pages: slot 0 of page 1 holds row 29.
    QCOMPARE(model.text(QStringLiteral("XHLab"), 0), QStringLiteral("29"));
    QCOMPARE(model.text(QStringLiteral("FJLab"), 1), QStringLiteral("其他新增材料30"));
    QCOMPARE(model.text(QStringLiteral("FJLab"), 2), QString());
    QCOMPARE(model.text(QStringLiteral("T1LAB"), 0), QStringLiteral("某项目"));  // every page has the header
}

void TestMaterialList::design()
{
    const FormDesign& d = MaterialListDesign();
    QCOMPARE(d.pages.size(), 1);
    QCOMPARE(d.pages.first().key, QStringLiteral("Pic2"));
    // The page is 8205 by 10035 in the design's units, and every control must fit inside it, as
    // the loop below checks.
    QCOMPARE(d.pages.first().width, 8205);
    QCOMPARE(d.pages.first().height, 10035);
    const int date = d.find(QStringLiteral("T1LAB"), 3);
    QVERIFY(date >= 0);
    // T1LAB index 3 is the date field, tagged "D".
    QCOMPARE(d.controls[date].tag, QStringLiteral("D"));
    const int title = d.find(QStringLiteral("Label2"), 0);
    QCOMPARE(d.controls[title].fontName, QStringLiteral("楷体_GB2312"));
    QCOMPARE(d.controls[title].fontSize, 18.0);
    QVERIFY(d.controls[title].has(FlagBold));
    // 28 rows: the first 20 from 2370 and the last 8 from 7740, 270 apart.
    QCOMPARE(d.controls[d.find(QStringLiteral("XHLab"), 0)].top, 2370);
    // Row 19 is at 2370 + 19 * 270 = 7500; row 27 is at 7740 + 7 * 270 = 9630.
    QCOMPARE(d.controls[d.find(QStringLiteral("XHLab"), 19)].top, 2370 + 19 * 270);
    QCOMPARE(d.controls[d.find(QStringLiteral("FJLab"), 20)].top, 7740);
    QCOMPARE(d.controls[d.find(QStringLiteral("FJLab"), 27)].top, 7740 + 7 * 270);
    QVERIFY(d.find(QStringLiteral("XHLab"), 28) < 0);
    // The page number is centred under the table frame (210 to 7980, down to 9855).
    const ControlDesign& pageNumber = d.controls[d.find(QStringLiteral("PageLab"), 0)];
    QCOMPARE(pageNumber.align, Align::Center);
    // The label's centre must be (210 + 7980) / 2 = 4095.
    QCOMPARE(pageNumber.left + pageNumber.width / 2, (210 + 7980) / 2);
    QVERIFY(pageNumber.top >= 1950 + 7905);
    int lines = 0, frames = 0;
    for (const ControlDesign& c : d.controls) {
        lines += c.kind == ControlKind::Line;
        frames += c.kind == ControlKind::Rectangle;
        QVERIFY(c.left >= 0 && c.top >= 0 && c.left + c.width <= 8205 && c.top + c.height <= 10035);
    }
    // The design holds 33 lines and one rectangle.
    QCOMPARE(lines, 4 + 2 + 27);
    QCOMPARE(frames, 1);
}

namespace {

// A list of `count` linked documents in 其他材料.
void linkDocuments(AttachmentFixture& f, int count)
{
    // The helper links count entries in XL16 to one file and updates the count, so every entry is
    // listed.
    f.manifest.EnsureManifest();
    for (int n = 1; n <= count; ++n) {
        f.manifest.addWjlb(QStringLiteral("XL16"), QString::number(n), AddedEntryTitle(n), AddedEntryTitle(n));
        f.manifest.saveWjlbUrl(QStringLiteral("XL16"), QString::number(n), QStringLiteral("/d.pdf"));
    }
    f.manifest.UpdateLinkedCount(QStringLiteral("XL16"));
}

// The paper y of the rule under row 0 (page y 2580) and x of the rules' left end (page x 210), on
// each page that has it.
QList<QPointF> firstRowRules(const RecordingCanvas& canvas)
{
    QList<QPointF> out;
    for (const RecordedLine& l : canvas.lines)
        if (l.from.y() == l.to.y() && l.page == out.size() && (l.from.y() == 4941 || l.from.y() == 5070))
            out.append(QPointF(l.from.x(), l.from.y()));
    return out;
}

}  // namespace

void TestMaterialList::print_data()
{
    QTest::addColumn<int>("printers");
    QTest::addColumn<int>("failure");  // 0 none, 1 letter paper, 2 no canvas, 3 cannot open, 4 fails at page 2
    QTest::addColumn<int>("pages");    // pages handed to the printer
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    const QString failed = QStringLiteral("打印失败(%1),没有打印任何页面...");
    QTest::newRow("A4, 29 documents on two pages") << 1 << 0 << 2 << QString() << QString();
    QTest::newRow("no printer") << 0 << 0 << 0
                                << "你的 Windows 系统没有安装打印机，因此无法运行打印操作，请首先安装打印机。"
                                << "Velmora";
    QTest::newRow("letter paper") << 1 << 1 << 0 << "打印机页面设置不正确(应设置为A4[纵向]大小)..." << "错误";
    QTest::newRow("no printer to be had") << 1 << 2 << 0 << failed.arg(QStringLiteral("无法使用打印机")) << "错误";
    // For these rows only the "打印失败(" prefix is compared, since the check below takes just
    // message.size() leading characters.
    QTest::newRow("printer cannot be opened") << 1 << 3 << 0 << "打印失败(" << "错误";
    QTest::newRow("printer fails on page 2") << 1 << 4 << 0 << "打印失败(" << "错误";
}

void TestMaterialList::print()
{
    QFETCH(int, printers);
    QFETCH(int, failure);
    QFETCH(int, pages);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    AttachmentFixture f;
    f.state.PrinterCount = printers;
    // These are the form scales, which print must restore after using the list's own.
    f.state.PrintScaleX = 1.2f;
    f.state.PrintScaleY = 1.5f;
    linkDocuments(f, 29);
    MaterialList list(f.state, f.prompter, f.manifest);
    list.load();

    auto canvas = std::make_shared<RecordingCanvas>();
    if (failure == 1) {
        canvas->refusesA4 = true;
        // 12240 by 15840 is letter size in the same units.
        canvas->paper = canvas->printable = QSizeF(12240, 15840);  // letter
    }
    canvas->failsToOpen = failure == 3;
    canvas->failsAtPage = failure == 4 ? 2 : 0;
    int canvasesTaken = 0;
    QList<bool> busy;
    // The factory counts how often a canvas is requested and gives none for failure 2.
    MaterialListPrinter printer(f.state, f.prompter, [&]() -> std::shared_ptr<PrintCanvas> {
        ++canvasesTaken;
        return failure == 2 ? nullptr : canvas;
    });
    printer.hooks.setBusy = [&busy](bool on) { busy << on; };

    // print returns true only in the row that expects no message.
    QCOMPARE(printer.print(list), message.isEmpty());
    // With an empty message, left(0) compares empty to empty, so this check passes on success.
    QCOMPARE(f.prompter.lastText().left(message.size()), message);
    if (!message.isEmpty()) {
        QCOMPARE(f.prompter.asked.size(), 1);
        QCOMPARE(f.prompter.asked.last().caption, caption);
    }
    // A canvas is requested only when a printer is installed.
    QCOMPARE(canvasesTaken, printers > 0 ? 1 : 0);
    QCOMPARE(canvas->documents, pages > 0 ? 1 : 0);
    QCOMPARE(canvas->aborted, failure == 4 ? 1 : 0);  // a document that never opened has nothing to abandon
    // The forms print with their own scales again, whatever happened.
    QCOMPARE(f.state.PrintScaleX, 1.2f);
    QCOMPARE(f.state.PrintScaleY, 1.5f);
    // Busy is set and cleared only when printing reached the canvas (failures 3 and 4) or
    // succeeded.
    QCOMPARE(busy, failure >= 3 || pages > 0 ? QList<bool>({true, false}) : QList<bool>());
    if (pages == 0)
        return;
    QCOMPARE(canvas->pages, pages);
    // Both pages with the list's scales: the rule under row 0 at 210 * 1.2 + 800, 2580 * 1.45 + 1200.
    QCOMPARE(firstRowRules(*canvas), QList<QPointF>({QPointF(1052, 4941), QPointF(1052, 4941)}));
    const QStringList first = canvas->textsOfPage(0), second = canvas->textsOfPage(1);
    QVERIFY(first.contains(QStringLiteral("其他新增材料28")));
    QVERIFY(!first.contains(QStringLiteral("其他新增材料29")));
    // Page 2 carries row 29's number as well as its title.
    QVERIFY(second.contains(QStringLiteral("29")));
    QVERIFY(second.contains(QStringLiteral("其他新增材料29")));
    QVERIFY(second.contains(QStringLiteral("探矿权新立申请")));  // every page has the header
}

void TestMaterialList::missingManifest()
{
    AttachmentFixture f;
    // Without the template, no working manifest can be made.
    QFile::remove(f.folder.file(QStringLiteral("xmlmb/VLMRNXL.xml")));
    MaterialList list(f.state, f.prompter, f.manifest);
    list.load();
    // load reports the missing manifest with its path.
    QCOMPARE(f.prompter.lastText(), QStringLiteral("XML文件不存在-") + f.working());
    QVERIFY(list.rows.isEmpty());
    // The header is filled even when no rows can be read.
    QCOMPARE(list.header[0], QStringLiteral("某项目"));
}

QTEST_GUILESS_MAIN(TestMaterialList)
#include "tst_materiallist.moc"
