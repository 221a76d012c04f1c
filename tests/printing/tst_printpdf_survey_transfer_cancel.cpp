// The geological-survey, transfer and cancellation examples opened as the program opens a stored
// submission, printed with every page the page choice offers through QPrinter into PDF files, and
// judged by poppler: the page count of each form's print plan, and texts at their places.
#include "PdfTools.h"
#include "PrintFixture.h"
#include "ScriptedPrompter.h"
#include "area/AreaOutline.h"
#include "area/CoordinateValues.h"
#include "forms/FormCatalog.h"
#include "forms/FormController.h"
#include "forms/FormModel.h"
#include "forms/FormRules.h"
#include "printing/PageChoice.h"
#include "printing/PrintJob.h"
#include "printing/views/PrinterCanvases.h"
#include "shell/AppState.h"
#include "shell/Dictionary.h"
#include "shell/FontSubstitutions.h"
#include "submission/FieldTables.h"
#include "submission/SubmissionLoader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString exampleOf(int kind)
{
    const char* name = kind == KindGeoSurvey ? "drawarea" : kind == KindTransfer ? "cesstab" : "deltab";
    return QStringLiteral(VELMORA_TEST_DATA "/%1_example.txt").arg(QLatin1String(name));
}

// One form with its example loaded and printed.
struct Printed {
    AppState state;
    testing::ScriptedPrompter prompter;
    std::unique_ptr<FormModel> model;
    std::unique_ptr<FormController> ctl;
    QString pdf;
    QList<QList<pdf::Word>> words;
};

std::unique_ptr<Printed> openAndPrint(int kind, const QString& folder)
{
    auto p = std::make_unique<Printed>();
    AppState& state = p->state;
    InitFieldTables(state);
    state.programFolder = folder;
    // The minerals are those of the dictionary the program ships: the cancellation example's
    // 勘查矿种 is one of its codes.
    if (!OpenDictionary(state, QStringLiteral(VELMORA_PROGRAM_FOLDER "/DICT/系统词典.db")))
        return nullptr;
    // The code lists the three forms fill, with the names the examples choose by code.
    const QList<GeneralCodeRec> codes = {
        {1, 1, u"国有经济"_s}, {1, 2, u"集体经济"_s}, {2, 1, u"预查"_s}, {2, 2, u"普查"_s},
        {3, 1, u"计划项目"_s}, {3, 2, u"市场项目"_s}, {6, 1, u"中央财政"_s}, {6, 2, u"企业自筹"_s},
        {9, 1, u"区域地质调查"_s}, {9, 2, u"区域矿产调查"_s}, {12, 1, u"完成"_s}, {12, 2, u"终止"_s},
        {13, 1, u"一次性缴纳"_s}, {13, 2, u"分期缴纳"_s}};
    state.GeneralCodes = codes;

    p->model = std::make_unique<FormModel>(*FormDesignOfKind(kind));
    FormServices services;
    services.gridOutline = [&state](FormModel& m, QStringList& extremes) {
        if (!m.grid() || !GridToPolygonArrays(*m.grid(), state))
            return false;
        extremes = {FormatDms(double(state.MinLon)), FormatDms(double(state.MaxLon)), FormatDms(double(state.MinLat)),
                    FormatDms(double(state.MaxLat))};
        return true;
    };
    services.loadSubmission = [&state, &prompter = p->prompter](FormModel& m, int k, const QString& path) {
        return LoadSubmissionFile(state, m, k, path, prompter);
    };
    p->ctl = std::make_unique<FormController>(*p->model, state, p->prompter, services, *FormRulesOfKind(kind));
    p->ctl->Load();
    state.PendingPath = exampleOf(kind);
    state.PendingKind = kind;
    p->ctl->Activate();
    if (state.DocPath[kind] != exampleOf(kind))
        return nullptr;

    printfixture::preparePrinting(state);
    state.CurrentKind = kind;
    const FormRules& rules = *FormRulesOfKind(kind);
    PrintJob job{state, p->prompter, PdfCanvases(QDir(folder).filePath(u"kind%1-%2.pdf"_s.arg(kind).arg(u"%1"_s)))};
    job.form = p->model.get();
    job.rules = &rules;
    PageChoice choice(PageChoice::Mode::Forms, &rules.printPlan);
    choice.pressSelectButton(0);  // 全 选: every page the form offers
    PressPrint(job, choice);
    if (p->prompter.lastText() != u"输出完毕!"_s)
        return nullptr;
    p->pdf = QDir(folder).filePath(u"kind%1-1.pdf"_s.arg(kind));
    p->words = pdf::words(p->pdf);
    return p;
}

}  // namespace

