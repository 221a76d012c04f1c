// The manifest's XML tree: a file comes back byte for byte, an edit changes only its own text, the
// declared encoding and the order of attributes are kept, and what is refused is refused.
#include "AttachmentFixture.h"
#include "attachments/XmlTree.h"
#include "core/Codec.h"

#include <QtTest>

using namespace testing;
using attachments::XmlDocument;

// Each private slot is a Qt Test case; a slot ending in _data adds rows, and QtTest runs the slot
// of the same name once per row, which reads the row's columns with QFETCH.
class TestXmlTree : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void editChangesOnlyItsOwnText();
    void attributesKeepTheirOrder();
    void appendAndRemoveKeepTheLayout();
    void textsOutsideTheEncodingSurvive_data();
    void textsOutsideTheEncodingSurvive();
    void refused_data();
    void refused();
    void xmllintReadsWhatWasWritten();
};

void TestXmlTree::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each template under templateFolder() becomes a row named by its key, so every shipped
    // template must parse and then be written back unchanged.
    for (const char* key : {"VLMRNXL", "VLMRNBG", "VLMRNYX", "VLMRNBL", "VLMRNDD", "VLMRNZR", "VLMRNZX"})
        QTest::newRow(key) << readFile(templateFolder() + QLatin1Char('/') + QLatin1String(key) + QStringLiteral(".xml"));
    // The text is turned into GBK bytes. It mixes single and double quotes, doubled spaces in the
    // declaration and before '>', tabs, CR LF and bare LF, comments and an instruction outside the
    // root, CDATA and character references, and each of these must come back exactly as written.
    QTest::newRow("comments, instructions, CDATA, quotes")
        << core::toGbk(QStringLiteral(
               "<?xml version='1.0'  encoding=\"gbk\" standalone=\"yes\"?>\r\n<!-- 头 -->\r\n<?pi x?>\n"
               "<offer  z=\"1\" a='二'\tm=\"&amp;&#13;\">\r\n\t<a><![CDATA[x<y]]>尾&lt;&gt;&#x4E2D;</a><b/><c  />"
               "<!--内--><d e='1'\r\n/>\r\n</offer >\r\n<!-- 后 -->\r\n\r\n"));
    // The byte order mark is part of the input, so it must also appear in the output.
    QTest::newRow("UTF-8 with a byte order mark")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><offer a=\"\xE4\xB8\xAD\"/>");
    // With no declaration the content bytes are UTF-8, and they must still come back unchanged.
    QTest::newRow("no declaration, UTF-8") << QByteArray("<offer>\xE4\xB8\xAD<x>y</x></offer>");
}

void TestXmlTree::roundTrip()
{
    QFETCH(QByteArray, bytes);
    XmlDocument doc;
    QString error;
    // The error string is passed so that a failed parse prints its reason.
    QVERIFY2(doc.parse(bytes, &error), qPrintable(error));
    QCOMPARE(doc.toBytes(), bytes);
}

void TestXmlTree::editChangesOnlyItsOwnText()
{
    const QByteArray before = readFile(templateFolder() + QStringLiteral("/VLMRNXL.xml"));
    XmlDocument doc;
    QVERIFY(doc.parse(before));
    const QString value = QStringLiteral("D:\\资料\\a&b<c>.pdf");
    doc.root()->firstDescendant(QStringLiteral("fileUrl"))->setText(value);
    doc.root()->firstDescendant(QStringLiteral("dzjs"))->setText(QStringLiteral("0"));  // unchanged: no edit

    QByteArray expected = before;
    // The template holds an empty fileUrl. The expected bytes are the template with only that span
    // replaced, so any change elsewhere, including one caused by the unchanged dzjs text, fails
    // the comparison.
    const QByteArray empty("<fileUrl></fileUrl>");
    const qsizetype at = expected.indexOf(empty);
    QVERIFY(at > 0);
    // The characters &, < and > are written as &amp;, &lt; and &gt;, and the rest of the value is
    // encoded in GBK like the file itself.
    expected.replace(at, empty.size(),
                     "<fileUrl>" + core::toGbk(QStringLiteral("D:\\资料\\a&amp;b&lt;c&gt;.pdf")) + "</fileUrl>");
    QCOMPARE(doc.toBytes(), expected);
    // After the edit the document still reports GBK as its encoding.
    QCOMPARE(doc.encoding(), QStringLiteral("GBK"));

    // Read back, the text is what was set; a CR survives as a character reference.
    XmlDocument again;
    QVERIFY(again.parse(doc.toBytes()));
    QCOMPARE(again.root()->firstDescendant(QStringLiteral("fileUrl"))->text(), value);
    // A text containing CR LF is set on the reparsed document and checked through a third parse,
    // which must give back the same string.
    again.root()->firstDescendant(QStringLiteral("filems"))->setText(QStringLiteral("一\r\n二"));
    XmlDocument third;
    QVERIFY(third.parse(again.toBytes()));
    QCOMPARE(third.root()->firstDescendant(QStringLiteral("filems"))->text(), QStringLiteral("一\r\n二"));
}

