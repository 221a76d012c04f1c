// The assembled program, driven through its main window as a user drives it: a new-grant
// application filled in, its area typed and counted, checked, saved as text and as exchange XML,
// closed and opened again; the save question of a closing form and of the closing program; a
// damaged file opened over an edited form; the edit menu's paste into the form's grid.
#include "EndToEndProgram.h"
#include "TestFiles.h"

#include "area/AreaGrid.h"
#include "core/Codec.h"
#include "area/views/AreaGridView.h"
#include "forms/FormModel.h"
#include "forms/views/FormView.h"
#include "forms/views/FormWindow.h"
#include "shell/ToolbarModel.h"
#include <QTabBar>
#include "shell/views/ErrorListWindow.h"
#include "shell/views/TabMain.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "shell/Dictionary.h"
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using core::MsgAnswer;
using Points = QVector<std::array<QString, 2>>;

Q_DECLARE_METATYPE(QList<core::MsgAnswer>)

namespace {

// 116°30'00" to 116°35'30" by 40°04'45" to 40°10'00": 25 basic blocks, a strip of ten quarter
// blocks along the east side and a row of 22 small blocks along the south side.
const Points area = {{u"116.3000"_s, u"40.1000"_s},
                     {u"116.3530"_s, u"40.1000"_s},
                     {u"116.3530"_s, u"40.0445"_s},
                     {u"116.3000"_s, u"40.0445"_s},
                     {u"0"_s, u"0"_s}};

const QString saveQuestion = u"[探矿权新立申请]已经发生改变,保存吗?"_s;

// The first sub-window of the main window's area (the new-grant form).
QMdiSubWindow* formSubWindow(e2e::Program& p)
{
    const auto list = p.main().mdiArea()->subWindowList();
    return list.isEmpty() ? nullptr : list.first();
}

// Starts the program and opens a new-grant form holding a complete application; with `withArea`
// its grid holds the area above.
bool openCompleteApplication(e2e::Program& p, bool withArea)
{
    if (!p.started())
        return false;
    p.main().Toolbar_ButtonClick(u"NEW"_s);
    if (!p.newForm())
        return false;
    e2e::fillCompleteApplication(*p.newForm());
    if (withArea) {
        p.model().grid()->setDataRows(area);
        // The area's block counts, as 区块计算 gives them.
        p.model().setText(u"Kn1TxT"_s, 24, u"25"_s);
        p.model().setText(u"Kn1TxT"_s, 25, u"10"_s);
        p.model().setText(u"Kn1TxT"_s, 26, u"22"_s);
    }
    return true;
}

bool everyLineEndsInCrLf(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if ((bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            return false;
    return bytes.endsWith("\r\n");
}

QString askedTexts(const testing::ScriptedPrompter& prompter)
{
    QStringList texts;
    for (const auto& a : prompter.asked)
        texts << a.caption + u": "_s + a.text;
    return texts.join(u" | "_s);
}

}  // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void fillCountCheckSaveAndOpenAgain_data();
    void fillCountCheckSaveAndOpenAgain();
    void testCommand_data();
    void testCommand();
    void testCommandWithAnUnwritableErrorList();
    void textSaveRefusesCharactersGbkLacks();
    void closingAFormWithChanges_data();
    void closingAFormWithChanges();
    void closingTheProgram();
    void damagedFileLeavesTheEditedForm_data();
    void damagedFileLeavesTheEditedForm();
    void textCutInTheAreaBlockLoadsWithAWarning();
    void editMenuPastesIntoTheActiveForm_data();
    void editMenuPastesIntoTheActiveForm();
    void fileOfAnotherKindLeavesTheOpenForm();
    void changeFamilyButtonsOpenTheirForms_data();
    void changeFamilyButtonsOpenTheirForms();
    void changeFamilyRoundTrip_data();
    void changeFamilyRoundTrip();
};

void TestEndToEnd::fillCountCheckSaveAndOpenAgain_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typedName");  // what the user types into the save dialog
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<QStringList>("notCarried");  // fields the file format has no place for
    QTest::newRow("text") << u"SAVETXT"_s << u"甲地铜矿"_s << u"甲地铜矿.txt"_s << QStringList();
    // The exchange standard has no element for the region code and the block counts.
    QTest::newRow("exchange XML") << u"SAVEXML"_s << u"甲地铜矿"_s << u"甲地铜矿.xml"_s
                                  << QStringList{u"Kn1TxT(24)"_s, u"Kn1TxT(25)"_s, u"Kn1TxT(26)"_s, u"Kn1TxT(27)"_s};
    QTest::newRow("text, extension typed") << u"SAVETXT"_s << u"申请.TXT"_s << u"申请.TXT"_s << QStringList();
    QTest::newRow("text, other extension typed") << u"SAVETXT"_s << u"申请.doc"_s << u"申请.doc.txt"_s << QStringList();
    // A name ending in ".xml" typed into the text save's dialog gives the exchange file.
    QTest::newRow("text, exchange name typed")
        << u"SAVETXT"_s << u"甲地铜矿.Xml"_s << u"甲地铜矿.Xml"_s
        << QStringList{u"Kn1TxT(24)"_s, u"Kn1TxT(25)"_s, u"Kn1TxT(26)"_s, u"Kn1TxT(27)"_s};
}

