// The printable material list: its header, its rows (linked documents of materials counted above 0,
// numbered across materials), its page of 28 rows and the further pages, its design, and its print
// with the list's own scales put back afterwards.
#include "AttachmentFixture.h"
#include "attachments/MaterialList.h"
#include "attachments/MaterialListDesign.h"
#include "attachments/XmlTree.h"
#include "forms/FormModel.h"

#include <QtTest>

using namespace testing;
using namespace attachments;

namespace {

class RecordingPrinter : public MaterialListPrinter {
public:
    int printers = 1;
    double width = 11906, height = 16838;
    AppState* state = nullptr;
    QStringList calls;
    QList<QStringList> pages;  // FJLab texts of each page printed
    int printerCount() const override { return printers; }
    void setPaper(int size, int orientation) override { calls << QStringLiteral("paper %1 %2").arg(size).arg(orientation); }
    double pageWidthTwips() const override { return width; }
    double pageHeightTwips() const override { return height; }
    void printPage(FormModel& model) override
    {
        calls << QStringLiteral("page %1 %2").arg(double(state->PrintScaleX)).arg(double(state->PrintScaleY));
        QStringList rows;
        for (int j = 0; j < 28; ++j)
            rows << model.text(QStringLiteral("XHLab"), j) + QLatin1Char(':') + model.text(QStringLiteral("FJLab"), j);
        pages << rows;
    }
    bool endDoc() override
    {
        calls << QStringLiteral("end");
        return true;
    }
};

}  // namespace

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
    f.manifest.saveWjlbUrl(QStringLiteral("XL05"), QStringLiteral("2"), QStringLiteral("/b.pdf"));
    f.manifest.saveWjlbUrl(QStringLiteral("XL01"), QStringLiteral("1"), QStringLiteral("Local:\\\\a.pdf"));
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
    QCOMPARE(list.rows.size(), 2);
    QCOMPARE(list.rows.at(0).number, QStringLiteral("1"));
    QCOMPARE(list.rows.at(0).title, QStringLiteral("探矿权申请登记书"));
    QCOMPARE(list.rows.at(1).number, QStringLiteral("2"));
    QCOMPARE(list.rows.at(1).title, QStringLiteral("勘查实施方案评审意见书"));
    QCOMPARE(list.pageCount(), 1);

    FormModel model(MaterialListDesign());
    list.fillModel(model, 0);
    QCOMPARE(model.text(QStringLiteral("T1LAB"), 2), QStringLiteral("探矿权新立申请"));
    QCOMPARE(model.text(QStringLiteral("FJLab"), 1), QStringLiteral("勘查实施方案评审意见书"));
    QCOMPARE(model.text(QStringLiteral("XHLab"), 2), QString());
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
    QCOMPARE(list.pageCount(), 2);
    FormModel model(MaterialListDesign());
    list.fillModel(model, 0);
    QCOMPARE(model.text(QStringLiteral("XHLab"), 27), QStringLiteral("28"));
    QCOMPARE(model.text(QStringLiteral("FJLab"), 27), QStringLiteral("其他新增材料28"));
    list.fillModel(model, 1);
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
    QCOMPARE(d.pages.first().width, 8205);
    QCOMPARE(d.pages.first().height, 10035);
    const int date = d.find(QStringLiteral("T1LAB"), 3);
    QVERIFY(date >= 0);
    QCOMPARE(d.controls[date].tag, QStringLiteral("D"));
    const int title = d.find(QStringLiteral("Label2"), 0);
    QCOMPARE(d.controls[title].fontName, QStringLiteral("楷体_GB2312"));
    QCOMPARE(d.controls[title].fontSize, 18.0);
    QVERIFY(d.controls[title].has(FlagBold));
    // 28 rows: the first 20 from 2370 and the last 8 from 7740, 270 apart.
    QCOMPARE(d.controls[d.find(QStringLiteral("XHLab"), 0)].top, 2370);
    QCOMPARE(d.controls[d.find(QStringLiteral("XHLab"), 19)].top, 2370 + 19 * 270);
    QCOMPARE(d.controls[d.find(QStringLiteral("FJLab"), 20)].top, 7740);
    QCOMPARE(d.controls[d.find(QStringLiteral("FJLab"), 27)].top, 7740 + 7 * 270);
    QVERIFY(d.find(QStringLiteral("XHLab"), 28) < 0);
    int lines = 0, frames = 0;
    for (const ControlDesign& c : d.controls) {
        lines += c.kind == ControlKind::Line;
        frames += c.kind == ControlKind::Rectangle;
        QVERIFY(c.left >= 0 && c.top >= 0 && c.left + c.width <= 8205 && c.top + c.height <= 10035);
    }
    QCOMPARE(lines, 4 + 2 + 27);
    QCOMPARE(frames, 1);
}

void TestMaterialList::print_data()
{
    QTest::addColumn<int>("printers");
    QTest::addColumn<double>("width");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("message");
    QTest::newRow("A4") << 1 << 11906.0 << QStringList{"paper 9 1", "page 1.2 1.45", "page 1.2 1.45", "end"} << QString();
    QTest::newRow("no printer") << 0 << 11906.0 << QStringList{}
                                << "你的 Windows 系统没有安装打印机，因此无法运行打印操作，请首先安装打印机。";
    QTest::newRow("paper too narrow") << 1 << 11848.0 << QStringList{"paper 9 1"}
                                      << "打印机页面设置不正确(应设置为A4[纵向]大小)...";
}

void TestMaterialList::print()
{
    QFETCH(int, printers);
    QFETCH(double, width);
    QFETCH(QStringList, calls);
    QFETCH(QString, message);
    AttachmentFixture f;
    f.state.PrintScaleX = 1.2f;
    f.state.PrintScaleY = 1.5f;
    f.manifest.EnsureManifest();
    for (int n = 1; n <= 29; ++n) {
        f.manifest.addWjlb(QStringLiteral("XL16"), QString::number(n), AddedEntryTitle(n), AddedEntryTitle(n));
        f.manifest.saveWjlbUrl(QStringLiteral("XL16"), QString::number(n), QStringLiteral("/d.pdf"));
    }
    f.manifest.UpdateLinkedCount(QStringLiteral("XL16"));
    MaterialList list(f.state, f.prompter, f.manifest);
    list.load();
    RecordingPrinter printer;
    printer.printers = printers;
    printer.width = width;
    printer.state = &f.state;
    QCOMPARE(list.print(printer), message.isEmpty());
    QCOMPARE(printer.calls, calls);
    QCOMPARE(f.prompter.lastText(), message);
    QCOMPARE(f.state.PrintScaleX, 1.2f);
    QCOMPARE(f.state.PrintScaleY, 1.5f);  // the forms print with 1.5 again
    if (!printer.pages.isEmpty()) {
        QCOMPARE(printer.pages.at(0).at(27), QStringLiteral("28:其他新增材料28"));
        QCOMPARE(printer.pages.at(1).at(0), QStringLiteral("29:其他新增材料29"));
    }
}

void TestMaterialList::missingManifest()
{
    AttachmentFixture f;
    QFile::remove(f.folder.file(QStringLiteral("xmlmb/VLMRNXL.xml")));
    MaterialList list(f.state, f.prompter, f.manifest);
    list.load();
    QCOMPARE(f.prompter.lastText(), QStringLiteral("XML文件不存在-") + f.working());
    QVERIFY(list.rows.isEmpty());
    QCOMPARE(list.header[0], QStringLiteral("某项目"));
}

QTEST_GUILESS_MAIN(TestMaterialList)
#include "tst_materiallist.moc"
