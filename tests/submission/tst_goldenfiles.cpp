// The complete application of each kind 2 to 7 saved as a submission text file and as an exchange
// XML file, byte for byte against the golden files; the golden files themselves read by outside tools
// (iconv for GBK, xmllint for the XML) and held against each other.
#include "CompleteApplications.h"
#include "SubmissionTestSupport.h"

#include "forms/FormCatalog.h"
#include "submission/ErrorReport.h"
#include "submission/SaveSubmissionFile.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using testing::readFile;

namespace {

QString golden(const QString& name) { return QStringLiteral(VELMORA_TEST_DATA "/") + name; }

// The elements of an XML file in document order, each with its text, as xmllint reads the file
// (xmllint decodes the declared encoding and writes the document again as UTF-8). Empty when
// xmllint is missing or refuses the file.
QList<QPair<QString, QString>> elementsByXmllint(const QString& path)
{
    int rc = -1;
    const QByteArray utf8 = testing::runTool(u"xmllint"_s, {u"--encode"_s, u"UTF-8"_s, path}, &rc);
    QList<QPair<QString, QString>> out;
    if (utf8.isNull() || rc != 0)
        return out;
    QXmlStreamReader xml(utf8);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() == u"EXCHANGE_DATA"_s)
            continue;
        const QString name = xml.name().toString();
        out.append({name, xml.readElementText()});
    }
    if (xml.hasError())
        out.clear();
    return out;
}

// The field lines of a submission text (label and whole value, continuation lines joined with
// CR LF), up to the area block.
QList<QPair<QString, QString>> fieldLines(const QString& text)
{
    QList<QPair<QString, QString>> out;
    const QStringList lines = text.split(u"\r\n"_s);
    for (int i = 2; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(u"***"_s) && !out.isEmpty()) {
            out.last().second += u"\r\n"_s + line.mid(3);
        } else if (line.contains(u'=')) {
            if (line.startsWith(u"区域范围="_s))
                break;
            out.append({line.section(u'=', 0, 0), line.section(u'=', 1)});
        }
    }
    return out;
}

void addKinds()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");      // golden files <name>.txt and <name>.xml
    QTest::addColumn<QString>("template_");  // the kind's exchange template
    QTest::addColumn<QString>("category");  // APP_CATEGORY
    QTest::addColumn<QString>("type");      // APP_TYPE
    QTest::addColumn<QString>("coordinates");  // NA_AREA_COORDINATE, "" for the kinds without area
    const QString changeArea = u"1,4,116.3000,40.1000,116.3530,40.1000,116.3530,40.0445,116.3000,40.0445,0,0,0,"_s;
    QTest::newRow("change") << 2 << u"changtab_complete"_s << u"TKBGMB.xml"_s << u"探矿权"_s << u"探矿权变更"_s
                            << changeArea;
    QTest::newRow("extension") << 3 << u"changtab1_complete"_s << u"TKBGMB.xml"_s << u"探矿权"_s
                               << u"探矿权延续"_s << changeArea;
    QTest::newRow("retention") << 4 << u"changtab2_complete"_s << u"TKBGMB.xml"_s << u"探矿权"_s
                               << u"探矿权保留"_s << changeArea;
    QTest::newRow("geological survey")
        << 5 << u"drawarea_complete"_s << u"TKDDMB.xml"_s << u"地质调查"_s << u"地质调查"_s
        << u"2,4,112.3000,42.3000,112.4500,42.3000,112.4500,42.2000,112.3000,42.2000,0,0,0,"
           u"4,112.3500,42.2600,112.4000,42.2600,112.4000,42.2400,112.3500,42.2400,-1,0,0,"_s;
    QTest::newRow("transfer") << 6 << u"cesstab_complete"_s << u"TKZRMB.xml"_s << u"探矿权"_s << u"探矿权转让"_s
                              << QString();
    QTest::newRow("cancellation") << 7 << u"deltab_complete"_s << u"TKZXMB.xml"_s << u"探矿权"_s
                                  << u"探矿权注销"_s << QString();
}

}  // namespace

class TestGoldenFiles : public QObject {
    Q_OBJECT

    testing::TempProgramFolder folder;

private slots:
    void initTestCase() { QVERIFY(fixtures::seedTemplates(folder)); }

    // The complete application passes the full check, and both saves give the golden bytes.
    void savedByteForByte_data() { addKinds(); }
    void savedByteForByte()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        AppState state;
        fixtures::initState(state, folder.path(), kind);
        FormModel m(*FormDesignOfKind(kind));
        fixtures::fillCompleteApplication(m, kind);
        const auto region = [](const QString& code) { return code == u"150929"_s ? u"四子王旗"_s : QString(); };
        QCOMPARE(ListFormErrors(kind, m, region), QString());