void TestEndToEnd::fillCountCheckSaveAndOpenAgain()
{
    QFETCH(QString, command);
    QFETCH(QString, typedName);
    QFETCH(QString, savedName);
    QFETCH(QStringList, notCarried);
    e2e::Program p;
    QVERIFY(p.started());

    p.main().Toolbar_ButtonClick(u"NEW"_s);
    FormWindow* form = p.newForm();
    QVERIFY(form);
    QCOMPARE(p.state.CurrentKind, KindNew);
    QVERIFY(!p.state.DocChanged[KindNew]);

    e2e::fillCompleteApplication(*p.newForm());
    QVERIFY(p.gridView());
    e2e::typeArea(*p.gridView(), area);
    QCOMPARE(p.model().grid()->dataRows(), area);
    QVERIFY(p.state.DocChanged[KindNew]);
    QVERIFY(!p.main().toolbar().isOff(u"SAVE"_s));

    // 区块计算: the counts land on the first page.
    QVERIFY(p.prompter.asked.isEmpty());
    QVERIFY(e2e::clickFormButton(*form, u"CalcM"_s));
    QCOMPARE(p.prompter.lastText(), u"完成区块计算。计算结果见申请表第一页..."_s);
    QCOMPARE(p.model().text(u"Kn1TxT"_s, 24), u"25"_s);
    QCOMPARE(p.model().text(u"Kn1TxT"_s, 25), u"10"_s);
    QCOMPARE(p.model().text(u"Kn1TxT"_s, 26), u"22"_s);
    // The sketch page's extreme boxes follow the grid.
    QCOMPARE(p.model().text(u"Kn2TxT"_s, 2), u"116°30′00″"_s);

    p.main().Toolbar_ButtonClick(u"TEST"_s);
    QCOMPARE(p.prompter.lastText(), u"检查通过..."_s);

    // The save: the dialog's name gets the command's extension; the form is bound and unchanged.
    const int askedBefore = int(p.prompter.asked.size());
    p.prompter.fileAnswers.enqueue(p.file(typedName));
    p.main().ButtonMenuClick(command);
    const QString path = p.file(savedName);
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(askedTexts(p.prompter)));
    QCOMPARE(p.prompter.asked.size(), askedBefore + 1);
    QVERIFY(p.prompter.lastText().startsWith(u"保存成功"_s));
    QCOMPARE(p.state.DocPath[KindNew], path);
    QCOMPARE(p.main().statusPanel(2)->text(), path);
    QVERIFY(!p.state.DocChanged[KindNew]);
    QVERIFY(p.main().toolbar().isOff(u"SAVE"_s));
    QCOMPARE(QDir(p.folder()).entryList({u"*.txt"_s, u"*.TXT"_s, u"*.xml"_s}, QDir::Files).size(), 1);

    const QByteArray bytes = testing::readFile(path);
    int rc = -1;
    if (!savedName.endsWith(u".xml"_s, Qt::CaseInsensitive)) {
        QVERIFY(everyLineEndsInCrLf(bytes));
        const QByteArray utf8 = testing::runTool(u"iconv"_s, {u"-f"_s, u"GBK"_s, u"-t"_s, u"UTF-8"_s, path}, &rc);
        if (utf8.isNull())
            QSKIP("iconv is not installed");
        QCOMPARE(rc, 0);
        const QString text = QString::fromUtf8(utf8);
        QVERIFY(text.startsWith(u"[勘查项目申请]\r\n***勘查新立申请***\r\n"_s));
        QVERIFY(text.contains(u"\r\n项目名称=甲地铜矿普查\r\n"_s));
        QVERIFY(text.contains(u"\r\n所在行政区=110101\r\n"_s));
        QVERIFY(text.contains(u"\r\n4,116.3000,40.0445\r\n5,0,0\r\n"_s));
    } else {
        const QByteArray out = testing::runTool(u"xmllint"_s, {u"--noout"_s, path}, &rc);
        if (out.isNull())
            QSKIP("xmllint is not installed");
        QCOMPARE(rc, 0);
        const QByteArray name = testing::runTool(
            u"xmllint"_s, {u"--xpath"_s, u"string(//APP_TYPE)"_s, path}, &rc);
        QCOMPARE(rc, 0);
        QCOMPARE(QString::fromUtf8(name).trimmed(), u"探矿权新立"_s);
    }

    // Closed without a question, the form goes; OPEN brings every field and the grid back.
    QMap<QString, QString> saved = e2e::snapshot(p.model());
    for (const QString& field : notCarried) {
        QVERIFY(!saved.value(field).isEmpty());
        saved[field] = QString();
    }
    QVERIFY(formSubWindow(p));
    QVERIFY(formSubWindow(p)->close());
    e2e::Program::settle();
    QVERIFY(!p.newForm());
    QVERIFY(!p.state.FormLoaded[KindNew]);
    QCOMPARE(p.prompter.asked.size(), askedBefore + 1);

    p.prompter.fileAnswers.enqueue(path);
    p.prompter.answers.enqueue(MsgAnswer::Yes);  // the file's kind confirmed
    p.main().Toolbar_ButtonClick(u"OPEN"_s);
    QVERIFY(p.newForm());
    QCOMPARE(p.prompter.asked.size(), askedBefore + 2);
    QCOMPARE(p.prompter.asked.last().text, u"此文件为勘查【新立】项目内容,确认吗?"_s);
    const QStringList diffs = e2e::differences(saved, e2e::snapshot(p.model()));
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
    QCOMPARE(p.state.DocPath[KindNew], path);
    QCOMPARE(p.main().statusPanel(2)->text(), path);
    QVERIFY(!p.state.DocChanged[KindNew]);
    QVERIFY(p.main().toolbar().isOff(u"SAVE"_s));
    if (notCarried.isEmpty())
        return;

    // The exchange file brought back no region code and no block counts: with the region code
    // typed back, the check still asks for the block calculation; once counted, it passes.
    p.model().setText(u"Kn1TxT"_s, 27, u"110101"_s);
    p.main().Toolbar_ButtonClick(u"TEST"_s);
    auto* window = p.main().findChild<ErrorListWindow*>();
    QVERIFY(window && window->isVisible());
    QCOMPARE(p.state.LastErrorReport, u"【区域坐标】区块数不能为空(请进行区块计算)\r\n"_s);
    window->close();
    QVERIFY(e2e::clickFormButton(*p.newForm(), u"CalcM"_s));
    QCOMPARE(p.model().text(u"Kn1TxT"_s, 24), u"25"_s);
    p.main().Toolbar_ButtonClick(u"TEST"_s);
    QCOMPARE(p.prompter.lastText(), u"检查通过..."_s);
}

