// Characters the GBK text file cannot hold: the text save stops before writing and names the field
// and the characters; the exchange XML save keeps them.
#include "SubmissionTestSupport.h"

#include "submission/SaveSubmissionFile.h"
#include "submission/UnwritableText.h"

#include <QStandardPaths>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using testing::readFile;

// Tests the search for the first field whose value GBK cannot hold, and that the text save refuses
// such a value while the exchange save accepts it.
class TestUnwritableText : public QObject {
    Q_OBJECT

private slots:
    void firstUnwritableField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("characters");
        // The header lines shared by every row; they hold no field and are never named.
        const QString head = u"[勘查项目申请]\r\n***勘查新立申请***\r\n\r\n"_s;
        QTest::newRow("every character fits") << head + u"项目名称=甲地铜矿普查\r\n勘查面积=12.5\r\n"_s << QString()
                                              << QString();
        // A character outside the basic plane is enough to report its field.
        QTest::newRow("outside the basic plane") << head + u"项目名称=甲𠮷矿\r\n"_s << u"项目名称"_s << u"𠮷"_s;
        // Only the first failing field is reported, with each character listed once in the order
        // it appears, so 𠮷a😀𠮷 gives 𠮷😀; the later field is not named.
        QTest::newRow("each character once, in order")
            << head + u"申请人名称=乙\r\n项目名称=𠮷a😀𠮷\r\n勘查单位=☃\r\n"_s << u"项目名称"_s << u"𠮷😀"_s;
        // A *** continuation line counts toward the field it continues.
        QTest::newRow("on a continuation line") << head + u"工作任务目的=查明\r\n***估算😀\r\n勘查阶段=2\r\n"_s
                                                << u"工作任务目的"_s << u"😀"_s;
        // The label is the text before the first equals sign, and the rest stays in the value.
        QTest::newRow("a second equals sign stays in the value")
            << head + u"备注=宽度=😀\r\n"_s << u"备注"_s << u"😀"_s;
        // The lines of the area block belong to 区域范围; the fullwidth digits pass, and only the
        // emoji is named.
        QTest::newRow("in the area block") << head + u"区域范围=\r\n序号,经度坐标,纬度坐标(坐标点数:1)\r\n1,116.3000,４０😀\r\n"_s
                                           << u"区域范围"_s << u"😀"_s;
    }
    void firstUnwritableField()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QString, characters);
        const UnwritableField field = FindUnwritableField(text);
        // found() matches whether any characters are reported; with none, the label is empty too.
        QCOMPARE(field.found(), !characters.isEmpty());
        QCOMPARE(field.label, label);
        QCOMPARE(field.characters, characters);
    }

    void textSaveStopsXmlSaveKeeps()
    {
        testing::TempProgramFolder folder;
        QVERIFY(fixtures::seedTemplates(folder));
        AppState state;
        fixtures::initState(state, folder.path(), KindNew);
        FormModel model(fixtures::newTabDesign());
        fixtures::fillExample(model);
        // The project name gets a character from outside the basic plane, which the text save must
        // refuse.
        model.setText(u"KnData"_s, 0, u"甲地𠮷矿普查"_s);

        // The text save: nothing written, the earlier file kept, the field and the character named.
        const QString text = folder.file(u"申请.txt"_s);
        QVERIFY(testing::writeFile(text, "previous"));
        testing::ScriptedPrompter prompter;
        // The refusal comes before any writing, so the previous file keeps its bytes.
        QVERIFY(!SaveSubmission(state, KindNew, model, text, SubmissionFormat::Text, prompter));
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked[0].text,
                 u"【项目名称】中的字符“𠮷”无法写入报盘文本文件,请修改后再保存,或保存为交换标准文件(XML)..."_s);
        QCOMPARE(prompter.asked[0].caption, u"错误"_s);
        QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Exclamation);
        QCOMPARE(readFile(text), QByteArray("previous"));

        // The exchange file holds the character as a reference, and reads back with it.
        const QString xml = folder.file(u"申请.xml"_s);
        prompter.asked.clear();
        QVERIFY(SaveSubmission(state, KindNew, model, xml, SubmissionFormat::Exchange, prompter));
        QVERIFY(prompter.asked.isEmpty());
        // The exchange file stores the character as a numeric character reference.
        QVERIFY(readFile(xml).contains("&#"));
        // Without xmllint, the read-back is skipped; the save checks above still count.
        if (QStandardPaths::findExecutable(u"xmllint"_s).isEmpty())
            QSKIP("xmllint is not installed");
        int rc = -1;
        // xmllint resolves the reference when reading APP_NAME, so the original text must come
        // back.
        const QByteArray name = testing::runTool(u"xmllint"_s, {u"--xpath"_s, u"string(//APP_NAME)"_s, xml}, &rc);
        QCOMPARE(rc, 0);
        QCOMPARE(QString::fromUtf8(name).trimmed(), u"甲地𠮷矿普查"_s);
    }
};

QTEST_GUILESS_MAIN(TestUnwritableText)
#include "tst_unwritabletext.moc"
