// The exchange XML file: the template filled from the form, the fixed elements, the declared
// encoding, the coordinate string, and safe loading of opened documents.
#include "SubmissionTestSupport.h"

#include "core/Codec.h"
#include "submission/CoordString.h"
#include "submission/ExchangeXml.h"
#include "submission/SaveSubmissionFile.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using testing::readFile;

namespace {

// xmllint's answer to an XPath expression on a file, as text; null when xmllint is missing.
QString xpath(const QString& file, const QString& expression)
{
    // runTool reports the exit status through rc. A null byte array means the tool could not be
    // run, and xpath passes that on as a null QString.
    int rc = -1;
    const QByteArray out = testing::runTool(u"xmllint"_s, {u"--xpath"_s, expression, file}, &rc);
    if (out.isNull())
        return QString();
    QString text = QString::fromUtf8(out);
    if (text.endsWith(u'\n'))
        text.chop(1);  // xmllint ends its answer with a line feed
    // A nonzero exit becomes a marker string, so a failed query can never compare equal to an
    // expected empty answer such as string-length 0.
    return rc == 0 ? text : u"<xmllint failed>"_s;
}

using Rows = QVector<std::array<QString, 2>>;

}  // namespace

// Each slot saves or loads through the submission functions. Most use templates seeded once into
// the shared temporary program folder. Slots that need a different template, or none at all, make
// a folder of their own.
class TestExchangeXml : public QObject {
    Q_OBJECT

    testing::TempProgramFolder folder;

private slots:
    // seedTemplates must succeed before any save slot runs, because SaveSubmissionFile reads its
    // template from this folder. The empty-folder slot below shows that a save fails when no
    // template is present.
    void initTestCase() { QVERIFY(fixtures::seedTemplates(folder)); }

    // The file is first compared byte for byte with the golden file, then checked structurally
    // through xmllint. When xmllint is absent the slot is skipped, not failed, and the byte checks
    // above the skip have already run.
    void exampleAsExchangeFile()
    {
        AppState state;
        fixtures::initState(state, folder.path(), KindNew);
        FormModel model(fixtures::newTabDesign());
        fixtures::fillExample(model);
        // The golden file is the new-grant template filled with the example application.
        const QString dir = folder.file(u"out1"_s);
        QVERIFY(QDir().mkpath(dir));
        // A non-ASCII file name checks that the name reaches the file system as given, and the
        // directory listing must find exactly that one entry.
        const QString path = dir + u"/申请.XML"_s;
        testing::ScriptedPrompter prompter;
        QVERIFY(SaveSubmissionFile(state, model, path, prompter));
        // A filled form with its template present must save without asking the user anything.
        QVERIFY(prompter.asked.isEmpty());
        QVERIFY(state.XmlMirror);
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{u"申请.XML"_s});  // no text file left beside it