void TestEndToEnd::testCommand_data()
{
    QTest::addColumn<QString>("array");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");  // the quick check's message, or empty
    QTest::addColumn<QString>("listed");   // the error list's entry, or empty
    QTest::newRow("applicant missing") << u"KnData"_s << 1 << QString() << QString() << u"【申请人名称】不能为空"_s;
    QTest::newRow("postcode of five digits")
        << u"Kn1TxT"_s << 14 << u"10001"_s << QString() << u"【邮编】位数填写不正确（应该为6位）"_s;
    QTest::newRow("prefecture instead of county")
        << u"Kn1TxT"_s << 27 << u"110100"_s << QString()
        << u"【所在行政区】应该填写6位县级政区编码（如果跨行政区，请填写主管行政区）"_s;
    QTest::newRow("fill date not a date")
        << u"KnData"_s << 4 << u"明天"_s << u"填表时间应填写日期型数据..."_s << QString();
}

void TestEndToEnd::testCommand()
{
    QFETCH(QString, array);
    QFETCH(int, index);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, listed);
    e2e::Program p;
    QVERIFY(openCompleteApplication(p, true));
    p.model().setText(array, index, value);

    p.main().Toolbar_ButtonClick(u"TEST"_s);
    const QString listPath = p.file(u"错误信息.txt"_s);
    auto* window = p.main().findChild<ErrorListWindow*>();
    if (!message.isEmpty()) {
        QCOMPARE(p.prompter.asked.size(), 1);
        QCOMPARE(p.prompter.lastText(), message);
        QVERIFY(!window);
        return;
    }
    // The list is written as GBK and shown in the program's own window.
    QVERIFY(p.prompter.asked.isEmpty());
    QVERIFY(window && window->isVisible());
    int rc = -1;
    const QByteArray utf8 = testing::runTool(u"iconv"_s, {u"-f"_s, u"GBK"_s, u"-t"_s, u"UTF-8"_s, listPath}, &rc);
    if (utf8.isNull())
        QSKIP("iconv is not installed");
    QCOMPARE(rc, 0);
    QCOMPARE(QString::fromUtf8(utf8), listed + u"\r\n\r\n"_s);  // the list, then an empty line
    QVERIFY(window->text().contains(listed));
}