        testing::ScriptedPrompter prompter;
        for (const QString& ext : {u".txt"_s, u".xml"_s}) {
            const QString path = folder.file(name + ext);
            QVERIFY(SaveSubmissionFile(state, m, path, prompter));
            QVERIFY(prompter.asked.isEmpty());
            QCOMPARE(readFile(path), readFile(golden(name + ext)));
        }
    }

    // The golden text: GBK that iconv reads, every line ended by CR LF, the kind's two header lines,
    // and a multi-line value on continuation lines.
    void goldenTextReadsAsGbk_data() { addKinds(); }
    void goldenTextReadsAsGbk()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        const QString path = golden(name + u".txt"_s);
        const QByteArray bytes = readFile(path);
        QVERIFY(!bytes.isEmpty());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n')
                QVERIFY2(i > 0 && bytes[i - 1] == '\r', "a line feed without carriage return");
            if (bytes[i] == '\r')
                QVERIFY2(i + 1 < bytes.size() && bytes[i + 1] == '\n', "a carriage return without line feed");
        }
        QVERIFY(bytes.endsWith("\r\n\r\n"));  // the section's closing empty line

        int rc = -1;
        const QByteArray utf8 = testing::runTool(u"iconv"_s, {u"-f"_s, u"GBK"_s, u"-t"_s, u"UTF-8"_s, path}, &rc);
        if (utf8.isNull())
            QSKIP("iconv is not installed");
        QCOMPARE(rc, 0);
        const QString text = QString::fromUtf8(utf8);
        const char* markers[] = {"", "***勘查新立申请***", "***勘查变更申请***", "***勘查变更申请***", "***勘查变更申请***",
                                 "***勘查地质调查***", "***勘查转让申请***", "***勘查注销申请***"};
        QVERIFY(text.startsWith(u"[勘查项目申请]\r\n"_s + QString::fromUtf8(markers[kind]) + u"\r\n\r\n"_s));
        QVERIFY(text.contains(u"\r\n***"_s));
    }

    // The golden XML file, as xmllint reads it: well formed, the template's elements in the
    // template's order, every field line of the golden text in its element, the fixed elements, and
    // nothing else filled.
    void goldenXmlAgreesWithTheText_data() { addKinds(); }
    void goldenXmlAgreesWithTheText()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, template_);
        QFETCH(QString, category);
        QFETCH(QString, type);
        QFETCH(QString, coordinates);
        if (QStandardPaths::findExecutable(u"xmllint"_s).isEmpty())
            QSKIP("xmllint is not installed");
        const QString path = golden(name + u".xml"_s);
        QVERIFY(readFile(path).startsWith("<?xml version=\"1.0\" encoding=\"GBK\"?>"));
        int rc = -1;
        testing::runTool(u"xmllint"_s, {u"--noout"_s, path}, &rc);
        QCOMPARE(rc, 0);

        const QList<QPair<QString, QString>> elements = elementsByXmllint(path);
        const QList<QPair<QString, QString>> empty = elementsByXmllint(folder.file(u"xmlmb/"_s + template_));
        QVERIFY(!elements.isEmpty());
        QCOMPARE(elements.size(), empty.size());
        QMap<QString, QString> filled;
        for (int i = 0; i < elements.size(); ++i) {
            QCOMPARE(elements[i].first, empty[i].first);
            QVERIFY(empty[i].second.isEmpty());
            if (!elements[i].second.isEmpty())
                filled.insert(elements[i].first, elements[i].second);
        }

        AppState state;
        fixtures::initState(state, folder.path(), kind);
        QMap<QString, QString> expected;
        const QList<QPair<QString, QString>> fields = fieldLines(QString::fromUtf8(
            testing::runTool(u"iconv"_s, {u"-f"_s, u"GBK"_s, u"-t"_s, u"UTF-8"_s, golden(name + u".txt"_s)})));
        QVERIFY(fields.size() > 15);
        for (const auto& [label, value] : fields) {
            const QString element = LabelToFieldCode(state, label);
            if (!element.isEmpty())
                expected.insert(element, value);
        }
        expected.insert(u"APP_NAME"_s, fields.first().second);  // 项目名称 comes first on every form
        expected.insert(u"APP_CATEGORY"_s, category);
        expected.insert(u"APP_TYPE"_s, type);
        if (!coordinates.isEmpty())
            expected.insert(u"NA_AREA_COORDINATE"_s, coordinates);
        QCOMPARE(fields.first().first, u"项目名称"_s);
        QCOMPARE(filled, expected);
    }
};

QTEST_GUILESS_MAIN(TestGoldenFiles)
#include "tst_goldenfiles.moc"
