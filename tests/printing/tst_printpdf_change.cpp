// A filled change, extension and retention application each printed through the real print job
// into a PDF file, with every page the form offers ticked, and judged by poppler: the page count and
// order of the form's plan, and texts where the layout puts them (the cover, the change page, the
// explanation's line pitch, the coordinate table's note).
#include "PdfTools.h"
#include "PrintFixture.h"
#include "forms/ChangTabDesign.h"
#include "forms/ChangTabRules.h"
#include "forms/FormController.h"
#include "forms/FormRules.h"
#include "printing/PrintJob.h"
#include "printing/views/PrinterCanvases.h"
#include "shell/FontSubstitutions.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using printfixture::inside;
using printfixture::paperBox;

namespace {

const FormDesign& designOf(int kind)
{
    return kind == KindChange ? ChangTabDesign() : kind == KindExtension ? ChangTab1Design() : ChangTab2Design();
}
const FormRules& rulesOf(int kind)
{
    return *(kind == KindChange ? &ChangTabRules() : kind == KindExtension ? &ChangTab1Rules() : &ChangTab2Rules());
}
const char* exampleOf(int kind)
{
    return kind == KindChange ? "change" : kind == KindExtension ? "extension" : "retention";
}

// One form of the family with its rules, its example opened as the program opens a stored file, and
// the PDF it printed.
struct PrintedForm {
    AppState state;
    testing::ScriptedPrompter prompter;
    FormModel model;
    FormController ctl;
    QString pdf;
    QList<QList<pdf::Word>> pages;

    PrintedForm(int kind, const QString& folder)
        : model(designOf(kind)), ctl(model, state, prompter, services(), rulesOf(kind))
    {
        fixtures::initState(state, folder, kind);
        state.GeneralCodes = {{1, 10, u"国有"_s},           {2, 1, u"预查"_s},           {2, 2, u"普查"_s},
                              {3, 1, u"财政出资"_s},        {11, 1, u"改变勘查工作对象"_s}, {11, 2, u"扩大或缩小勘查区范围"_s},
                              {16, 1, u"申请在先"_s},       {18, 1, u"事业单位"_s},      {18, 2, u"企业"_s}};
        ctl.Load();
        state.PendingPath = QStringLiteral(VELMORA_TEST_DATA "/%1_example.txt").arg(QLatin1String(exampleOf(kind)));
        state.PendingKind = kind;
        ctl.Activate();
    }
    FormServices services()
    {
        FormServices s;
        s.loadSubmission = [this](FormModel& m, int kind, const QString& path) {
            return LoadSubmissionFile(state, m, kind, path, prompter);
        };
        return s;
    }

    // Every box the page choice offers ticked, printed as the print button does.
    bool print(const QString& file)
    {
        printfixture::preparePrinting(state);
        state.CurrentKind = model.design().kind;
        PrintJob job{state, prompter, PdfCanvases(file)};
        job.form = &model;
        job.rules = &rulesOf(model.design().kind);
        PageChoice choice(PageChoice::Mode::Forms, &job.rules->printPlan);
        PressPrint(job, choice);
        pdf = file;
        pages = pdf::words(file);
        return prompter.lastText() == u"输出完毕!"_s;
    }
};

}  // namespace

class TestPrintPdfChange : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::map<int, std::unique_ptr<PrintedForm>> m_forms;

    PrintedForm& form(int kind) { return *m_forms.at(kind); }