void TestEndToEnd::testCommandWithAnUnwritableErrorList()
{
    e2e::Program p;
    QVERIFY(openCompleteApplication(p, true));
    p.model().setText(u"KnData"_s, 1, QString());
    // The error list's name is taken by a folder, with an older list inside it: the list cannot be
    // written, and nothing old may stand in for it.
    const QString listPath = p.file(u"错误信息.txt"_s);
    QVERIFY(QDir().mkpath(listPath));
    QVERIFY(testing::writeFile(listPath + u"/旧.txt"_s, core::toGbk(u"【项目名称】不能为空\r\n"_s)));

    p.main().Toolbar_ButtonClick(u"TEST"_s);
    QCOMPARE(p.prompter.asked.size(), 1);
    QCOMPARE(p.prompter.lastText(), u"无法写入错误信息文件【"_s + listPath + u"】..."_s);
    auto* window = p.main().findChild<ErrorListWindow*>();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->text(), u"【申请人名称】不能为空\n"_s);
    QCOMPARE(window->windowTitle(), u"错误信息.txt"_s);
    QCOMPARE(p.state.LastErrorReport, u"【申请人名称】不能为空\r\n"_s);
}

void TestEndToEnd::textSaveRefusesCharactersGbkLacks()
{
    e2e::Program p;
    QVERIFY(openCompleteApplication(p, true));
    p.model().setText(u"KnData"_s, 0, u"甲地𠮷矿普查"_s);

    // Stopped before the save dialog, with the field and the character named.
    p.main().ButtonMenuClick(u"SAVETXT"_s);
    QCOMPARE(p.prompter.asked.size(), 1);
    QVERIFY2(p.prompter.lastText().startsWith(u"【项目名称】中的字符“𠮷”"_s), qPrintable(p.prompter.lastText()));
    QVERIFY(p.prompter.fileRequests.isEmpty());
    QVERIFY(p.state.DocChanged[KindNew]);
    QCOMPARE(p.state.DocPath[KindNew], QString());

    // The exchange file takes it.
    p.prompter.asked.clear();
    p.prompter.fileAnswers.enqueue(p.file(u"甲.xml"_s));
    p.main().ButtonMenuClick(u"SAVEXML"_s);
    QCOMPARE(p.prompter.lastText(), u"保存成功..."_s);
    QCOMPARE(p.state.DocPath[KindNew], p.file(u"甲.xml"_s));
}

void TestEndToEnd::closingAFormWithChanges_data()
{
    QTest::addColumn<MsgAnswer>("answer");
    QTest::addColumn<QString>("saveAs");  // empty: the save dialog is cancelled
    QTest::addColumn<bool>("closes");
    QTest::newRow("No") << MsgAnswer::No << QString() << true;
    QTest::newRow("Yes, save dialog cancelled") << MsgAnswer::Yes << QString() << false;
    QTest::newRow("Yes, saved") << MsgAnswer::Yes << u"关闭前.txt"_s << true;
}