        const QByteArray bytes = readFile(path);
        // The declaration must name GBK, and the content check below confirms the bytes really are
        // GBK, not UTF-8 under a GBK label.
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GBK\"?>"));
        QCOMPARE(bytes, readFile(QStringLiteral(VELMORA_TEST_DATA "/newtab_example.xml")));
        QVERIFY(bytes.contains(QByteArray::fromHex("bcd7b5d8cdadbff3c6d5b2e9")));  // 甲地铜矿普查 in GBK

        if (QStandardPaths::findExecutable(u"xmllint"_s).isEmpty())
            QSKIP("xmllint is not installed");
        int rc = -1;
        // xmllint --noout exits with 0 only when the file is well-formed, so a nonzero rc means
        // the saved XML does not parse.
        testing::runTool(u"xmllint"_s, {u"--noout"_s, path}, &rc);
        QCOMPARE(rc, 0);
        // Both NA_ITEM_NAME and APP_NAME are filled from the one project-name field of the form.
        QCOMPARE(xpath(path, u"string(/EXCHANGE_DATA/NA_ITEM_NAME)"_s), u"甲地铜矿普查"_s);
        QCOMPARE(xpath(path, u"string(//APP_NAME)"_s), u"甲地铜矿普查"_s);
        QCOMPARE(xpath(path, u"string(//APP_CATEGORY)"_s), u"探矿权"_s);
        QCOMPARE(xpath(path, u"string(//APP_TYPE)"_s), u"探矿权新立"_s);
        QCOMPARE(xpath(path, u"string(//NA_APPLY_PERSON)"_s), u"乙地质勘查院"_s);
        QCOMPARE(xpath(path, u"string(//IN_PERAMBULATE_PHASE)"_s), u"2"_s);
        QCOMPARE(xpath(path, u"string(//IN_COORDINATE_SYSTEM)"_s), u"2"_s);
        // This is the same string the "one region" row of gridToCoordString builds. It holds 1
        // region and 4 corners, then the 0,0 marker row written as the triple 0,0,0.
        QCOMPARE(xpath(path, u"string(//NA_AREA_COORDINATE)"_s),
                 u"1,4,116.3000,40.1000,116.3500,40.1000,116.3500,40.0500,116.3000,40.0500,0,0,0,"_s);
        // The line break of the multi-line field survives as CR LF (the CR as a character reference).
        QCOMPARE(xpath(path, u"string(//NA_WORK_TASKAIM)"_s), u"查明矿体规模\r\n估算资源量"_s);
        // Blank fields keep the template's empty element.
        QCOMPARE(xpath(path, u"count(//NA_POST)"_s), u"1"_s);
        // A count of 1 shows the element was neither dropped nor duplicated, and string-length 0
        // shows nothing was written into it.
        QCOMPARE(xpath(path, u"string-length(//NA_POST)"_s), u"0"_s);
        // Every element of the template is still there, in its order.
        QCOMPARE(xpath(path, u"count(/EXCHANGE_DATA/*)"_s), u"56"_s);
        // Position 52 pins the order, so IN_COORDINATE_SYSTEM must stay at the template's 52nd
        // child instead of being moved or appended.
        QCOMPARE(xpath(path, u"name(/EXCHANGE_DATA/*[52])"_s), u"IN_COORDINATE_SYSTEM"_s);
    }

    // An extension, kind 3, saves through the change family's template with 71 elements. This
    // matches the 71 rows tableShape expects for kinds 2 to 4.
    void extensionUsesTheChangeTemplate()
    {
        AppState state;
        fixtures::initState(state, folder.path(), KindExtension);
        FormModel model(fixtures::changeDesign(3));
        fixtures::fillCodeLists(model);
        // The free text of 延续次数 is written unchanged into QT_CONTINUE_TIMES.
        model.setText(model.slotByLabel(u"延续次数"_s), u"2"_s);
        // List index 1 is expected to come out as code "2", so the stored value is the list's
        // code, not the zero-based index.
        model.setListIndex(model.slotByLabel(u"变更类型"_s), 1);
        const QString path = folder.file(u"ext.xml"_s);
        testing::ScriptedPrompter prompter;
        QVERIFY(SaveSubmissionFile(state, model, path, prompter));
        QDomDocument doc;
        QCOMPARE(LoadXmlFile(path, doc), XmlLoadResult::Ok);
        QCOMPARE(GetXmlElementText(doc, u"APP_TYPE"_s), u"探矿权延续"_s);
        // IN_APP_TYPE is not set from the form here, yet it must read 3, the same number as the
        // kind given to initState.
        QCOMPARE(GetXmlElementText(doc, u"IN_APP_TYPE"_s), u"3"_s);
        QCOMPARE(GetXmlElementText(doc, u"QT_CONTINUE_TIMES"_s), u"2"_s);
        QCOMPARE(GetXmlElementText(doc, u"IN_CHANGE_TYPE"_s), u"2"_s);
        QCOMPARE(GetXmlElementText(doc, u"APP_NAME"_s), QString());  // set even when empty
        QCOMPARE(doc.documentElement().childNodes().count(), 71);  // the template's elements, nothing else
        // The empty grid gives no coordinate string.
        QCOMPARE(GetXmlElementText(doc, u"NA_AREA_COORDINATE"_s), QString());
    }

    // Kind 3 has no row here, since extensionUsesTheChangeTemplate covers it.
    void fixedElementsOfEveryKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("type");
        QTest::newRow("new") << 1 << u"探矿权"_s << u"探矿权新立"_s;
        QTest::newRow("change") << 2 << u"探矿权"_s << u"探矿权变更"_s;
        QTest::newRow("retention") << 4 << u"探矿权"_s << u"探矿权保留"_s;
        QTest::newRow("geological survey") << 5 << u"地质调查"_s << u"地质调查"_s;
        QTest::newRow("transfer") << 6 << u"探矿权"_s << u"探矿权转让"_s;
        QTest::newRow("cancellation") << 7 << u"探矿权"_s << u"探矿权注销"_s;
    }
    void fixedElementsOfEveryKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, category);
        QFETCH(QString, type);
        AppState state;
        fixtures::initState(state, folder.path(), kind);
        FormModel model(fixtures::designForKind(kind));
        // Only the project name is filled in, and the save must copy it into both APP_NAME and
        // NA_ITEM_NAME.
        model.setText(model.slotByLabel(u"项目名称"_s), u"某项目"_s);
        const QString path = folder.file(u"kind%1.xml"_s.arg(kind));
        testing::ScriptedPrompter prompter;
        QVERIFY(SaveSubmissionFile(state, model, path, prompter));
        QDomDocument doc;
        QCOMPARE(LoadXmlFile(path, doc), XmlLoadResult::Ok);
        QCOMPARE(GetXmlElementText(doc, u"APP_NAME"_s), u"某项目"_s);
        QCOMPARE(GetXmlElementText(doc, u"NA_ITEM_NAME"_s), u"某项目"_s);
        QCOMPARE(GetXmlElementText(doc, u"APP_CATEGORY"_s), category);
        QCOMPARE(GetXmlElementText(doc, u"APP_TYPE"_s), type);
        // Kinds up to 5 get the code "2" in IN_COORDINATE_SYSTEM. For transfer (6) and
        // cancellation (7) the text must be empty.
        QCOMPARE(GetXmlElementText(doc, u"IN_COORDINATE_SYSTEM"_s), kind <= 5 ? u"2"_s : QString());
        // The file handed in carries no comment of the template's.
        QVERIFY2(!readFile(path).contains("<!--"), qPrintable(path));
    }

    // Each row names a parent/child path in the hand-written template below, and the text that
    // child must hold after saving.
    void ownTemplate_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both elements of one name set") << u"A/NA_ADDRESS"_s << u"北京市"_s;
        QTest::newRow("second of the name") << u"B/NA_ADDRESS"_s << u"北京市"_s;
        QTest::newRow("blank field keeps template text") << u"B/NA_POST"_s << u"keep"_s;
        QTest::newRow("combo code") << u"A/IN_PERAMBULATE_PHASE"_s << u"2"_s;
        // Characters that GBK cannot encode must still read back unchanged from the GBK-declared
        // file.
        QTest::newRow("outside GBK survives") << u"A/NA_TEL"_s << u"☃😀"_s;
        // The input is a, tab, b, then U+0001 and U+001F. XML 1.0 does not allow those two control
        // characters, so they are dropped, while the tab is allowed and stays.
        QTest::newRow("control characters left out, tab kept") << u"A/NA_ACCOUNTS"_s << u"a\tb"_s;
    }
    // A minimal template in its own program folder takes the place of the seeded ones. Elements
    // are filled by name wherever they sit, so both NA_ADDRESS elements, under A and under B, get
    // the address.
    void ownTemplate()
    {
        QFETCH(QString, element);
        QFETCH(QString, expected);
        testing::TempProgramFolder own;
        // For KindNew the save reads xmlmb/TKXLMB.xml under the program folder, so this file
        // becomes the template.
        QVERIFY(QDir(own.path()).mkpath(u"xmlmb"_s));
        QVERIFY(testing::writeFile(own.file(u"xmlmb/TKXLMB.xml"_s),
                                    "<?xml version=\"1.0\" encoding=\"GBK\"?><R><A><NA_ADDRESS/><IN_PERAMBULATE_PHASE/>"
                                    "<NA_TEL/><NA_ACCOUNTS/></A><B><NA_ADDRESS>old</NA_ADDRESS><NA_POST>keep</NA_POST></B></R>"));
        AppState state;
        fixtures::initState(state, own.path(), KindNew);
        FormModel model(fixtures::newTabDesign());
        fixtures::fillCodeLists(model);
        model.setText(model.slotByLabel(u"地址"_s), u"北京市"_s);
        // A field of spaces only counts as blank. Its element NA_POST therefore keeps the template
        // text "keep" instead of being cleared.
        model.setText(model.slotByLabel(u"邮编"_s), u"   "_s);
        model.setText(model.slotByLabel(u"电话"_s), u"☃😀"_s);
        model.setText(model.slotByLabel(u"帐号"_s), u"a\tb\x01\x1f"_s);
        model.setListIndex(model.slotByLabel(u"勘查阶段"_s), 1);
        const QString path = own.file(u"o.xml"_s);
        testing::ScriptedPrompter prompter;
        QVERIFY(SaveSubmissionFile(state, model, path, prompter));
        QDomDocument doc;
        QCOMPARE(LoadXmlFile(path, doc), XmlLoadResult::Ok);
        const QStringList parts = element.split(u'/');
        // Only the first child of each name is looked up, so the parent part of the path is what
        // tells the two NA_ADDRESS elements apart.
        QCOMPARE(doc.documentElement().firstChildElement(parts[0]).firstChildElement(parts[1]).text(), expected);
    }

    // With no template in the folder, the save fails and reports the open error through the
    // prompter. The file already at the target must keep its old bytes.
    void missingTemplateFailsAndKeepsTheTarget()
    {
        testing::TempProgramFolder empty;
        AppState state;
        fixtures::initState(state, empty.path(), KindNew);
        FormModel model(fixtures::newTabDesign());
        const QString path = empty.file(u"t.xml"_s);
        QVERIFY(testing::writeFile(path, "previous"));
        testing::ScriptedPrompter prompter;
        QVERIFY(!SaveSubmissionFile(state, model, path, prompter));
        QCOMPARE(prompter.lastText(), u"无法打开文件,保存文件失败..."_s);
        QCOMPARE(readFile(path), QByteArray("previous"));
    }

    // The target's parent is a plain file, so the output cannot be created. The message starts
    // with the same text, followed by a line break and a detail, and the blocking file stays
    // untouched.
    void unwritableTargetFailsAndKeepsTheTarget()
    {
        AppState state;
        fixtures::initState(state, folder.path(), KindNew);
        FormModel model(fixtures::newTabDesign());
        QVERIFY(testing::writeFile(folder.file(u"plainfile"_s), "x"));
        testing::ScriptedPrompter prompter;
        QVERIFY(!SaveSubmissionFile(state, model, folder.file(u"plainfile/a.xml"_s), prompter));
        QVERIFY2(prompter.lastText().startsWith(u"无法打开文件,保存文件失败...\n"_s), qPrintable(prompter.lastText()));
        QCOMPARE(readFile(folder.file(u"plainfile"_s)), QByteArray("x"));
    }

    // Rows are x,y cells. A row of 0,0 or -1,0 ends a region, while 0,5 is an ordinary point. Each
    // region is written as its point count, its points, then the marker row plus a third 0. In the
    // first row, four corners and 0,0 give 1 region, 4 points, the corners, then 0,0,0.
    void gridToCoordString_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one region")
            << Rows{{u"116.3000"_s, u"40.1000"_s}, {u"116.3500"_s, u"40.1000"_s}, {u"116.3500"_s, u"40.0500"_s},
                    {u"116.3000"_s, u"40.0500"_s}, {u"0"_s, u"0"_s}}
            << u"1,4,116.3000,40.1000,116.3500,40.1000,116.3500,40.0500,116.3000,40.0500,0,0,0,"_s;
        QTest::newRow("region with a cut-out")
            << Rows{{u"1"_s, u"2"_s}, {u"3"_s, u"4"_s}, {u"5"_s, u"6"_s}, {u"0"_s, u"0"_s},
                    {u"7"_s, u"8"_s}, {u"9"_s, u"10"_s}, {u"11"_s, u"12"_s}, {u"-1"_s, u"0"_s}}
            << u"2,3,1,2,3,4,5,6,0,0,0,3,7,8,9,10,11,12,-1,0,0,"_s;
        QTest::newRow("0/5 is a corner here") << Rows{{u"0"_s, u"5"_s}, {u"0"_s, u"0"_s}} << u"1,1,0,5,0,0,0,"_s;
        QTest::newRow("cells copied unchanged") << Rows{{u" 1 "_s, u"a"_s}, {u"0"_s, u"0"_s}} << u"1,1, 1 ,a,0,0,0,"_s;
        // A region's point count is written only when its marker row arrives. Without a marker,
        // the literal "replace" stays in front of the trailing points, and the region is not
        // included in the leading count, which stays 1.
        QTest::newRow("points after the last marker keep the placeholder")
            << Rows{{u"1"_s, u"2"_s}, {u"0"_s, u"0"_s}, {u"3"_s, u"4"_s}} << u"1,1,1,2,0,0,0,replace2,3,4,"_s;
    }
    void gridToCoordString()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, expected);
        AreaGrid grid;
        grid.setDataRows(rows);
        QCOMPARE(GridToCoordString(grid), expected);
    }

    // This is the reverse direction. The output starts with the total number of grid rows, then
    // one row per point and per marker, each ending in a comma and CR LF. In the example, 4 points
    // and 1 marker give 5. An empty expected value means the input is rejected.
    void coordStringToGridText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const QString example = u"5\r\n116.3000,40.1000,\r\n116.3500,40.1000,\r\n116.3500,40.0500,\r\n116.3000,40.0500,\r\n0,0,\r\n"_s;
        QTest::newRow("example")
            << u"1,4,116.3000,40.1000,116.3500,40.1000,116.3500,40.0500,116.3000,40.0500,0,0,0,"_s << example;
        QTest::newRow("line breaks ignored")
            << u"1,4,\r\n116.3000,40.1000,116.3500,40.1000,\n116.3500,40.0500,116.3000,40.0500,0,0,0,\r"_s << example;
        QTest::newRow("wrong region count ignored")
            << u"3,4,116.3000,40.1000,116.3500,40.1000,116.3500,40.0500,116.3000,40.0500,0,0,0,"_s << example;
        QTest::newRow("last triple without comma")
            << u"1,1,1,2,0,0,0"_s << u"2\r\n1,2,\r\n0,0,0\r\n"_s;
        QTest::newRow("two regions, cut-out")
            << u"2,1,1,2,0,0,0,1,3,4,-1,0,0,"_s << u"4\r\n1,2,\r\n0,0,\r\n3,4,\r\n-1,0,\r\n"_s;
        QTest::newRow("blanks only at the field ends")
            << u"1,1, 1 , 2,0,0,0,"_s << u"2\r\n1 ,2,\r\n0,0,\r\n"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("no comma") << u"abc"_s << QString();
        // A point count of 0 rejects the whole string, whether it appears in the first region or,
        // as in the row two below, in a later one.
        QTest::newRow("zero point count") << u"1,0,0,0,0,"_s << QString();
        QTest::newRow("point count not a number") << u"1,x,1,2,0,0,0,"_s << QString();
        QTest::newRow("zero count in a later region") << u"2,1,1,2,0,0,0,0,0,0,0,"_s << QString();
        QTest::newRow("point field without comma") << u"1,2,1,2,3"_s << QString();
        QTest::newRow("marker without comma") << u"1,1,1,2,0"_s << QString();
        QTest::newRow("placeholder left by an open region") << u"1,1,1,2,0,0,0,replace2,3,4,"_s << QString();
        // The count -1 reads no points, only the marker triple, giving 1 row "0,0,".
        QTest::newRow("negative count reads only the marker") << u"1,-1,0,0,0,"_s << u"1\r\n0,0,\r\n"_s;
    }
    void coordStringToGridText()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(CoordStringToGridText(input), expected);
    }

    // result is kept as an int and compared as an int in loading. Rows that fail expect no
    // APP_TYPE text.
    void loading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("appType");
        QTest::newRow("GBK document")
            << (u"<?xml version=\"1.0\" encoding=\"GBK\"?><R><APP_TYPE>探矿权新立</APP_TYPE></R>"_s).toUtf8()  // recoded below
            << int(XmlLoadResult::Ok) << u"探矿权新立"_s;
        // The single-quoted, lower-case gb2312 label is accepted and decoded as GBK, which
        // contains all of GB2312.
        QTest::newRow("GB2312 label read as GBK")
            << (u"<?xml version='1.0' encoding='gb2312'?><R><APP_TYPE>探矿权新立</APP_TYPE></R>"_s).toUtf8()
            << int(XmlLoadResult::Ok) << u"探矿权新立"_s;
        QTest::newRow("UTF-8 without declaration")
            << (u"<R><APP_TYPE>探矿权变更</APP_TYPE></R>"_s).toUtf8() << int(XmlLoadResult::Ok) << u"探矿权变更"_s;
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF") + (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><APP_TYPE>地质调查</APP_TYPE></R>"_s).toUtf8()
            << int(XmlLoadResult::Ok) << u"地质调查"_s;
        QTest::newRow("declared GBK, bytes are not")
            << QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?><R><APP_TYPE>\x81\x20</APP_TYPE></R>")
            << int(XmlLoadResult::Encoding) << QString();
        QTest::newRow("declared UTF-8, bytes are GBK")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><APP_TYPE>") + QByteArray::fromHex("cce9bff3c8a8")
                   + QByteArray("</APP_TYPE></R>")
            << int(XmlLoadResult::Encoding) << QString();
        QTest::newRow("unknown encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-nothing\"?><R/>") << int(XmlLoadResult::Encoding) << QString();
        // Any entity declaration, internal or external, and any external DTD is refused with
        // Entities. A DOCTYPE naming only the root still loads.
        QTest::newRow("internal entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY e \"x\">]><R><APP_TYPE>&e;</APP_TYPE></R>")
            << int(XmlLoadResult::Entities) << QString();
        QTest::newRow("external entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><R>&e;</R>")
            << int(XmlLoadResult::Entities) << QString();
        QTest::newRow("external DTD")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE R SYSTEM \"http://example.com/r.dtd\"><R/>")
            << int(XmlLoadResult::Entities) << QString();
        QTest::newRow("plain DOCTYPE is harmless")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE R><R><APP_TYPE>x</APP_TYPE></R>") << int(XmlLoadResult::Ok)
            << u"x"_s;
        // Malformed covers broken nesting, non-XML text and an empty buffer alike.
        QTest::newRow("not well-formed") << QByteArray("<R><APP_TYPE>x</R>") << int(XmlLoadResult::Malformed) << QString();
        QTest::newRow("not XML at all") << QByteArray("[勘查项目申请]") << int(XmlLoadResult::Malformed) << QString();
        QTest::newRow("empty") << QByteArray() << int(XmlLoadResult::Malformed) << QString();
    }
    void loading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        QFETCH(QString, appType);
        // The first two rows are written in UTF-8 above for reading; on disk they are GBK bytes.
        const QByteArray tag(QTest::currentDataTag());
        // Recoding is chosen by data tag, so renaming either of these rows would test UTF-8 bytes
        // under a GBK label instead.
        if (tag.startsWith("GBK") || tag.startsWith("GB2312"))
            bytes = core::toGbk(QString::fromUtf8(bytes));
        QDomDocument doc;
        QString detail;
        // detail receives a message from the loader, but only the result code is checked.
        QCOMPARE(int(LoadXmlDocument(bytes, doc, &detail)), result);
        QCOMPARE(GetXmlElementText(doc, u"APP_TYPE"_s), appType);
        // On any failure the document must be left with no root element, so a caller never works
        // on a partly parsed tree.
        if (result != int(XmlLoadResult::Ok))
            QVERIFY(doc.documentElement().isNull());
    }

    void unreadableFile()
    {
        QDomDocument doc;
        // A missing path and a directory both give Unreadable, which keeps failures to open a file
        // apart from failures to parse one.
        QCOMPARE(LoadXmlFile(folder.file(u"missing.xml"_s), doc), XmlLoadResult::Unreadable);
        QCOMPARE(LoadXmlFile(folder.path(), doc), XmlLoadResult::Unreadable);
    }
};

QTEST_GUILESS_MAIN(TestExchangeXml)
#include "tst_exchangexml.moc"
