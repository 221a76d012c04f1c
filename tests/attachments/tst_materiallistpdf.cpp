// The material list printed through the real canvas into PDF files and judged by poppler: a list of
// 30 documents gives two A4 portrait pages, each with the heading and the header, the rows in their
// boxes at the list's scales 1.2 and 1.45, and "第n页/共2页" centred under the table; a target that
// cannot be written is reported, keeps no file and leaves the forms' scales as they were.
#include "../printing/PdfTools.h"
#include "AttachmentFixture.h"
#include "attachments/MaterialList.h"
#include "attachments/MaterialListDesign.h"
#include "attachments/MaterialListPrinter.h"
#include "printing/views/PrinterCanvases.h"
#include "shell/FontSubstitutions.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace attachments;
using namespace testing;

namespace {

// The box of a list control on paper, in points (twips / 20), with the list's scales.
QRectF paperBox(const QString& array, int index)
{
    const FormDesign& d = MaterialListDesign();
    const ControlDesign& c = d.controls[d.find(array, index)];
    return QRectF(QPointF((c.left * 1.2 + 800) / 20, (c.top * 1.45 + 1200) / 20),
                  QPointF(((c.left + c.width) * 1.2 + 800) / 20, ((c.top + c.height) * 1.45 + 1200) / 20));
}

// The word lies in the box (half a point of slack for the font's outline).
bool inside(const pdf::Word& word, const QRectF& box) { return box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word.box); }

}  // namespace

class TestMaterialListPdf : public QObject {
    Q_OBJECT

    std::unique_ptr<AttachmentFixture> m_fixture;
    std::unique_ptr<MaterialList> m_list;

private slots:
    void initTestCase()
    {
        RegisterFontSubstitutions();
        m_fixture = std::make_unique<AttachmentFixture>();
        AttachmentFixture& f = *m_fixture;
        f.state.PrinterCount = 1;
        f.state.PrintScaleX = 1.2f;  // the start-up scales
        f.state.PrintScaleY = 1.5f;
        f.manifest.EnsureManifest();
        for (int n = 1; n <= 30; ++n) {
            f.manifest.addWjlb(u"XL16"_s, QString::number(n), AddedEntryTitle(n), AddedEntryTitle(n));
            f.manifest.saveWjlbUrl(u"XL16"_s, QString::number(n), u"/d.pdf"_s);
        }
        f.manifest.UpdateLinkedCount(u"XL16"_s);
        m_list = std::make_unique<MaterialList>(f.state, f.prompter, f.manifest);
        m_list->load();
        QCOMPARE(m_list->rows.size(), 30);
    }