void TestEndToEnd::closingAFormWithChanges()
{
    QFETCH(MsgAnswer, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closes);
    e2e::Program p;
    QVERIFY(openCompleteApplication(p, true));
    const QMap<QString, QString> before = e2e::snapshot(p.model());

    p.prompter.answers.enqueue(answer);
    if (!saveAs.isEmpty())
        p.prompter.fileAnswers.enqueue(p.file(saveAs));
    QCOMPARE(formSubWindow(p)->close(), closes);
    e2e::Program::settle();

    QVERIFY(!p.prompter.asked.isEmpty());
    const auto& question = p.prompter.asked.first();
    QCOMPARE(question.text, saveQuestion);
    QCOMPARE(question.caption, u"提示"_s);
    QCOMPARE(question.icon, core::MsgIcon::Question);
    QCOMPARE(question.buttons, core::MsgButtons::YesNo);
    QCOMPARE(p.prompter.fileRequests.size(), answer == MsgAnswer::Yes ? 1 : 0);  // the save dialog
    QCOMPARE(QFileInfo::exists(p.file(u"关闭前.txt"_s)), !saveAs.isEmpty());
    QCOMPARE(p.newForm() == nullptr, closes);
    QCOMPARE(p.state.FormLoaded[KindNew], !closes);
    if (!closes) {
        const QStringList diffs = e2e::differences(before, e2e::snapshot(p.model()));
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
        QVERIFY(p.state.DocChanged[KindNew]);
        QVERIFY(!p.main().toolbar().isOff(u"SAVE"_s));
        QCOMPARE(p.state.CurrentKind, KindNew);
    } else {
        QCOMPARE(p.state.CurrentKind, KindNone);
        QVERIFY(p.main().toolbar().isOff(u"SAVE"_s));
        QVERIFY(p.main().toolbar().isOff(u"TEST"_s));
    }
}

void TestEndToEnd::closingTheProgram()
{
    e2e::Program p;
    QVERIFY(p.started());
    const QString tempZip = p.file(u"tempZip"_s);
    QVERIFY(QFileInfo(tempZip).isDir());
    p.main().Toolbar_ButtonClick(u"NEW"_s);
    QVERIFY(p.newForm());
    e2e::fillCompleteApplication(*p.newForm());
    const QMap<QString, QString> before = e2e::snapshot(p.model());

    // Yes, and the save dialog is cancelled: the program stays with everything.
    p.prompter.answers.enqueue(MsgAnswer::Yes);
    QVERIFY(!p.main().close());
    e2e::Program::settle();
    QCOMPARE(p.prompter.asked.size(), 1);
    QCOMPARE(p.prompter.asked.first().text, saveQuestion);
    QCOMPARE(p.prompter.fileRequests.size(), 1);
    QVERIFY(p.main().isVisible());
    QVERIFY(p.newForm());
    QVERIFY(e2e::differences(before, e2e::snapshot(p.model())).isEmpty());
    QVERIFY(p.state.DocChanged[KindNew]);
    QVERIFY(QFileInfo(tempZip).isDir());
    QVERIFY(p.state.DictConnection && p.state.DictConnection->isOpen());

    // No: the form and the program close, the working folders go.
    p.prompter.asked.clear();
    p.prompter.answers.enqueue(MsgAnswer::No);
    QVERIFY(p.main().close());
    e2e::Program::settle();
    QCOMPARE(p.prompter.asked.size(), 1);
    QCOMPARE(p.prompter.asked.first().text, saveQuestion);
    QVERIFY(!p.newForm());
    QVERIFY(!QFileInfo::exists(tempZip));
    QVERIFY(!p.state.DictConnection);
}

void TestEndToEnd::damagedFileLeavesTheEditedForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<MsgAnswer>>("answers");  // kind confirmation, save question
    QTest::addColumn<QString>("message");

    const QByteArray text = testing::readFile(QStringLiteral(VELMORA_SOURCE_DIR "/tests/submission/data/newtab_example.txt"));
    const QByteArray xml = testing::readFile(QStringLiteral(VELMORA_SOURCE_DIR "/tests/submission/data/newtab_example.xml"));
    QVERIFY(!text.isEmpty() && !xml.isEmpty());
    QByteArray wrongMarker = text;
    wrongMarker.replace(QByteArray("\xd0\xc2\xc1\xa2", 4), QByteArray("\xc6\xe4\xcb\xfc", 4));  // 新立 -> 其他
    QTest::newRow("wrong kind marker") << u"a.txt"_s << wrongMarker << QList<MsgAnswer>{}
                                       << u"该文件非系统认定报盘文件..."_s;
    QTest::newRow("not a submission") << u"b.txt"_s << QByteArray("hello\r\n") << QList<MsgAnswer>{}
                                      << u"该文件非勘查报盘文件..."_s;
    QTest::newRow("empty text file") << u"d.txt"_s << QByteArray() << QList<MsgAnswer>{}
                                     << u"该文件非勘查报盘文件..."_s;
    QTest::newRow("XML cut in half") << u"e.xml"_s << xml.left(xml.size() / 2) << QList<MsgAnswer>{}
                                     << u"该文件非系统认定报盘文件..."_s;
}