class TestPrintPdfSurveyTransferCancel : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::map<int, std::unique_ptr<Printed>> m_printed;

private slots:
    void initTestCase()
    {
        RegisterFontSubstitutions();
        QVERIFY(m_dir.isValid());
        for (int kind : {KindGeoSurvey, KindTransfer, KindCancel}) {
            m_printed[kind] = openAndPrint(kind, m_dir.path());
            QVERIFY2(m_printed[kind], qPrintable(u"kind %1 not printed"_s.arg(kind)));
        }
    }

    // One A4 portrait sheet per step of the plan: the survey's cover, explanation, two pages and its
    // coordinate table; the transfer's cover, explanation and three pages; the cancellation's cover,
    // explanation and completion page (the box it offers unticked, ticked by 全 选).
    void printsThePlansPages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("firstWords");
        QTest::newRow("geological survey") << int(KindGeoSurvey) << 5
                                           << QStringList{u"丁省地质调查院"_s, u"图幅号:"_s, u"区域矿产调查"_s,
                                                          u"116°30′00″"_s, u"001,001,116°30′00″,40°10′00″"_s};
        QTest::newRow("transfer") << int(KindTransfer) << 5
                                  << QStringList{u"甲矿业公司"_s, u"一、填表说明"_s, u"甲省国土资源厅"_s, u"钻机三台"_s,
                                                 u"同意转让"_s};
        QTest::newRow("cancellation") << int(KindCancel) << 3
                                      << QStringList{u"戊矿业公司"_s, u"注销类型:"_s, u"①勘查许可证原件；"_s};
    }
    void printsThePlansPages()
    {
        QFETCH(int, kind);
        QFETCH(int, pages);
        QFETCH(QStringList, firstWords);
        const Printed& p = *m_printed.at(kind);
        const QList<QSizeF> sizes = pdf::pageSizes(p.pdf);
        QCOMPARE(sizes.size(), pages);
        for (const QSizeF& s : sizes)
            QVERIFY2(qAbs(s.width() - 595.28) < 0.5 && qAbs(s.height() - 841.89) < 0.5, "A4 portrait");
        QCOMPARE(p.words.size(), pages);
        for (int page = 0; page < pages; ++page)
            QVERIFY2(!pdf::find(p.words[page], firstWords[page]).isEmpty(),
                     qPrintable(u"page %1: %2"_s.arg(page + 1).arg(pdf::pageText(p.words[page]))));
    }

    // Field texts, combo names, computed labels and the extremes land in their controls' boxes.
    void textsLandInTheirBoxes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("page");  // 1-based page of the PDF
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        QTest::newRow("survey unit") << int(KindGeoSurvey) << 1 << u"丁省地质调查院"_s << u"KnData"_s << 2;
        QTest::newRow("work kind by name") << int(KindGeoSurvey) << 3 << u"区域矿产调查"_s << u"Kn1COM"_s << 0;
        QTest::newRow("month count") << int(KindGeoSurvey) << 3 << u"24"_s << u"Kn1LAB"_s << 2;
        QTest::newRow("plan total") << int(KindGeoSurvey) << 3 << u"60.5"_s << u"Kn1LAB"_s << 17;
        QTest::newRow("fund total") << int(KindGeoSurvey) << 3 << u"55"_s << u"Kn1LAB"_s << 18;
        QTest::newRow("task, first line") << int(KindGeoSurvey) << 3 << u"查明调查区地层与构造"_s << u"Kn1TxT"_s << 21;
        QTest::newRow("westmost") << int(KindGeoSurvey) << 4 << u"116°30′00″"_s << u"Kn2TxT"_s << 2;
        QTest::newRow("southmost") << int(KindGeoSurvey) << 4 << u"40°05′00″"_s << u"Kn2TxT"_s << 4;
        QTest::newRow("transferor") << int(KindTransfer) << 1 << u"甲矿业公司"_s << u"KnData"_s << 1;
        QTest::newRow("document number's fixed text") << int(KindTransfer) << 1 << u")探转["_s << u"KsData"_s << 1;
        QTest::newRow("licence office") << int(KindTransfer) << 3 << u"甲省国土资源厅"_s << u"Kn1TxT"_s << 10;
        QTest::newRow("dispute") << int(KindTransfer) << 3 << u"无争议"_s << u"Kn1COM"_s << 1;
        QTest::newRow("equipment") << int(KindTransfer) << 4 << u"钻机三台"_s << u"Kn2TxT"_s << 11;
        QTest::newRow("transferee's type") << int(KindTransfer) << 4 << u"集体经济"_s << u"Kn2COM"_s << 0;
        QTest::newRow("superior's opinion") << int(KindTransfer) << 5 << u"同意转让"_s << u"KN3TxT"_s << 0;
        QTest::newRow("first review date") << int(KindTransfer) << 5 << u"2009年6月10日"_s << u"KN3TxT"_s << 1;
        QTest::newRow("applicant") << int(KindCancel) << 1 << u"戊矿业公司"_s << u"KnData"_s << 1;
        QTest::newRow("licence") << int(KindCancel) << 1 << u"5300000520002"_s << u"KnData"_s << 5;
        QTest::newRow("end type") << int(KindCancel) << 3 << u"完成"_s << u"Kn1COM"_s << 1;
        QTest::newRow("mineral by name") << int(KindCancel) << 3 << u"金"_s << u"Kn1COM"_s << 0;
        QTest::newRow("attachments preset") << int(KindCancel) << 3 << u"①勘查许可证原件；"_s << u"Kn1TxT"_s << 5;
    }
    void textsLandInTheirBoxes()
    {
        QFETCH(int, kind);
        QFETCH(int, page);
        QFETCH(QString, word);
        QFETCH(QString, array);
        QFETCH(int, index);
        const Printed& p = *m_printed.at(kind);
        QVERIFY(page <= p.words.size());
        const QList<pdf::Word> found = pdf::find(p.words[page - 1], word);
        QVERIFY2(found.size() == 1, qPrintable(pdf::pageText(p.words[page - 1])));
        const QRectF box = printfixture::paperBox(*p.model, array, index);
        QVERIFY2(printfixture::inside(found[0].box, box), qPrintable(u"%1 at (%2,%3)-(%4,%5), box (%6,%7)-(%8,%9)"_s.arg(word)
                                                           .arg(found[0].box.left()).arg(found[0].box.top())
                                                           .arg(found[0].box.right()).arg(found[0].box.bottom())
                                                           .arg(box.left()).arg(box.top()).arg(box.right())
                                                           .arg(box.bottom())));
    }

    // The explanation pages keep their headings over the notes and end on the sheet: the transfer
    // form's full page down to its last line, the others' last note.
    void explanationPagesEndOnTheSheet_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("lastLineEnd");
        QTest::newRow("geological survey") << int(KindGeoSurvey) << u"调查范围示意图及拐点经纬度:"_s << u"拐点经纬度坐标。"_s;
        QTest::newRow("transfer") << int(KindTransfer) << u"二、转让申请所必须附具的材料"_s << u"均为原件。"_s;
        QTest::newRow("cancellation") << int(KindCancel) << u"④本勘查项目支出的会计核算表:"_s << u"填在该栏内。"_s;
    }
    void explanationPagesEndOnTheSheet()
    {
        QFETCH(int, kind);
        QFETCH(QString, heading);
        QFETCH(QString, lastLineEnd);
        const QList<pdf::Word>& page = m_printed.at(kind)->words.value(1);
        const QString text = pdf::pageText(page);
        QVERIFY2(pdf::find(page, heading).size() == 1, qPrintable(text));
        QVERIFY2(text.contains(lastLineEnd), qPrintable(text));
        for (const pdf::Word& w : page)
            QVERIFY2(w.box.bottom() < 841.89 - 36, qPrintable(w.text));
    }

    // On paper each explanation heading sits on its note's first line, beside the note's number,
    // although the note wraps onto further lines.
    void explanationHeadingsOnTheFirstLine_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("heading");
        QTest::newRow("survey, one line") << int(KindGeoSurvey) << u"2、"_s << u"勘查单位:"_s;
        QTest::newRow("survey, three lines") << int(KindGeoSurvey) << u"1、"_s << u"项目名称:"_s;
        QTest::newRow("survey, two lines") << int(KindGeoSurvey) << u"10、"_s << u"附件:"_s;
        QTest::newRow("cancellation, one line") << int(KindCancel) << u"1、"_s << u"注销类型:"_s;
        QTest::newRow("cancellation, two lines") << int(KindCancel) << u"3、"_s << u"探矿权使用费累计缴纳:"_s;
    }
    void explanationHeadingsOnTheFirstLine()
    {
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(QString, heading);
        const QList<pdf::Word>& page = m_printed.at(kind)->words.value(1);
        const QList<pdf::Word> n = pdf::find(page, number);
        const QList<pdf::Word> h = pdf::find(page, heading);
        QCOMPARE(n.size(), 1);
        QCOMPARE(h.size(), 1);
        QVERIFY2(qAbs(n[0].box.center().y() - h[0].box.center().y()) < 1.0,
                 qPrintable(u"%1 / %2"_s.arg(n[0].box.center().y()).arg(h[0].box.center().y())));
    }

    // The transfer form's full explanation page: the printed line pitch of its wrapped notes leaves
    // every line clear of the next note's first line.
    void transferExplanationLinesKeepApart()
    {
        const QList<pdf::Word>& page = m_printed.at(KindTransfer)->words.value(1);
        QVERIFY(!page.isEmpty());
        for (const pdf::Word& a : page)
            for (const pdf::Word& b : page) {
                const double overlap = std::min(a.box.bottom(), b.box.bottom()) - std::max(a.box.top(), b.box.top());
                QVERIFY2(overlap <= 0.5 || qAbs(a.box.top() - b.box.top()) < 0.5, qPrintable(a.text + u" / "_s + b.text));
            }
    }

    // Vertical captions with a blank after each character print one character and its blank per
    // line at the caption's own size (12 points), not shrunk to fit lines of lone blanks.
    void verticalCaptionsPrintUnshrunk_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("character");
        QTest::newRow("主 要 实 物 工 作 量") << int(KindGeoSurvey) << 4 << u"实"_s;
        QTest::newRow("受 让 人 的 资 质 条 件") << int(KindTransfer) << 4 << u"质"_s;
        QTest::newRow("审 批 机 关 意 见") << int(KindTransfer) << 5 << u"审"_s;
        QTest::newRow("申 请 注 销 理 由") << int(KindCancel) << 3 << u"申"_s;
    }
    void verticalCaptionsPrintUnshrunk()
    {
        QFETCH(int, kind);
        QFETCH(int, page);
        QFETCH(QString, character);
        const QList<pdf::Word> found = pdf::find(m_printed.at(kind)->words.value(page - 1), character);
        QCOMPARE(found.size(), 1);
        QVERIFY2(found[0].box.height() > 12, qPrintable(QString::number(found[0].box.height())));
    }

    void surveyCoordinateTable()
    {
        const QList<pdf::Word>& page = m_printed.at(KindGeoSurvey)->words.value(4);
        const QString text = pdf::pageText(page);
        QVERIFY2(text.contains(u"地 质 调 查 拐 点 坐 标 表"_s), qPrintable(text));
        QVERIFY(text.contains(u"(1980西安坐标系)"_s));
        for (const QString& corner : {u"001,001,116°30′00″,40°10′00″"_s, u"004,004,116°30′00″,40°05′00″"_s})
            QVERIFY2(pdf::find(page, corner).size() == 1, qPrintable(text));
    }
};

QTEST_MAIN(TestPrintPdfSurveyTransferCancel)
#include "tst_printpdf_survey_transfer_cancel.moc"
