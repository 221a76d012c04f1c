// Telling the kind of an opened submission file, with the user's confirmation.
#include "SubmissionTestSupport.h"

#include "core/Codec.h"
#include "submission/KindDetection.h"

#include <QtTest>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// `GetTextFileKind` and `GetXmlFileKind` return a kind from 1 to 7 only after the user answers
// Yes. A refusal or a No gives 0. The scripted prompter records every question asked.
class TestKindDetection : public QObject {
    Q_OBJECT

    testing::TempProgramFolder folder;
    // This counter gives each written file a new name (f1.txt, f2.xml and so on), so data rows
    // never read a file written by an earlier row.
    int fileNo = 0;

    QString write(const QByteArray& bytes, const QString& suffix)
    {
        const QString path = folder.file(u"f%1.%2"_s.arg(++fileNo).arg(suffix));
        testing::writeFile(path, bytes);
        return path;
    }

private slots:
    // Content is written as Unicode text and turned into GBK bytes by `core::toGbk` when the file
    // is written.
    void textFile_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const QString h = u"[勘查项目申请]\r\n"_s;
        const QString refused = u"该文件非系统认定报盘文件..."_s;
        // The change marker gives kind 2 unless an `申请类型` line says 3 or 4. That line may come
        // after other fields and blank lines.
        QTest::newRow("new") << h + u"***勘查新立申请***\r\n\r\n项目名称=A\r\n"_s << 1 << u"此文件为勘查【新立】项目内容,确认吗?"_s;
        QTest::newRow("change without type line") << h + u"***勘查变更申请***\r\n"_s << 2 << u"此文件为勘查【变更】项目内容,确认吗?"_s;
        QTest::newRow("change type 2") << h + u"***勘查变更申请***\r\n申请类型=2\r\n"_s << 2 << u"此文件为勘查【变更】项目内容,确认吗?"_s;
        QTest::newRow("extension") << h + u"***勘查变更申请***\r\n\r\n申请类型=3\r\n"_s << 3 << u"此文件为勘查【延续】项目内容,确认吗?"_s;
        QTest::newRow("retention after other fields")
            << h + u"***勘查变更申请***\r\n\r\n项目名称=A\r\n申请人名称=B\r\n\r\n申请类型=4\r\n"_s << 4
            << u"此文件为勘查【保留】项目内容,确认吗?"_s;
        // `申请类型=3.6` is rounded to 4, so the type value is read as a number, not matched as text.
        QTest::newRow("type 3.6 rounds to 4") << h + u"***勘查变更申请***\r\n申请类型=3.6\r\n"_s << 4 << u"此文件为勘查【保留】项目内容,确认吗?"_s;
        // A blank between the key and `=` means the line is not taken as the type line.
        QTest::newRow("key with blank is not the type line")
            << h + u"***勘查变更申请***\r\n申请类型 =3\r\n"_s << 2 << u"此文件为勘查【变更】项目内容,确认吗?"_s;
        // The first type line decides. Its value of 5 leaves the kind at 2, and the later value of
        // 3 is not read.
        QTest::newRow("first type line decides")
            << h + u"***勘查变更申请***\r\n申请类型=5\r\n申请类型=3\r\n"_s << 2 << u"此文件为勘查【变更】项目内容,确认吗?"_s;
        QTest::newRow("geological survey") << h + u"***勘查地质调查***\r\n"_s << 5 << u"此文件为勘查【地质调查】项目内容,确认吗?"_s;
        QTest::newRow("transfer") << h + u"***勘查转让申请***\r\n"_s << 6 << u"此文件为勘查【转让】项目内容,确认吗?"_s;
        QTest::newRow("cancellation") << h + u"***勘查注销申请***\r\n"_s << 7 << u"此文件为勘查【注销】项目内容,确认吗?"_s;
        // With two markers on one line, these rows fix the winners: transfer over new, survey over
        // cancellation, and cancellation over change.
        QTest::newRow("two markers: transfer wins")
            << h + u"***勘查新立申请******勘查转让申请***\r\n"_s << 6 << u"此文件为勘查【转让】项目内容,确认吗?"_s;
        QTest::newRow("two markers: survey over cancellation")
            << h + u"***勘查注销申请******勘查地质调查***\r\n"_s << 5 << u"此文件为勘查【地质调查】项目内容,确认吗?"_s;
        QTest::newRow("two markers: cancellation over change")
            << h + u"***勘查变更申请*** ***勘查注销申请***\r\n"_s << 7 << u"此文件为勘查【注销】项目内容,确认吗?"_s;
        // Markers and the header are found anywhere within their lines, so surrounding text and
        // blanks do not matter.
        QTest::newRow("marker inside other text") << h + u"x***勘查新立申请***y\r\n"_s << 1 << u"此文件为勘查【新立】项目内容,确认吗?"_s;
        QTest::newRow("header inside other text")
            << u"  [勘查项目申请]  \r\n***勘查新立申请***"_s << 1 << u"此文件为勘查【新立】项目内容,确认吗?"_s;
        QTest::newRow("lone CR line ends") << u"[勘查项目申请]\r***勘查注销申请***\r"_s << 7 << u"此文件为勘查【注销】项目内容,确认吗?"_s;
        QTest::newRow("LF alone does not end line 1")
            << u"[勘查项目申请]\n***勘查新立申请***\r\n"_s << 0 << refused;
        // A right header with no known marker draws the system-file message. An empty file or a
        // wrong header draws the other message.
        QTest::newRow("only line 1") << u"[勘查项目申请]\r\n"_s << 0 << refused;
        QTest::newRow("unknown marker") << h + u"***勘查申请***\r\n"_s << 0 << refused;
        QTest::newRow("empty file") << QString() << 0 << u"该文件非勘查报盘文件..."_s;
        QTest::newRow("wrong header") << u"[项目申请]\r\n***勘查新立申请***\r\n"_s << 0 << u"该文件非勘查报盘文件..."_s;
    }
    // One Yes is queued, and exactly one box is expected in every row. An accepted kind asks with
    // the caption 选择, a question icon and Yes/No buttons. A refusal shows 错误 with a critical icon.
    void textFile()
    {
        QFETCH(QString, content);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const QString path = write(core::toGbk(content), u"txt"_s);
        testing::ScriptedPrompter prompter;
        prompter.answers.enqueue(core::MsgAnswer::Yes);
        QCOMPARE(GetTextFileKind(path, prompter), kind);
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked[0].text, message);
        if (kind) {
            QCOMPARE(prompter.asked[0].caption, u"选择"_s);
            QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Question);
            QCOMPARE(prompter.asked[0].buttons, core::MsgButtons::YesNo);
        } else {
            QCOMPARE(prompter.asked[0].caption, u"错误"_s);
            QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Critical);
        }
    }

    // The same valid file answered with No returns 0 after exactly one question.
    void answerNoGivesZero()
    {
        const QString path = write(core::toGbk(u"[勘查项目申请]\r\n***勘查新立申请***\r\n"_s), u"txt"_s);
        testing::ScriptedPrompter prompter;
        prompter.answers.enqueue(core::MsgAnswer::No);
        QCOMPARE(GetTextFileKind(path, prompter), 0);
        QCOMPARE(prompter.asked.size(), 1);
    }

    // A missing file, a missing XML file, or a folder passed as a file all give 0 without showing
    // any message.
    void missingFileIsRefusedSilently()
    {
        testing::ScriptedPrompter prompter;
        AppState state;
        QCOMPARE(GetTextFileKind(folder.file(u"none.txt"_s), prompter), 0);
        QCOMPARE(GetXmlFileKind(state, folder.file(u"none.xml"_s), prompter), 0);
        QCOMPARE(GetTextFileKind(folder.path(), prompter), 0);  // a folder
        QVERIFY(prompter.asked.isEmpty());
    }

    // The root user reads files regardless of their permission bits, so the test cannot fail a
    // read as root and is skipped. The file is left writable but not readable by its owner.
    void unreadableFileSaysSo()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        const QString path = write("[勘查项目申请]", u"txt"_s);
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        testing::ScriptedPrompter prompter;
        QCOMPARE(GetTextFileKind(path, prompter), 0);
        QVERIFY(prompter.lastText().startsWith(u"无法读取文件【"_s));
    }

    // XML content is held as raw bytes, so rows can carry bytes that are not valid GBK or a
    // document without an encoding declaration.
    void xmlFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        auto doc = [](const QString& body) {
            return core::toGbk(u"<?xml version=\"1.0\" encoding=\"GBK\"?><R>"_s + body + u"</R>"_s);
        };
        const QString refused = u"该文件非系统认定报盘文件..."_s;
        QTest::newRow("new") << doc(u"<APP_TYPE>探矿权新立</APP_TYPE>"_s) << 1 << u"此文件为勘查【新立】项目内容,确认吗?"_s;
        QTest::newRow("extension") << doc(u"<APP_TYPE>探矿权延续</APP_TYPE>"_s) << 3 << u"此文件为勘查【延续】项目内容,确认吗?"_s;
        QTest::newRow("retention, nested")
            << doc(u"<H><APP_TYPE>探矿权保留</APP_TYPE></H>"_s) << 4 << u"此文件为勘查【保留】项目内容,确认吗?"_s;
        QTest::newRow("survey") << doc(u"<APP_TYPE>地质调查</APP_TYPE>"_s) << 5 << u"此文件为勘查【地质调查】项目内容,确认吗?"_s;
        QTest::newRow("transfer") << doc(u"<APP_TYPE>探矿权转让</APP_TYPE>"_s) << 6 << u"此文件为勘查【转让】项目内容,确认吗?"_s;
        QTest::newRow("cancellation") << doc(u"<APP_TYPE>探矿权注销</APP_TYPE>"_s) << 7 << u"此文件为勘查【注销】项目内容,确认吗?"_s;
        QTest::newRow("change") << doc(u"<APP_TYPE>探矿权变更</APP_TYPE>"_s) << 2 << u"此文件为勘查【变更】项目内容,确认吗?"_s;
        // For XML the last `APP_TYPE` decides. For text files the first type line decides.
        QTest::newRow("last APP_TYPE decides")
            << doc(u"<APP_TYPE>探矿权新立</APP_TYPE><APP_TYPE>探矿权注销</APP_TYPE>"_s) << 7
            << u"此文件为勘查【注销】项目内容,确认吗?"_s;
        // The type text is compared exactly. A leading blank makes it unknown and the file is
        // refused.
        QTest::newRow("blank around the type") << doc(u"<APP_TYPE> 探矿权新立</APP_TYPE>"_s) << 0 << refused;
        QTest::newRow("no APP_TYPE") << doc(u"<APP_NAME>x</APP_NAME>"_s) << 0 << refused;
        QTest::newRow("not XML") << core::toGbk(u"[勘查项目申请]\r\n***勘查新立申请***\r\n"_s) << 0 << refused;
        QTest::newRow("bytes not GBK")
            << QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?><R><APP_TYPE>\xff\xff</APP_TYPE></R>") << 0 << refused;
        // A document that declares an entity is refused with its own message, and no kind is
        // returned.
        QTest::newRow("external entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY t SYSTEM \"file:///etc/hostname\">]>"
                          "<R><APP_TYPE>&t;</APP_TYPE></R>")
            << 0 << u"该文件含有实体声明或外部文档类型定义,为安全起见不予读入..."_s;
    }
    // On success the parsed document stays in `state.XmlDoc` so the form loader can read it after
    // the kind is known.
    void xmlFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const QString path = write(content, u"xml"_s);
        AppState state;
        testing::ScriptedPrompter prompter;
        prompter.answers.enqueue(core::MsgAnswer::Yes);
        QCOMPARE(GetXmlFileKind(state, path, prompter), kind);
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked[0].text, message);
        QCOMPARE(prompter.asked[0].caption, kind ? u"选择"_s : u"错误"_s);
        // The document stays loaded for the form's loader; a refused one leaves it empty or as read.
        if (kind)
            QVERIFY(!state.XmlDoc.documentElement().isNull());
    }

    // Answering No returns 0 but still leaves the parsed document, with its root `R`, in the
    // state.
    void xmlAnswerNoKeepsTheDocument()
    {
        const QString path = write(core::toGbk(u"<?xml version=\"1.0\" encoding=\"GBK\"?><R><APP_TYPE>探矿权新立</APP_TYPE></R>"_s), u"xml"_s);
        AppState state;
        testing::ScriptedPrompter prompter;
        prompter.answers.enqueue(core::MsgAnswer::No);
        QCOMPARE(GetXmlFileKind(state, path, prompter), 0);
        QCOMPARE(state.XmlDoc.documentElement().tagName(), u"R"_s);
    }
};

QTEST_GUILESS_MAIN(TestKindDetection)
#include "tst_kinddetection.moc"