void TestEndToEnd::damagedFileLeavesTheEditedForm()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QList<MsgAnswer>, answers);
    QFETCH(QString, message);
    e2e::Program p;
    QVERIFY(openCompleteApplication(p, true));
    const QMap<QString, QString> before = e2e::snapshot(p.model());
    const QString path = p.file(name);
    QVERIFY(testing::writeFile(path, content));

    for (MsgAnswer a : answers)
        p.prompter.answers.enqueue(a);
    p.prompter.fileAnswers.enqueue(path);
    p.main().Toolbar_ButtonClick(u"OPEN"_s);
    e2e::Program::settle();

    QVERIFY2(!p.prompter.asked.isEmpty(), "no message");
    QCOMPARE(p.prompter.asked.last().text, message);
    QCOMPARE(p.prompter.asked.last().caption, u"错误"_s);
    QVERIFY(p.prompter.answers.isEmpty());
    QVERIFY(p.newForm());
    const QStringList diffs = e2e::differences(before, e2e::snapshot(p.model()));
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
    // Still unsaved: closing the form must still ask.
    QVERIFY(p.state.DocChanged[KindNew]);
    QVERIFY(!p.main().toolbar().isOff(u"SAVE"_s));
    QCOMPARE(p.state.DocPath[KindNew], QString());
    QCOMPARE(p.state.PendingPath, QString());
}

// A text file that ends inside its coordinate block loads what it holds, every field and the rows
// present, and says once, after loading, that the area must be checked.
void TestEndToEnd::textCutInTheAreaBlockLoadsWithAWarning()
{
    e2e::Program p;
    QVERIFY(p.started());
    p.main().Toolbar_ButtonClick(u"NEW"_s);
    QVERIFY(p.newForm());
    const QByteArray text = testing::readFile(QStringLiteral(VELMORA_SOURCE_DIR "/tests/submission/data/newtab_example.txt"));
    const QString path = p.file(u"cut.txt"_s);
    QVERIFY(testing::writeFile(path, text.left(text.indexOf("3,116"))));

    p.prompter.answers.enqueue(MsgAnswer::Yes);  // the kind confirmation
    p.prompter.fileAnswers.enqueue(path);
    p.main().Toolbar_ButtonClick(u"OPEN"_s);
    e2e::Program::settle();

    QVERIFY(p.prompter.answers.isEmpty());
    QCOMPARE(p.prompter.asked.size(), 2);
    QCOMPARE(p.prompter.asked.last().text, u"文件中区域坐标只有2行,少于标明的坐标点数5,已读入现有的坐标,请检查区域坐标..."_s);
    QCOMPARE(p.prompter.asked.last().caption, u"警告"_s);
    QCOMPARE(p.model().text(u"KnData"_s, 0), u"甲地铜矿普查"_s);
    QCOMPARE(p.model().grid()->nValidRows(), 2);
    QCOMPARE(p.model().grid()->cell(2, 1), u"116.3500"_s);
    QCOMPARE(p.state.DocPath[KindNew], path);
}

void TestEndToEnd::editMenuPastesIntoTheActiveForm_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("numbered rows") << u"1,116.3000,40.1000\r\n2,116.3530,40.1000\r\n3,116.3530,40.0445\r\n"
                                      u"4,116.3000,40.0445\r\n5,0,0\r\n"_s;
    QTest::newRow("pairs") << u"116.3000,40.1000\r\n116.3530,40.1000\r\n116.3530,40.0445\r\n"
                              u"116.3000,40.0445\r\n0,0\r\n"_s;
}

