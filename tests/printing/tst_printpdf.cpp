// The new-grant example printed through QPrinter into PDF files and judged by poppler: page count,
// size and order, where the texts landed, the fonts; and the ways a PDF target can fail.
#include "FileSizeLimit.h"
#include "PdfTools.h"
#include "PrintFixture.h"
#include "core/FileReplacement.h"
#include "forms/FormRules.h"
#include "printing/PainterCanvas.h"
#include "printing/PdfFileEnd.h"
#include "printing/PrintJob.h"
#include "printing/views/PrinterCanvases.h"
#include "printing/views/PrinterDevice.h"
#include "shell/FontSubstitutions.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

using printfixture::inside;
using printfixture::paperBox;

namespace {

// A PDF device whose printer gives up when a given page is started.
class FailingDevice : public PaperDevice {
public:
    // Wraps a real PDF printer device and forwards every call to it except newPage. Each newPage
    // call first counts itself and fails as soon as count + 1 reaches the fail page. With a fail
    // page of 4, the first two calls go through (count 1 gives 2, count 2 gives 3), and the third
    // fails (count 3 gives 4, which is not below 4). On that call the wrapped printer's newPage is
    // never reached, because the && short-circuits.
    FailingDevice(const QString& path, int failAtPage) : m_pdf(PrinterDevice::forPdfFile(path)), m_failAt(failAtPage) {}
    bool setA4Paper(PaperOrientation o) override { return m_pdf->setA4Paper(o); }
    QSizeF paperSize() const override { return m_pdf->paperSize(); }
    QSizeF printableSize() const override { return m_pdf->printableSize(); }
    QPagedPaintDevice& paintDevice() override { return m_pdf->paintDevice(); }
    bool begin(QPainter& p) override { return m_pdf->begin(p); }
    bool newPage() override { return ++m_page + 1 < m_failAt && m_pdf->newPage(); }
    bool end(QPainter& p) override { return m_pdf->end(p); }
    bool abort(QPainter& p) override { return m_pdf->abort(p); }
    // A fixed reason, so a test can expect it word for word inside the failure message.
    QString errorText() const override { return u"纸张卡住"_s; }

private:
    std::unique_ptr<PrinterDevice> m_pdf;
    int m_failAt;
    int m_page = 0;
};

}  // namespace

class TestPrintPdf : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by every test in this class. Tests that change PrintMode put it back, and the failure
    // tests check that PrintingSketch is left false.
    AppState m_state;
    std::unique_ptr<FormModel> m_model;
    QString m_pdf;
    // The words of newtab-1.pdf, one list per page. initTestCase fills it once, and the layout
    // tests only read it.
    QList<QList<pdf::Word>> m_words;

    // Points the job at the loaded form and NewTabRules, then prints in Forms mode following that
    // rule set's print plan.
    void printAll(PrintJob& job)
    {
        job.form = m_model.get();
        job.rules = &NewTabRules();
        PressPrint(job, PageChoice(PageChoice::Mode::Forms, &NewTabRules().printPlan));
    }