    void thirtyDocumentsPrintOnTwoPages()
    {
        AttachmentFixture& f = *m_fixture;
        QTemporaryDir dir;
        const QString file = dir.filePath(u"list.pdf"_s);
        f.prompter.asked.clear();
        MaterialListPrinter printer(f.state, f.prompter, PdfCanvases(file));
        QVERIFY(printer.print(*m_list));
        QVERIFY2(f.prompter.asked.isEmpty(), qPrintable(f.prompter.lastText()));  // no message on success
        QCOMPARE(f.state.PrintScaleX, 1.2f);
        QCOMPARE(f.state.PrintScaleY, 1.5f);

        const QList<QSizeF> sizes = pdf::pageSizes(file);
        QCOMPARE(sizes.size(), 2);
        for (const QSizeF& s : sizes)
            QVERIFY2(qAbs(s.width() - 595.28) < 0.5 && qAbs(s.height() - 841.89) < 0.5, "A4 portrait");

        const QList<QList<pdf::Word>> words = pdf::words(file);
        QCOMPARE(words.size(), 2);
        for (const QList<pdf::Word>& page : words) {
            const QString text = pdf::pageText(page);
            for (const QString& s : {u"申报材料清单(电子文档)"_s, u"申请项目名称:"_s, u"某项目"_s, u"某公司"_s,
                                     u"探矿权新立申请"_s, u"2026年12月14日"_s, u"申报材料名称(标题)"_s})
                QVERIFY2(text.contains(s), qPrintable(s + u" in "_s + text));
        }
        // Page 1: rows 1 to 28, row 28 in the last row's boxes; page 2: rows 29 and 30 from the top.
        const struct {
            int page;
            QString number, title;
            int row;
        } rows[] = {{0, u"1"_s, u"其他新增材料1"_s, 0},   {0, u"20"_s, u"其他新增材料20"_s, 19},
                    {0, u"21"_s, u"其他新增材料21"_s, 20}, {0, u"28"_s, u"其他新增材料28"_s, 27},
                    {1, u"29"_s, u"其他新增材料29"_s, 0},  {1, u"30"_s, u"其他新增材料30"_s, 1}};
        for (const auto& r : rows) {
            const QList<pdf::Word> title = pdf::find(words[r.page], r.title);
            QCOMPARE(title.size(), 1);
            QVERIFY2(inside(title[0], paperBox(u"FJLab"_s, r.row)), qPrintable(r.title));
            const QList<pdf::Word> number = pdf::find(words[r.page], r.number);
            QVERIFY2(std::any_of(number.begin(), number.end(),
                                 [&](const pdf::Word& w) { return inside(w, paperBox(u"XHLab"_s, r.row)); }),
                     qPrintable(r.number));
        }
        QVERIFY(pdf::find(words[0], u"其他新增材料29"_s).isEmpty());
        QVERIFY(pdf::find(words[1], u"其他新增材料28"_s).isEmpty());
        QVERIFY(pdf::find(words[1], u"31"_s).isEmpty());

        // Each page is numbered under the table, centred across it. On the page the table spans x
        // 210 to 7980 and ends at y 1950 + 7905 = 9855, 180 twips above the page's bottom; on paper
        // (points) at the list's scales:
        const double middle = ((210 + 7980) / 2 * 1.2 + 800) / 20;
        const double tableBottom = (9855 * 1.45 + 1200) / 20, pageBottom = (10035 * 1.45 + 1200) / 20;
        for (int p = 0; p < 2; ++p) {
            const QString number = u"第%1页/共2页"_s.arg(p + 1);
            const QList<pdf::Word> found = pdf::find(words[p], number);
            QCOMPARE(found.size(), 1);
            const QRectF box = found[0].box;
            QVERIFY2(qAbs(box.center().x() - middle) < 0.5,
                     qPrintable(u"%1 centred at %2, the table at %3"_s.arg(number).arg(box.center().x()).arg(middle)));
            QVERIFY2(box.top() >= tableBottom && box.bottom() <= pageBottom,
                     qPrintable(u"%1 from %2 to %3, the table ending at %4"_s.arg(number).arg(box.top()).arg(box.bottom())
                                    .arg(tableBottom)));
            QCOMPARE(pdf::pageText(words[p]).count(u"页"_s), 2);  // no other page number
        }
    }

    void anUnwritableTargetIsReportedAndTheScalesComeBack()
    {
        AttachmentFixture& f = *m_fixture;
        QTemporaryDir dir;
        f.prompter.asked.clear();
        f.state.PrintScaleX = 1.25f;  // whatever the forms use
        f.state.PrintScaleY = 1.5f;
        MaterialListPrinter printer(f.state, f.prompter, PdfCanvases(dir.filePath(u"missing/list.pdf"_s)));
        QVERIFY(!printer.print(*m_list));
        QCOMPARE(f.prompter.asked.size(), 1);
        QVERIFY2(f.prompter.lastText().startsWith(u"打印失败("_s), qPrintable(f.prompter.lastText()));
        // the system's reason follows on the next line
        QVERIFY2(f.prompter.lastText().section(u'\n', 0, 0).endsWith(u"),没有打印任何页面..."_s),
                 qPrintable(f.prompter.lastText()));
        QVERIFY2(!f.prompter.lastText().section(u'\n', 1).isEmpty(), qPrintable(f.prompter.lastText()));
        QCOMPARE(f.prompter.asked[0].icon, core::MsgIcon::Critical);
        QCOMPARE(f.state.PrintScaleX, 1.25f);
        QCOMPARE(f.state.PrintScaleY, 1.5f);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_MAIN(TestMaterialListPdf)
#include "tst_materiallistpdf.moc"