void TestEndToEnd::editMenuPastesIntoTheActiveForm()
{
    QFETCH(QString, clipboard);
    e2e::Program p;
    QVERIFY(p.started());
    p.main().Toolbar_ButtonClick(u"NEW"_s);
    FormWindow* form = p.newForm();
    QVERIFY(form);
    form->view().selectPage(0);
    QGuiApplication::clipboard()->setText(clipboard);

    p.main().EditMenuClick(6);  // 粘贴(&P)
    QCOMPARE(p.model().grid()->dataRows(), area);
    QCOMPARE(p.state.GridEditCommand, 0);
    QCOMPARE(form->view().currentPage(), p.model().controlDesign(p.model().slot(u"Area_Flex"_s)).page);
    QVERIFY(p.state.DocChanged[KindNew]);
    QVERIFY(!p.main().toolbar().isOff(u"SAVE"_s));
    // The outline followed the paste.
    QCOMPARE(p.model().text(u"Kn2TxT"_s, 3), u"116°35′30″"_s);
}

void TestEndToEnd::fileOfAnotherKindLeavesTheOpenForm()
{
    e2e::Program p;
    QVERIFY(openCompleteApplication(p, false));
    const QMap<QString, QString> before = e2e::snapshot(p.model());
    const QString path = p.file(u"注销.txt"_s);
    QVERIFY(testing::writeFile(path, core::toGbk(u"[勘查项目申请]\r\n***勘查注销申请***\r\n项目名称=丁地金矿详查\r\n"_s)));

    p.prompter.fileAnswers.enqueue(path);
    p.prompter.answers.enqueue(MsgAnswer::Yes);  // the file's kind confirmed
    p.main().Toolbar_ButtonClick(u"OPEN"_s);
    // The file opens the cancellation form; the new-grant form comes back to the front (as after a
    // switch to another program and back) with its edits, and nothing is loaded into it.
    auto* cancel = dynamic_cast<FormWindow*>(p.main().form(KindCancel));
    QVERIFY(cancel);
    QCOMPARE(cancel->model()->text(u"KnData"_s, 0), u"丁地金矿详查"_s);
    QCOMPARE(p.state.DocPath[KindCancel], path);
    p.main().mdiArea()->setActiveSubWindow(nullptr);
    p.main().mdiArea()->setActiveSubWindow(formSubWindow(p));
    QCOMPARE(p.prompter.asked.size(), 1);
    QCOMPARE(p.prompter.asked.first().text, u"此文件为勘查【注销】项目内容,确认吗?"_s);
    QVERIFY(p.newForm());
    QVERIFY(e2e::differences(before, e2e::snapshot(p.model())).isEmpty());
    QVERIFY(p.state.DocChanged[KindNew]);
    QCOMPARE(p.state.DocPath[KindNew], QString());
    QCOMPARE(p.state.PendingPath, QString());
    QCOMPARE(p.state.CurrentKind, KindNew);
}

void TestEndToEnd::changeFamilyButtonsOpenTheirForms_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("changeTab");
    QTest::newRow("change") << int(KindChange) << u"CHANGE"_s << u"探矿权变更申请"_s << u"变更夹页"_s;
    QTest::newRow("extension") << int(KindExtension) << u"CHANGE1"_s << u"探矿权延续申请"_s << u"延续夹页"_s;
    QTest::newRow("retention") << int(KindRetention) << u"CHANGE2"_s << u"探矿权保留申请"_s << u"保留夹页"_s;
}

// The kind buttons of the change family open their own forms: caption, the change page as the
// third tab, the kind's status text and pressed button, an empty and unchanged form.
void TestEndToEnd::changeFamilyButtonsOpenTheirForms()
{
    QFETCH(int, kind);
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, changeTab);
    e2e::Program p;
    QVERIFY(p.started());
    p.main().Toolbar_ButtonClick(button);
    FormWindow* form = p.form(kind);
    QVERIFY2(form, qPrintable(askedTexts(p.prompter)));
    QVERIFY(p.prompter.asked.isEmpty());
    QCOMPARE(p.state.CurrentKind, kind);
    QVERIFY(p.state.FormLoaded[kind]);
    QVERIFY(!p.state.DocChanged[kind]);
    QCOMPARE(formSubWindow(p)->windowTitle(), caption);
    QStringList tabs;
    for (int i = 0; i < form->view().tabStrip()->count(); ++i)
        tabs << form->view().tabStrip()->tabText(i);
    QCOMPARE(tabs, (QStringList{u"封 页"_s, u"说 明"_s, changeTab, u"第一页"_s, u"第二页"_s, u"坐 标"_s, u"核查表"_s}));
    QCOMPARE(form->view().currentPage(), 0);
    QCOMPARE(p.main().statusPanel(1)->text(), u"编辑"_s + caption + u"登记书..."_s);
    QVERIFY(p.main().toolbar().isPressed(button));
    QVERIFY(p.main().toolbar().isOff(u"SAVE"_s));
    // The third tab shows the change page.
    form->view().tabStrip()->setCurrentIndex(2);
    QCOMPARE(form->view().currentPage(), 5);
}