void TestXmlTree::attributesKeepTheirOrder()
{
    XmlDocument doc;
    QVERIFY(doc.parse(core::toGbk(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<offer z='1' a=\"探矿权新立申请登记书\" b=\"3\"><x/></offer>\n"))));
    // attributes() holds name and value pairs in document order. Index 0 must be z, even though a
    // comes first alphabetically.
    const auto& attrs = doc.root()->attributes();
    QCOMPARE(attrs.size(), 3);
    QCOMPARE(attrs.at(0).first, QStringLiteral("z"));
    QCOMPARE(attrs.at(1).second, QStringLiteral("探矿权新立申请登记书"));
    // A text set inside keeps the root's tag as written; <x/> becomes <x>...</x>.
    doc.root()->firstDescendant(QStringLiteral("x"))->setText(QStringLiteral("值"));
    QCOMPARE(core::fromGbk(doc.toBytes()),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>\n<offer z='1' a=\"探矿权新立申请登记书\" b=\"3\">"
                            "<x>值</x></offer>\n"));
    // Attributes set on an element are written in the order they were set.
    doc.root()->firstDescendant(QStringLiteral("x"))->setAttribute(QStringLiteral("title"), QStringLiteral("\"标\""));
    doc.root()->firstDescendant(QStringLiteral("x"))->setAttribute(QStringLiteral("a"), QStringLiteral("1"));
    QVERIFY(core::fromGbk(doc.toBytes()).contains(QStringLiteral("<x title=\"&quot;标&quot;\" a=\"1\">值</x>")));
}

void TestXmlTree::appendAndRemoveKeepTheLayout()
{
    XmlDocument doc;
    QVERIFY(doc.parse("<l>\r\n  <f>1</f>\r\n  <f>2</f>\r\n</l>"));
    // The expected output puts the new f on its own line, with the same CR LF and two spaces that
    // come before its siblings.
    auto* added = doc.root()->appendElement(QStringLiteral("f"));
    added->setText(QStringLiteral("3"));
    QCOMPARE(doc.toBytes(), QByteArray("<l>\r\n  <f>1</f>\r\n  <f>2</f>\r\n  <f>3</f>\r\n</l>"));
    // Matches come back in document order, so at(1) is the f that holds 2. The expected bytes show
    // that the whitespace before it is removed with it.
    doc.root()->removeChild(doc.root()->descendants(QStringLiteral("f")).at(1));
    QCOMPARE(doc.toBytes(), QByteArray("<l>\r\n  <f>1</f>\r\n  <f>3</f>\r\n</l>"));

    XmlDocument empty;
    QVERIFY(empty.parse("<l><fileList/></l>"));
    // An element written as <fileList/> with no children gets no added whitespace; it becomes an
    // opening and closing pair around the new child.
    empty.root()->firstDescendant(QStringLiteral("fileList"))->appendElement(QStringLiteral("file"))->setText(QStringLiteral("x"));
    QCOMPARE(empty.toBytes(), QByteArray("<l><fileList><file>x</file></fileList></l>"));
}

void TestXmlTree::textsOutsideTheEncodingSurvive_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("a name with a character beyond GBK") << QStringLiteral("D:\\资料\\𠀀氏公司营业执照.pdf");
    QTest::newRow("an emoji") << QStringLiteral("/home/用户/扫描😀.jpg");
    // This row checks that a value made only of characters GBK can hold also reads back whole.
    QTest::newRow("GBK only") << QStringLiteral("D:\\资料\\营业执照.pdf");
}