private slots:
    void initTestCase()
    {
        RegisterFontSubstitutions();
        QVERIFY(m_dir.isValid());
        for (int kind : {KindChange, KindExtension, KindRetention}) {
            auto f = std::make_unique<PrintedForm>(kind, m_dir.path());
            QCOMPARE(f->state.DocPath[kind], QStringLiteral(VELMORA_TEST_DATA "/%1_example.txt").arg(QLatin1String(exampleOf(kind))));
            QVERIFY2(f->print(m_dir.filePath(u"%1.pdf"_s.arg(QLatin1String(exampleOf(kind))))), qPrintable(f->prompter.lastText()));
            m_forms[kind] = std::move(f);
        }
    }

    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("change") << int(KindChange);
        QTest::newRow("extension") << int(KindExtension);
        QTest::newRow("retention") << int(KindRetention);
    }

    // Cover, explanation, change page, first page, second page, range check sheet, coordinate table:
    // seven A4 portrait pages in this order.
    void sevenPagesInPlanOrder_data() { kinds_data(); }
    void sevenPagesInPlanOrder()
    {
        QFETCH(int, kind);
        const PrintedForm& f = form(kind);
        const QList<QSizeF> sizes = pdf::pageSizes(f.pdf);
        QCOMPARE(sizes.size(), 7);
        for (const QSizeF& s : sizes)
            QVERIFY2(qAbs(s.width() - 595.28) < 0.5 && qAbs(s.height() - 841.89) < 0.5, "A4 portrait");
        QCOMPARE(f.pages.size(), 7);
        const QStringList marks = {u"申请登记书"_s, u"探矿权变化过程:"_s, u"完成地质填图20平方千米"_s, u"查明矿体规模"_s,
                                   u"备"_s,          u"探矿权申请范围核查表"_s, u"001,001,116°30′00″,40°10′00″"_s};
        for (int page = 0; page < 7; ++page)
            QVERIFY2(!pdf::find(f.pages[page], marks[page]).isEmpty(),
                     qPrintable(u"page %1: %2"_s.arg(page + 1).arg(pdf::pageText(f.pages[page]))));
    }

    // The cover: the title, the three kind words and the name in their boxes, the fields' values in
    // theirs, the fill date printed as a date.
    void coverTextsInTheirBoxes_data() { kinds_data(); }
    void coverTextsInTheirBoxes()
    {
        QFETCH(int, kind);
        const PrintedForm& f = form(kind);
        const QList<pdf::Word>& cover = f.pages[0];
        for (const QString& character : {u"探"_s, u"矿"_s, u"权"_s}) {
            const QList<pdf::Word> found = pdf::find(cover, character);
            QCOMPARE(found.size(), 1);
            QVERIFY2(inside(found[0].box, paperBox(f.model, u"KnTitle"_s, 0)), qPrintable(character));
        }
        const QStringList words = {u"变更"_s, u"延续"_s, u"保留"_s};
        for (int i = 0; i < 3; ++i) {
            const QList<pdf::Word> found = pdf::find(cover, words[i]);
            QCOMPARE(found.size(), 1);
            QVERIFY2(inside(found[0].box, paperBox(f.model, u"KnBGLab"_s, i)), qPrintable(words[i]));
        }
        const QList<pdf::Word> name = pdf::find(cover, u"申请登记书"_s);
        QCOMPARE(name.size(), 1);
        QVERIFY(inside(name[0].box, paperBox(f.model, u"KnName"_s, 0)));
        const std::pair<int, QString> fields[] = {{0, u"甲地铜矿普查"_s}, {5, u"甲地铜矿预查"_s}, {1, u"乙地质勘查院"_s},
                                                  {7, u"丁市新华路8号"_s}, {4, u"2008年5月1日"_s}};
        for (const auto& [index, value] : fields) {
            const QList<pdf::Word> found = pdf::find(cover, value);
            QCOMPARE(found.size(), 1);
            QVERIFY2(inside(found[0].box, paperBox(f.model, u"KnData"_s, index)), qPrintable(value));
        }
    }

    // The change page: the history in its columns, the form's own application type ticked, its count
    // in its box, and the change content from the top of its cell (the type list above it prints
    // nothing).
    void changePageContent_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("count");
        QTest::newRow("change") << int(KindChange) << u"扩大或缩小勘查区范围"_s << u"1"_s;
        QTest::newRow("extension") << int(KindExtension) << u"矿权延续"_s << u"2"_s;
        QTest::newRow("retention") << int(KindRetention) << u"矿权保留"_s << u"1"_s;
    }
    void changePageContent()
    {
        QFETCH(int, kind);
        QFETCH(QString, content);
        QFETCH(QString, count);
        const PrintedForm& f = form(kind);
        const QList<pdf::Word>& page = f.pages[2];
        const QString text = pdf::pageText(page);

        const QList<pdf::Word> found = pdf::find(page, content);
        QCOMPARE(found.size(), 1);
        const QRectF cell = paperBox(f.model, u"KN3TxT"_s, 9, -330);
        QVERIFY2(inside(found[0].box, cell), "the change content inside its cell");
        QVERIFY2(found[0].box.top() < paperBox(f.model, u"KN3TxT"_s, 9).top(), "from the top of the cell");

        const QStringList types = {u"变更"_s, u"延续"_s, u"保留"_s};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(text.contains(types[i] + u"(√)"_s), i == kind - KindChange);
        const QList<pdf::Word> counts = pdf::find(page, count);
        QVERIFY(std::any_of(counts.begin(), counts.end(), [&](const pdf::Word& w) {
            return inside(w.box, paperBox(f.model, u"KN3TxT"_s, 6 + kind - KindChange));
        }));

        const QList<pdf::Word> licence = pdf::find(page, u"0100000420002"_s);
        QCOMPARE(licence.size(), 1);
        QVERIFY(inside(licence[0].box, paperBox(f.model, u"KN3TxT"_s, 2)));
        const QList<pdf::Word> since = pdf::find(page, u"2001-03-01"_s);
        QCOMPARE(since.size(), 1);
        QVERIFY(inside(since[0].box, paperBox(f.model, u"KN3TxT"_s, 0)));
    }

    // The explanation's wrapped notes are printed 1.5 text heights apart on these forms.
    void explanationLinePitch_data() { kinds_data(); }
    void explanationLinePitch()
    {
        QFETCH(int, kind);
        const PrintedForm& f = form(kind);
        const QRectF note = paperBox(f.model, u"KsLAB"_s, 4);
        QList<qreal> tops;
        qreal height = 0;
        for (const pdf::Word& w : f.pages[1])
            if (w.box.left() >= note.left() - 1 && w.box.top() >= note.top() - 1 && w.box.top() < note.bottom()
                && w.text.size() > 6) {
                tops << w.box.top();
                height = std::max(height, w.box.height());
            }
        std::sort(tops.begin(), tops.end());
        tops.erase(std::unique(tops.begin(), tops.end(), [](qreal a, qreal b) { return qAbs(a - b) < 1; }), tops.end());
        QVERIFY2(tops.size() >= 2, qPrintable(pdf::pageText(f.pages[1])));
        const qreal pitch = (tops.last() - tops.first()) / (tops.size() - 1);
        QVERIFY2(qAbs(pitch / height - 1.5) < 0.08, qPrintable(u"pitch %1, text height %2"_s.arg(pitch).arg(height)));
    }

    // Each bold heading prints on the first line of its note, after the note's number and before
    // the rest of the line.
    void explanationHeadingsSitOnTheirLines()
    {
        const PrintedForm& f = form(KindChange);
        const QList<pdf::Word>& page = f.pages[1];
        const QStringList headings = {u"探矿权变化过程:"_s, u"实物工作量完成情况及成果:"_s, u"本次申请类型:"_s, u"变更内容:"_s,
                                      u"申请理由:"_s};
        for (int n = 0; n < 5; ++n) {
            const QList<pdf::Word> heading = pdf::find(page, headings[n]);
            const QList<pdf::Word> number = pdf::find(page, u"%1、"_s.arg(n + 1));
            QCOMPARE(heading.size(), 1);
            QCOMPARE(number.size(), 1);
            QVERIFY2(qAbs(heading[0].box.top() - number[0].box.top()) < 0.5,
                     qPrintable(u"%1: heading at %2, its line at %3"_s.arg(headings[n]).arg(heading[0].box.top()).arg(number[0].box.top())));
            QVERIFY(heading[0].box.left() >= number[0].box.right());
            for (const pdf::Word& w : page)
                if (qAbs(w.box.top() - number[0].box.top()) < 0.5 && w.box.left() > heading[0].box.left())
                    QVERIFY2(w.box.left() >= heading[0].box.right(), qPrintable(w.text));
        }
    }

    // The coordinate table names the system chosen on the form, right-aligned to its frame.
    void coordinateTableNote_data() { kinds_data(); }
    void coordinateTableNote()
    {
        QFETCH(int, kind);
        const PrintedForm& f = form(kind);
        const QList<pdf::Word>& table = f.pages[6];
        QVERIFY(pdf::pageText(table).contains(u"勘 查 登 记 拐 点 坐 标 表"_s));
        QVERIFY(!pdf::find(table, u"甲地铜矿普查"_s).isEmpty());
        const QList<pdf::Word> note = pdf::find(table, u"(1980西安坐标系)"_s);
        QCOMPARE(note.size(), 1);
        QVERIFY2(qAbs(note[0].box.right() - 10318 / 20.0) < 0.5, qPrintable(QString::number(note[0].box.right())));
    }
};

QTEST_MAIN(TestPrintPdfChange)
#include "tst_printpdf_change.moc"