private slots:
    void initTestCase()
    {
        // Font substitutions are registered before anything is printed, so the Chinese texts are
        // drawn in the substituted fonts that fontsAreEmbeddedWithUnicode later checks.
        RegisterFontSubstitutions();
        QVERIFY(m_dir.isValid());
        m_model = printfixture::loadExample(m_state, m_dir.path());
        QVERIFY(m_model);
        testing::ScriptedPrompter prompter;
        // The file name pattern holds %1. Only the first file it produces, newtab-1.pdf, is read
        // back below.
        PrintJob job{m_state, prompter, PdfCanvases(m_dir.filePath(u"newtab-%1.pdf"_s))};
        printAll(job);
        QCOMPARE(prompter.lastText(), u"输出完毕!"_s);
        m_pdf = m_dir.filePath(u"newtab-1.pdf"_s);
        m_words = pdf::words(m_pdf);
    }

    void printsSixA4PortraitPagesInPlanOrder()
    {
        const QList<QSizeF> sizes = pdf::pageSizes(m_pdf);
        QCOMPARE(sizes.size(), 6);
        for (const QSizeF& s : sizes) {
            // 595.28 by 841.89 points is 210 by 297 mm at 72 points per inch. The half-point
            // tolerance allows for rounding in the printer.
            QVERIFY2(qAbs(s.width() - 595.28) < 0.5 && qAbs(s.height() - 841.89) < 0.5, "A4 portrait");
        }
        QCOMPARE(m_words.size(), 6);
        QVERIFY(pdf::pageText(m_words[0]).contains(u"甲地铜矿普查"_s));
        QVERIFY(pdf::pageText(m_words[1]).contains(u"项目名称:"_s));
        QVERIFY(pdf::pageText(m_words[2]).contains(u"查明矿体规模"_s));
        // Either of the two texts on the fourth page is accepted.
        QVERIFY(pdf::pageText(m_words[3]).contains(u"主要实物工作量"_s) || pdf::pageText(m_words[3]).contains(u"备"_s));
        QVERIFY(pdf::pageText(m_words[4]).contains(u"探矿权申请范围核查表"_s));
        QVERIFY(pdf::pageText(m_words[5]).contains(u"001,001,116°30′00″,40°10′00″"_s));
    }

    void fieldsLandInTheirMappedBoxes()
    {
        const QList<pdf::Word> project = pdf::find(m_words[0], u"甲地铜矿普查"_s);
        QCOMPARE(project.size(), 1);
        // The word must lie inside the box that paperBox gives for this field name and index, so a
        // shift in the mapping fails here.
        QVERIFY2(inside(project[0].box, paperBox(*m_model, u"KnData"_s, 0)), "project name in its box");
        const QList<pdf::Word> purpose = pdf::find(m_words[2], u"查明矿体规模"_s);
        QCOMPARE(purpose.size(), 1);
        QVERIFY2(inside(purpose[0].box, paperBox(*m_model, u"Kn1TxT"_s, 20)), "工作任务目的 in its box");
        const QList<pdf::Word> second = pdf::find(m_words[2], u"估算资源量"_s);
        QCOMPARE(second.size(), 1);
        // A larger top means lower on the page. The continuation of the purpose text must start
        // below its first line.
        QVERIFY2(second[0].box.top() > purpose[0].box.top(), "the second line below the first");
    }

    void explanationTermsArePrinted()
    {
        const QString text = pdf::pageText(m_words[1]);
        for (const QString& term : {u"填"_s, u"项目名称:"_s, u"申请人:"_s, u"勘查矿种:"_s, u"勘查范围示意图及拐点经纬度:"_s})
            QVERIFY2(text.contains(term), qPrintable(term));
    }

    void coordinateTableSitsWhereTheLayoutSays()
    {
        const QList<pdf::Word>& page = m_words[5];
        const QString text = pdf::pageText(page);
        QVERIFY(text.contains(u"勘 查 登 记 拐 点 坐 标 表"_s));
        QVERIFY(text.contains(u"甲地铜矿普查"_s));
        QVERIFY(text.contains(u",主区域1"_s));
        QVERIFY(text.contains(u"共 1 页 第 1 页"_s));
        const QList<pdf::Word> first = pdf::find(page, u"001,001,116°30′00″,40°10′00″"_s);
        QCOMPARE(first.size(), 1);
        // The first coordinate row is pinned to within 0.3 points horizontally and 1 point
        // vertically. The found position is shown if the check fails.
        QVERIFY2(qAbs(first[0].box.left() - 63.80) < 0.3, qPrintable(QString::number(first[0].box.left())));
        QVERIFY2(qAbs(first[0].box.top() - 137.45) < 1.0, qPrintable(QString::number(first[0].box.top())));
        const QList<pdf::Word> note = pdf::find(page, u"(1980西安坐标系)"_s);
        QCOMPARE(note.size(), 1);
        // The note's right edge is compared with 10318 / 20 = 515.9 points, to within half a
        // point.
        QVERIFY2(qAbs(note[0].box.right() - 10318 / 20.0) < 0.5, qPrintable(QString::number(note[0].box.right())));
    }

    void fontsAreEmbeddedWithUnicode()
    {
        const QStringList fonts = pdf::fonts(m_pdf);
        QVERIFY(!fonts.isEmpty());
        for (const QString& line : fonts) {
            // The line is split on runs of spaces and the columns are counted from the right, so a
            // font name that itself holds spaces does not shift them. The check for at least 5
            // columns keeps both indexes in range.
            const QStringList cols = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QVERIFY2(cols.size() >= 5, qPrintable(line));
            // Columns from the right: object id, generation, uni, sub, emb.
            QCOMPARE(cols[cols.size() - 3], u"yes"_s);  // uni
            QCOMPARE(cols[cols.size() - 5], u"yes"_s);  // emb
        }
    }

    void paperCheckMeasuresTheSheetToTheTwip_data()
    {
        QTest::addColumn<QSizeF>("twips");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("fits");
        // Each row gives the sheet in twips, the orientation, and whether PaperFitsA4Portrait must
        // accept it.
        QTest::newRow("A4") << QSizeF(11906, 16838) << false << true;
        // The least sheet is 209 by 296 mm, 11848.8 by 16781.1 twips, compared as whole twips.
        QTest::newRow("209 mm wide") << QSizeF(11848.8, 16838) << false << true;
        // 11848 is below 11848.8, so this sheet is too narrow. The 16782 and 16781 rows test the
        // same edge for the height.
        QTest::newRow("11848 twips wide") << QSizeF(11848, 16838) << false << false;
        QTest::newRow("16782 twips high") << QSizeF(11906, 16782) << false << true;
        QTest::newRow("16781 twips high") << QSizeF(11906, 16781) << false << false;
        // Letter is wider than A4, but 15840 twips is shorter than the 16781.1 needed, so it
        // fails.
        QTest::newRow("US letter") << QSizeF(12240, 15840) << false << false;
        // The same A4 sheet turned to landscape must be refused.
        QTest::newRow("A4 landscape") << QSizeF(11906, 16838) << true << false;
    }
    void paperCheckMeasuresTheSheetToTheTwip()
    {
        QFETCH(QSizeF, twips);
        QFETCH(bool, landscape);
        QFETCH(bool, fits);
        QTemporaryDir dir;
        std::unique_ptr<PrinterDevice> device = PrinterDevice::forPdfFile(dir.filePath(u"paper.pdf"_s));
        // 1440 twips make an inch of 25.4 mm. For example, 11906 twips × 25.4 / 1440 = 210.0 mm.
        const QSizeF millimetres = twips * 25.4 / 1440;
        // ExactMatch keeps Qt from snapping a near size to a standard one. Without it, the 209 mm
        // rows could be turned into A4 and the edge would go untested.
        QVERIFY(device->printer().setPageSize(
            QPageSize(millimetres, QPageSize::Millimeter, QString(), QPageSize::ExactMatch)));
        QVERIFY(device->printer().setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait));
        // The canvas takes over the device, so the check reads the same printer settings that were
        // just made.
        const PainterCanvas canvas(std::move(device));
        QCOMPARE(PaperFitsA4Portrait(canvas), fits);
    }

    void anUnwritableTargetIsReportedAndKept_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << u"missing/out.pdf"_s << u"文件或文件夹不存在"_s;
        QTest::newRow("a folder in the way") << u"taken.pdf"_s << u"是文件夹,不是文件"_s;
    }
    // The message says which file could not be written, and the system's reason on the next line.
    void anUnwritableTargetIsReportedAndKept()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // A folder named taken.pdf, with a file inside it, is made for every row. For the second
        // row it is the target itself. For both rows it must come through untouched.
        QDir(dir.path()).mkpath(u"taken.pdf"_s);
        QVERIFY(testing::writeFile(dir.filePath(u"taken.pdf/old.txt"_s), "old"));
        testing::ScriptedPrompter prompter;
        PrintJob job{m_state, prompter, PdfCanvases(dir.filePath(target))};
        printAll(job);
        // Only one message may appear: the failure. No "done" notice follows it.
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.lastText(), u"打印失败(无法写入文件【%1】),没有打印任何页面...\n%2"_s.arg(
                                          QDir::toNativeSeparators(dir.filePath(target)), reason));
        QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Critical);
        QCOMPARE(testing::readFile(dir.filePath(u"taken.pdf/old.txt"_s)), QByteArray("old"));
        // Nothing but taken.pdf may remain afterwards. The missing folder is not created, and no
        // temporary file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"taken.pdf"_s});
        QVERIFY(!m_state.PrintingSketch);
    }

    // A PDF file in place whose folder could not be synced is printed: the user is warned that it is
    // written but not confirmed on the disk, and then told the job is done.
    void aFolderSyncFailureIsAWarning()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"申请登记书.pdf"_s);
        QVERIFY(testing::writeFile(target, "previous document"));
        testing::ScriptedPrompter prompter;
        // Set before the job starts, so the folder sync that follows this job's rename is the one
        // that fails.
        core::failNextFolderSync(u"the disk went away"_s);
        PrintJob job{m_state, prompter, PdfCanvases(target)};
        printAll(job);
        // The warning comes first and the "done" notice second.
        QCOMPARE(prompter.asked.size(), 2);
        QCOMPARE(prompter.asked[0].text, u"文件【%1】已写入,但未能确认写入磁盘:\nthe disk went away"_s.arg(
                                             QDir::toNativeSeparators(target)));
        QCOMPARE(prompter.asked[0].caption, u"警告"_s);
        QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Exclamation);
        QCOMPARE(prompter.lastText(), u"输出完毕!"_s);
        // The earlier contents were replaced by a real PDF.
        QVERIFY(testing::readFile(target).startsWith("%PDF"));
    }

    void aPrinterFailingMidwayLeavesTheOldFileAlone()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"form.pdf"_s);
        QVERIFY(testing::writeFile(target, "previous document"));
        testing::ScriptedPrompter prompter;
        // Each canvas the job asks for gets a new FailingDevice on the same target. With 4,
        // starting the fourth of the six planned pages fails.
        PrintJob job{m_state, prompter, [&] {
                         return std::make_shared<PainterCanvas>(std::make_unique<FailingDevice>(target, 4));
                     }};
        printAll(job);
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.lastText(), u"打印失败(纸张卡住),没有打印任何页面..."_s);
        QCOMPARE(testing::readFile(target), QByteArray("previous document"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"form.pdf"_s});
        QVERIFY(!m_state.PrintingSketch);
    }

    void sheetsPrintAsLandscapeDocuments()
    {
        QTemporaryDir dir;
        testing::ScriptedPrompter prompter;
        // PrintMode is set to 2 only for this job. It is put back before any comparison, so a
        // failing check cannot leave it changed for later tests.
        m_state.PrintMode = 2;
        PrintJob job{m_state, prompter, PdfCanvases(dir.filePath(u"sheet-%1.pdf"_s))};
        PressPrint(job, PageChoice(PageChoice::Mode::Sheets, nullptr));
        m_state.PrintMode = 1;
        QCOMPARE(prompter.lastText(), u"输出完毕!"_s);
        // Three sheet files are expected, each with a single A4 page in landscape: the width and
        // height are swapped.
        for (int n = 1; n <= 3; ++n) {
            const QString file = dir.filePath(u"sheet-%1.pdf"_s.arg(n));
            const QList<QSizeF> sizes = pdf::pageSizes(file);
            QCOMPARE(sizes.size(), 1);
            QVERIFY(qAbs(sizes[0].width() - 841.89) < 0.5 && qAbs(sizes[0].height() - 595.28) < 0.5);
            // value(0) gives an empty word list if the file has no page, so pageText still runs
            // and the message shows what was found.
            const QString text = pdf::pageText(pdf::words(file).value(0));
            QVERIFY2(text.contains(u"探矿权申请登记区块范围图"_s), qPrintable(text));
        }
    }
    // A PDF file replaces the old one as every file the program writes does: a name as long as the
    // file system allows, the folder synced after the rename (its failure told as a warning, the new
    // file in place), a print stopped before the rename leaving the old file and a temporary file that
    // names it, a full disk (its reason on the line after the file).
    void pdfFileIsReplacedDurably_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("trouble");
        // 251 letters plus ".pdf" make 255 bytes.
        QTest::newRow("a name of 255 bytes") << u"a"_s.repeated(251) + u".pdf"_s << QString();
        // Each of these characters takes 3 bytes in UTF-8, so 85 of them make 255 bytes, with no
        // extension.
        QTest::newRow("a name of 85 Chinese characters") << u"图"_s.repeated(85) << QString();
        QTest::newRow("the folder sync fails") << u"申请登记书.pdf"_s << u"folder sync"_s;
        QTest::newRow("stopped before the rename") << u"申请登记书.pdf"_s << u"stopped"_s;
        QTest::newRow("a full disk") << u"申请登记书.pdf"_s << u"full disk"_s;
    }
    void pdfFileIsReplacedDurably()
    {
        QFETCH(QString, name);
        QFETCH(QString, trouble);
        QTemporaryDir dir;
        const QString target = dir.filePath(name);
        const QByteArray previous = "previous document";
        QVERIFY(testing::writeFile(target, previous));

        std::unique_ptr<PrinterDevice> device = PrinterDevice::forPdfFile(target);
        QVERIFY(device->setA4Paper(PaperOrientation::Portrait));
        bool ended = false;
        {
            // The size limit lives only inside this block, so it is gone before the folder and
            // files are read back.
            std::optional<testing::FileSizeLimit> limit;
            if (trouble == u"full disk"_s)
                limit.emplace(rlim_t(1000));
            QPainter painter;
            QVERIFY(device->begin(painter));
            painter.setFont(QFont(u"宋体"_s, 12));
            for (int line = 0; line < 40; ++line)
                painter.drawText(QPointF(1440, 1440 + line * 360), u"甲地铜矿普查 第%1行"_s.arg(line));
            if (trouble == u"folder sync"_s)
                core::failNextFolderSync(u"the disk went away"_s);
            if (trouble == u"stopped"_s)
                core::interruptFileOperationAt(2);  // the file sync, then the rename
            ended = device->end(painter);
            // Called with 0 after end, so the interruption set for the "stopped" row does not
            // carry into later file operations.
            core::interruptFileOperationAt(0);
        }
        // Only the plain rows and the folder-sync row may end with success. The folder-sync
        // failure counts as a warning, not an error.
        QCOMPARE(ended, trouble.isEmpty() || trouble == u"folder sync"_s);
        QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (trouble == u"stopped"_s) {
            // The old file and one temporary file remain. The temporary file's name must parse as
            // temporary and must name the target.
            QCOMPARE(left.size(), 2);
            left.removeOne(name);
            const core::TemporaryName temporary = core::parseTemporaryName(left.value(0));
            QVERIFY2(temporary.temporary, qPrintable(left.value(0)));
            QCOMPARE(temporary.targetName, name);
        } else {
            QCOMPARE(left, QStringList{name});
        }
        const QString file = QDir::toNativeSeparators(target);
        if (trouble == u"stopped"_s)
            QCOMPARE(device->errorText(), u"无法写入文件【%1】\ninterrupted"_s.arg(file));
        if (trouble == u"full disk"_s)  // the printer hides the system's reason: the file is found cut short
            QCOMPARE(device->errorText(), u"无法写入文件【%1】"_s.arg(file));
        // A warning is expected only when the folder sync fails. Every other row must leave the
        // warning empty.
        QCOMPARE(device->warningText(), trouble == u"folder sync"_s
                                            ? u"文件【%1】已写入,但未能确认写入磁盘:\nthe disk went away"_s.arg(file)
                                            : QString());
        if (trouble.isEmpty() || trouble == u"folder sync"_s) {
            const QString text = pdf::pageText(pdf::words(target).value(0));
            QVERIFY2(text.contains(u"甲地铜矿普查 第39"_s), qPrintable(text));
        } else {
            QCOMPARE(testing::readFile(target), previous);
        }
    }
    // A PDF file is taken as finished only when it holds the writer's last bytes and its
    // cross-reference table is where they say.
    void aCutPdfFileIsTold_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("whole");
        QTest::newRow("as written") << u"none"_s << true;
        QTest::newRow("without its last line end") << u"last byte"_s << true;
        QTest::newRow("cut in its last line") << u"last 3 bytes"_s << false;
        QTest::newRow("cut before its cross-reference table") << u"half"_s << false;
        QTest::newRow("only its first 1000 bytes") << u"1000 bytes"_s << false;
        QTest::newRow("a byte lost in the middle") << u"middle byte"_s << false;
        QTest::newRow("empty") << u"empty"_s << false;
    }
    void aCutPdfFileIsTold()
    {
        QFETCH(QString, change);
        QFETCH(bool, whole);
        // The PDF printed in initTestCase is the starting point, and it must end in "%%EOF\n" for
        // the cuts below to mean what their rows say.
        QByteArray bytes = testing::readFile(m_pdf);
        QVERIFY(bytes.endsWith("%%EOF\n"));
        if (change == u"last byte"_s)
            bytes.chop(1);
        else if (change == u"last 3 bytes"_s)
            bytes.chop(3);
        else if (change == u"half"_s)
            bytes.truncate(bytes.size() / 2);
        else if (change == u"1000 bytes"_s)
            bytes.truncate(1000);
        else if (change == u"middle byte"_s)
            bytes.remove(bytes.size() / 2, 1);
        else if (change == u"empty"_s)
            bytes.clear();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"cut.pdf"_s);
        QVERIFY(testing::writeFile(path, bytes));
        QCOMPARE(PdfFileWrittenToItsEnd(path), whole);
    }
};

QTEST_MAIN(TestPrintPdf)
#include "tst_printpdf.moc"