void TestXmlTree::textsOutsideTheEncodingSurvive()
{
    // A GBK manifest cannot hold every character of a file name as a byte: such a character is
    // written as a character reference, so the link reads back whole and the rest stays GBK.
    QFETCH(QString, value);
    XmlDocument doc;
    QVERIFY(doc.parse(readFile(templateFolder() + QStringLiteral("/VLMRNXL.xml"))));
    doc.root()->firstDescendant(QStringLiteral("fileUrl"))->setText(value);
    // The same value is also set as an attribute, so escaping is checked in attribute values as
    // well as in text.
    doc.root()->firstDescendant(QStringLiteral("fileList"))->setAttribute(QStringLiteral("note"), value);
    const QByteArray bytes = doc.toBytes();
    XmlDocument again;
    QVERIFY(again.parse(bytes));
    QCOMPARE(again.root()->firstDescendant(QStringLiteral("fileUrl"))->text(), value);
    QCOMPARE(again.root()->firstDescendant(QStringLiteral("fileList"))->attribute(QStringLiteral("note")), value);
    // The declaration must stay GBK, so characters GBK cannot hold do not change the file's
    // encoding.
    QVERIFY(core::fromGbk(bytes).startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>")));
}

void TestXmlTree::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Every row here must fail to parse with a message and leave no root. A document type is
    // refused whether it declares an entity or points to an outside file.
    QTest::newRow("document type with an entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE offer [<!ENTITY e \"x\">]><offer>&e;</offer>");
    QTest::newRow("external document type")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE offer SYSTEM \"file:///etc/passwd\"><offer/>");
    QTest::newRow("undeclared entity") << QByteArray("<offer>&e;</offer>");
    QTest::newRow("not well formed") << QByteArray("<offer><a></offer>");
    QTest::newRow("two roots") << QByteArray("<offer/><offer/>");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"no-such\"?><offer/>");
    // A byte that cannot be decoded under the declared encoding makes the parse fail.
    QTest::newRow("bytes that are not GBK") << QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?><offer>\x81</offer>");
}

void TestXmlTree::refused()
{
    QFETCH(QByteArray, bytes);
    XmlDocument doc;
    QString error;
    QVERIFY(!doc.parse(bytes, &error));
    QVERIFY(!error.isEmpty());
    // root() is null after a failed parse, so callers check parse()'s result before they use the
    // root.
    QVERIFY(!doc.root());
}

void TestXmlTree::xmllintReadsWhatWasWritten()
{
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("m.xml"));
    XmlDocument doc;
    // load() reads from a path and save() writes to one, unlike parse() and toBytes(), which work
    // on bytes in memory.
    QVERIFY(doc.load(templateFolder() + QStringLiteral("/VLMRNXL.xml")));
    attachments::XmlNode* material = nullptr;
    // The loop does not stop at the first match, so if several attachments have fjid XL05, the
    // last one is used.
    for (auto* m : doc.root()->descendants(QStringLiteral("attachment")))
        if (m->attribute(QStringLiteral("fjid")) == QLatin1String("XL05"))
            material = m;
    QVERIFY(material);
    // at(1) needs at least two file entries. The XPath below selects the file whose fileXh is 2,
    // so it expects this entry to carry that number.
    auto* second = material->descendants(QStringLiteral("file")).at(1);
    second->firstDescendant(QStringLiteral("fileUrl"))->setText(QStringLiteral("/资料/评审 & 意见.pdf"));
    material->firstDescendant(QStringLiteral("dzjs"))->setText(QStringLiteral("1"));
    QVERIFY(doc.save(path));

    const QByteArray out = runTool(QStringLiteral("xmllint"),
                                   {QStringLiteral("--xpath"),
                                    QStringLiteral("string(//offer//attachments//attachment[@fjid='XL05']//fileList//file[.//fileXh='2']//fileUrl)"),
                                    path});
    // A null output means xmllint is not installed, and the test is skipped instead of failed.
    if (out.isNull())
        QSKIP("xmllint is not installed");
    // xmllint decodes the saved file by its declared encoding and turns &amp; back into &, so the
    // string must match what was set.
    QCOMPARE(QString::fromUtf8(out).trimmed(), QStringLiteral("/资料/评审 & 意见.pdf"));
    const QByteArray count = runTool(
        QStringLiteral("xmllint"),
        {QStringLiteral("--xpath"), QStringLiteral("string(//offer//attachments//attachment[@fjid='XL05']//dzjs)"), path});
    QCOMPARE(QString::fromUtf8(count).trimmed(), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestXmlTree)
#include "tst_xmltree.moc"
