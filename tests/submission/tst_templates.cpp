// The exchange templates of the program folder: well formed, every field element of the kind's table
// present once and empty, in the table's order.
#include "SubmissionTestSupport.h"

#include "submission/ExchangeXml.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Checks each kind's exchange template in the source data folder against that kind's field table,
// and checks that the build copies the templates into the program folder unchanged.
class TestTemplates : public QObject {
    Q_OBJECT

private slots:
    // Kind 3 has no file of its own, so the change template is checked a second time, this time
    // against kind 3's field table.
    void everyFieldElement_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("new") << 1 << u"TKXLMB.xml"_s;
        QTest::newRow("change") << 2 << u"TKBGMB.xml"_s;
        QTest::newRow("extension uses the change template") << 3 << u"TKBGMB.xml"_s;
        QTest::newRow("survey") << 5 << u"TKDDMB.xml"_s;
        QTest::newRow("transfer") << 6 << u"TKZRMB.xml"_s;
        QTest::newRow("cancellation") << 7 << u"TKZXMB.xml"_s;
    }
    void everyFieldElement()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        AppState state;
        InitFieldTables(state);
        state.programFolder = QStringLiteral(VELMORA_SOURCE_DIR "/data");
        // The path must end in the xmlmb folder with the row's file name, so the kind-to-file
        // choice is tested as well as the content.
        const QString path = ExchangeTemplatePath(state, kind);
        QVERIFY(path.endsWith(u"/xmlmb/"_s + file));

        int rc = -1;
        // runTool gives a null array when xmllint cannot be run, and only then is the
        // well-formedness check left out; the file is still loaded by the program's own parser
        // below.
        if (!testing::runTool(u"xmllint"_s, {u"--noout"_s, path}, &rc).isNull())
            QCOMPARE(rc, 0);

        QDomDocument doc;
        QCOMPARE(LoadXmlFile(path, doc), XmlLoadResult::Ok);
        QCOMPARE(DeclaredEncoding(doc), u"GBK"_s);
        // The tag names are collected in document order, so a duplicated element gives a count
        // above one.
        QStringList order;
        for (const QDomElement& e : XmlElements(doc))
            order << e.tagName();
        // previous is the position of the last matched element, and each later row must sit
        // strictly after it: positions 3 then 7 pass, while 7 then 3 fail and name the element.
        int previous = -1;
        for (const FieldTableRow& row : state.FieldTable[kind]) {
            // Rows with no element name have no place in the template.
            if (row.element.isEmpty())
                continue;
            QCOMPARE(order.count(row.element), 1);
            const int at = int(order.indexOf(row.element));
            QVERIFY2(at > previous, qPrintable(row.element));
            previous = at;
            QCOMPARE(GetXmlElementText(doc, row.element), QString());
        }
        // The write date must come before the coordinate system; a template without the coordinate
        // system passes.
        QVERIFY(order.indexOf(u"DT_WRITE_DATE"_s) < order.indexOf(u"IN_COORDINATE_SYSTEM"_s)
                || !order.contains(u"IN_COORDINATE_SYSTEM"_s));
    }

    // The build lays the templates out in the program folder.
    void programFolderHasTheTemplates()
    {
        const QDir xmlmb(QStringLiteral(VELMORA_PROGRAM_FOLDER "/xmlmb"));
        if (!xmlmb.exists())
            QSKIP("the program folder has not been laid out");
        // Each of the five files must match its source copy byte for byte.
        for (const QString& name : {u"TKXLMB.xml"_s, u"TKBGMB.xml"_s, u"TKDDMB.xml"_s, u"TKZRMB.xml"_s, u"TKZXMB.xml"_s})
            QCOMPARE(testing::readFile(xmlmb.filePath(name)),
                     testing::readFile(QStringLiteral(VELMORA_SOURCE_DIR "/data/xmlmb/") + name));
    }
};

QTEST_GUILESS_MAIN(TestTemplates)
#include "tst_templates.moc"