void TestEndToEnd::changeFamilyRoundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("command");
    const char* names[] = {"change", "extension", "retention"};
    for (int kind = KindChange; kind <= KindRetention; ++kind) {
        QTest::addRow("%s, text", names[kind - 2]) << kind << u"SAVETXT"_s;
        QTest::addRow("%s, exchange XML", names[kind - 2]) << kind << u"SAVEXML"_s;
    }
}

// A complete application of the change family, with its area and the 1954 system, saved, the form
// cleared by WIN, and the file opened again: every field the format carries comes back. The
// exchange file has no place for the region code and the block counts.
void TestEndToEnd::changeFamilyRoundTrip()
{
    QFETCH(int, kind);
    QFETCH(QString, command);
    e2e::Program p;
    QVERIFY(p.started());
    p.main().Toolbar_ButtonClick(kindButtonKey(kind));
    FormWindow* form = p.form(kind);
    QVERIFY(form);
    FormModel& m = *form->model();
    e2e::fillCompleteApplication(*form);
    // Every other enabled box too (the date boxes are filled already).
    for (int slot = 0; slot < m.controlCount(); ++slot) {
        const ControlDesign& d = m.controlDesign(slot);
        if (d.kind == ControlKind::TextBox && m.enabled(slot) && d.array != u"KsData"_s && m.text(slot).isEmpty())
            m.setText(slot, u"7"_s);
    }
    m.grid()->setDataRows(area);
    m.setChecked(m.slot(u"Coor_Type"_s, 1), true);
    const bool exchange = command == u"SAVEXML"_s;
    QMap<QString, QString> saved = e2e::snapshot(m);
    QCOMPARE(saved.value(u"KN3Com(0)"_s).startsWith(u"0:"_s), kind == KindChange);
    if (kind != KindChange)
        QCOMPARE(saved.value(u"KN3TxT(9)"_s), kind == KindExtension ? u"矿权延续"_s : u"矿权保留"_s);

    const QString path = p.file(exchange ? u"申请.xml"_s : u"申请.txt"_s);
    p.prompter.fileAnswers.enqueue(path);
    p.main().ButtonMenuClick(command);
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(askedTexts(p.prompter)));
    QVERIFY(!p.state.DocChanged[kind]);

    p.main().Toolbar_ButtonClick(u"WIN"_s);
    QCOMPARE(m.text(u"KnData"_s, 0), QString());
    QCOMPARE(m.grid()->rows(), 2);

    if (exchange)
        for (const char* field : {"Kn1TxT(24)", "Kn1TxT(25)", "Kn1TxT(26)", "Kn1TxT(27)"})
            saved[QString::fromLatin1(field)] = QString();
    const qsizetype askedBefore = p.prompter.asked.size();
    p.prompter.fileAnswers.enqueue(path);
    p.prompter.answers.enqueue(MsgAnswer::Yes);  // the file's kind confirmed
    p.main().Toolbar_ButtonClick(u"OPEN"_s);
    QCOMPARE(p.prompter.asked.size(), askedBefore + 1);
    const QStringList words = {u"变更"_s, u"延续"_s, u"保留"_s};
    QCOMPARE(p.prompter.asked.last().text, u"此文件为勘查【"_s + words[kind - 2] + u"】项目内容,确认吗?"_s);
    QCOMPARE(p.form(kind), form);
    const QStringList diffs = e2e::differences(saved, e2e::snapshot(m));
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
    QCOMPARE(p.state.DocPath[kind], path);
    QVERIFY(!p.state.DocChanged[kind]);
    QCOMPARE(p.state.CurrentKind, kind);
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
