// The submission text file: field lines, continuation lines, the area block, the section of every
// kind, GBK with CR LF, atomic replacement, and a failed save that says which file and why.
#include "FileSizeLimit.h"
#include "PermissionsApply.h"
#include "SubmissionTestSupport.h"

#include "core/FileOperationHooks.h"
#include "submission/SaveSubmissionFile.h"
#include "submission/SubmissionWriter.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using testing::readFile;

namespace {

using GridRows = QVector<std::array<QString, 3>>;

}  // namespace

// Tests the text writer one line at a time and tests the whole save: encoding, line ends, the
// section of each kind, and what a failed or partly failed save leaves on disk and says.
class TestTextWriter : public QObject {
    Q_OBJECT

private slots:
    void exampleIsWrittenByteForByte()
    {
        testing::TempProgramFolder folder;
        AppState state;
        fixtures::initState(state, folder.path(), KindNew);
        // The new-grant design is filled with the example values, and the result is compared byte
        // for byte with the stored example file.
        FormModel model(fixtures::newTabDesign());
        fixtures::fillExample(model);
        testing::ScriptedPrompter prompter;

        // The file name is not ASCII, so the path must pass through the save unchanged.
        const QString path = folder.file(u"申请.txt"_s);
        QVERIFY(SaveSubmissionFile(state, model, path, prompter));
        // A clean save shows nothing; any prompt would be an error or a warning.
        QVERIFY(prompter.asked.isEmpty());
        const QByteArray written = readFile(path);
        QCOMPARE(written, readFile(QStringLiteral(VELMORA_TEST_DATA "/newtab_example.txt")));
        // A text save leaves XmlMirror false.
        QVERIFY(!state.XmlMirror);

        // iconv reads the file as GBK and gives back the expected text.
        int rc = -1;
        // iconv reads the written file itself; a null result means the tool is missing, and only
        // then is the test skipped.
        const QByteArray utf8 = testing::runTool(u"iconv"_s, {u"-f"_s, u"GBK"_s, u"-t"_s, u"UTF-8"_s, path}, &rc);
        if (utf8.isNull())
            QSKIP("iconv is not installed");
        QCOMPARE(rc, 0);
        // Index 3 is the fourth line, after the section header, the kind banner and an empty line,
        // as the expected sections below also show.
        QCOMPARE(QString::fromUtf8(utf8).split(u"\r\n"_s).at(3), u"项目名称=甲地铜矿普查"_s);
        // The example has 19 line breaks; the od check below counts the same number of LF bytes.
        QCOMPARE(QString::fromUtf8(utf8).count(u"\r\n"_s), 19);

        // od: every LF is preceded by a CR, and the file ends with an empty line.
        const QByteArray dump = testing::runTool(u"od"_s, {u"-An"_s, u"-v"_s, u"-tx1"_s, path});
        QVERIFY(!dump.isNull());
        // od prints each byte as two hex digits separated by blanks, so the number of tokens must
        // equal the file size.
        const QStringList bytes = QString::fromLatin1(dump).split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
        QCOMPARE(bytes.size(), written.size());
        int lfs = 0;
        for (int i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == u"0a"_s) {
                ++lfs;
                // The check i > 0 covers the first byte, since an LF there has no byte before it.
                QVERIFY2(i > 0 && bytes[i - 1] == u"0d"_s, "a line feed without carriage return");
            }
        }
        QCOMPARE(lfs, 19);
        // The last four bytes are two CR LF pairs: one ends the last data line and one is the
        // trailing empty line.
        QCOMPARE(bytes.mid(bytes.size() - 4), (QStringList{u"0d"_s, u"0a"_s, u"0d"_s, u"0a"_s}));
        // 项目名称 in GBK is CF EE C4 BF C3 FB B3 C6: the name stands in the file as GBK, not UTF-8.
        QVERIFY(QString::fromLatin1(dump).contains(u"cf ee c4 bf c3 fb b3 c6"_s));
    }

    // The change-family fixtures reuse the new-grant arrays; they must agree with the form's own design.
    void fixtureAgreesWithTheNewGrantDesign()
    {
        // Every control of the small fixture design must exist in the full design under the same
        // array and index, with the same label, kind and enabled state.
        FormModel real(fixtures::newTabDesign());
        FormModel small(fixtures::newTabFixtureDesign());
        for (int s = 0; s < small.controlCount(); ++s) {
            const ControlDesign& d = small.controlDesign(s);
            // slot gives a negative number when the array and index are not in the design; the
            // failure message names them.
            const int r = real.slot(d.array, d.index);
            QVERIFY2(r >= 0, qPrintable(d.array + QString::number(d.index)));
            QCOMPARE(real.controlDesign(r).label, d.label);
            QCOMPARE(real.controlDesign(r).kind, d.kind);
            QCOMPARE(real.enabled(r), small.enabled(s));
        }
    }

    void controlLine_data()
    {
        QTest::addColumn<bool>("combo");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Plain values keep their blanks; a value that is empty or only blanks writes no line at
        // all.
        QTest::newRow("plain text kept untrimmed") << false << u" 地 址 "_s << u"地址= 地 址 \r\n"_s;
        QTest::newRow("blanks only: no line") << false << u"   "_s << QString();
        QTest::newRow("empty: no line") << false << QString() << QString();
        // Each line after the first is written as a continuation line that starts with ***; a
        // value ending in a break gives one empty continuation line.
        QTest::newRow("line break only") << false << u"\r\n"_s << u"地址=\r\n***\r\n"_s;
        QTest::newRow("ends with a line break") << false << u"a\r\n"_s << u"地址=a\r\n***\r\n"_s;
        // An empty line inside the value becomes a bare *** line, so the number of lines is kept.
        QTest::newRow("empty line inside") << false << u"a\r\n\r\nb"_s << u"地址=a\r\n***\r\n***b\r\n"_s;
        QTest::newRow("second line holds =") << false << u"长度=3米\r\n宽度=2米"_s << u"地址=长度=3米\r\n***宽度=2米\r\n"_s;
        // A lone LF and a lone CR each count as one break, so "a\rb\r" gives three lines.
        QTest::newRow("lone LF written as a line break") << false << u"a\nb"_s << u"地址=a\r\n***b\r\n"_s;
        QTest::newRow("lone CR written as a line break") << false << u"a\rb\r"_s << u"地址=a\r\n***b\r\n***\r\n"_s;
        QTest::newRow("tab kept") << false << u"a\tb"_s << u"地址=a\tb\r\n"_s;
        // A combo writes only its leading number: "3. 详查" gives 3, "007. 甲" gives 7, "1.5 甲" keeps
        // 1.5, and text with no number gives 0.
        QTest::newRow("combo code") << true << u"3. 详查"_s << u"地址=3\r\n"_s;
        QTest::newRow("combo two-digit code") << true << u"13. 其他"_s << u"地址=13\r\n"_s;
        QTest::newRow("combo mineral text") << true << u"10100 铁"_s << u"地址=10100\r\n"_s;
        QTest::newRow("combo without number") << true << u"其他"_s << u"地址=0\r\n"_s;
        QTest::newRow("combo leading zeros dropped") << true << u"007. 甲"_s << u"地址=7\r\n"_s;
        QTest::newRow("combo decimal code") << true << u"1.5 甲"_s << u"地址=1.5\r\n"_s;
    }
    void controlLine()
    {
        QFETCH(bool, combo);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        FormDesign d;
        // A single control in slot 0 whose label 地址 becomes the key before the equals sign.
        fixtures::addControl(d, u"X"_s, 0, combo ? ControlKind::ComboBox : ControlKind::TextBox, 0, u"地址"_s);
        FormModel m(d);
        m.setText(0, value);
        AppState state;
        InitFieldTables(state);
        SubmissionWriter out(state, KindNew);
        // The writer's text starts empty, so text() holds only the lines of this control.
        out.WriteControlLine(m, 0);
        QCOMPARE(out.text(), expected);
    }

    void areaBlock_data()
    {
        QTest::addColumn<GridRows>("rows");
        QTest::addColumn<QString>("expected");
        // With no data rows nothing is written, not even the header line.
        QTest::newRow("no data rows: no block") << GridRows{} << QString();
        // An empty number cell writes no comma in front of the coordinates; the header's point
        // count is the number of data rows, 2 here.
        QTest::newRow("empty number cell: no leading comma")
            << GridRows{{u""_s, u"116.3"_s, u"40.1"_s}, {u"2"_s, u"-1"_s, u"0"_s}}
            << fixtures::crLfLines({u""_s, u"区域范围="_s, u"序号,经度坐标,纬度坐标(坐标点数:2)"_s, u"116.3,40.1"_s, u"2,-1,0"_s});
        // Cells are written as they are, blanks included, and an empty last cell still leaves its
        // comma: "1, 116.3 ,".
        QTest::newRow("cells written unchanged")
            << GridRows{{u"1"_s, u" 116.3 "_s, u""_s}}
            << fixtures::crLfLines({u""_s, u"区域范围="_s, u"序号,经度坐标,纬度坐标(坐标点数:1)"_s, u"1, 116.3 ,"_s});
    }
    void areaBlock()
    {
        QFETCH(GridRows, rows);
        QFETCH(QString, expected);
        FormModel m(fixtures::newTabDesign());
        AreaGrid* g = m.grid();
        // Data rows are inserted from row 1 and filled at r + 1, so row 0 is never touched.
        g->insertRows(1, int(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 3; ++c)
                g->setCell(r + 1, c, rows[r][c]);
        AppState state;
        InitFieldTables(state);
        SubmissionWriter out(state, KindNew);
        out.writeAreaBlock(m);
        QCOMPARE(out.text(), expected);
    }

    void sectionOfEveryKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        // The change and extension sections are identical except for 申请类型, which holds the kind
        // number, 2 or 3.
        QTest::newRow("change") << 2
                                << fixtures::crLfLines({u"[勘查项目申请]"_s, u"***勘查变更申请***"_s, u""_s, u"项目名称=P"_s,
                                          u"原许可证号=L"_s, u""_s, u"申请类型=2"_s, u"变更次数=1"_s,
                                          u"变更类型=3"_s, u""_s, u"地理位置=G"_s, u"勘查阶段=2"_s, u"项目性质=2"_s, u"工作量=W"_s,
                                          u"重叠核查人=R"_s, u"坐标系统=2"_s, u""_s});
        QTest::newRow("extension") << 3
                                   << fixtures::crLfLines({u"[勘查项目申请]"_s, u"***勘查变更申请***"_s, u""_s, u"项目名称=P"_s,
                                             u"原许可证号=L"_s, u""_s, u"申请类型=3"_s, u"变更次数=1"_s,
                                             u"变更类型=3"_s, u""_s, u"地理位置=G"_s, u"勘查阶段=2"_s, u"项目性质=2"_s, u"工作量=W"_s,
                                             u"重叠核查人=R"_s, u"坐标系统=2"_s, u""_s});
        QTest::newRow("geological survey")
            << 5
            << fixtures::crLfLines({u"[勘查项目申请]"_s, u"***勘查地质调查***"_s, u""_s, u"项目名称=P"_s, u""_s, u"地理位置=G"_s,
                      u"项目性质=2"_s, u"工作量=W"_s, u"坐标系统=2"_s, u""_s});
        // 审批机关意见 is given a value but is disabled on this form, and no line comes out for it.
        QTest::newRow("transfer: disabled boxes skipped")
            << 6
            << fixtures::crLfLines({u"[勘查项目申请]"_s, u"***勘查转让申请***"_s, u""_s, u"项目名称=P"_s, u""_s, u"原许可证号=L"_s,
                      u"地理位置=G"_s, u"探矿权属有无争议=2"_s, u"受让目的=W"_s, u"受让人经济类型=2"_s, u"主管部门意见=R"_s, u""_s});
        QTest::newRow("cancellation")
            << 7
            << fixtures::crLfLines({u"[勘查项目申请]"_s, u"***勘查注销申请***"_s, u""_s, u"项目名称=P"_s, u""_s, u"注销原因=G"_s,
                      u"注销类型=2"_s, u"勘查阶段=2"_s, u""_s});
    }
    void sectionOfEveryKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        AppState state;
        InitFieldTables(state);
        FormModel m(fixtures::designForKind(kind));
        fixtures::fillCodeLists(m);
        // The same setters fill every kind's form; a label the design lacks gives slot -1 and is
        // passed over.
        auto set = [&m](const QString& label, const QString& v) {
            const int s = m.slotByLabel(label);
            if (s >= 0)
                m.setText(s, v);
        };
        set(u"项目名称"_s, u"P"_s);
        set(u"原许可证号"_s, u"L"_s);
        set(u"变更次数"_s, u"1"_s);
        set(u"地理位置"_s, kind == 7 ? QString() : u"G"_s);
        set(u"注销原因"_s, u"G"_s);
        set(u"工作量"_s, u"W"_s);
        set(u"受让目的"_s, u"W"_s);
        set(u"重叠核查人"_s, u"R"_s);
        set(u"主管部门意见"_s, u"R"_s);
        set(u"审批机关意见"_s, u"office"_s);  // disabled on the transfer form
        for (const QString& label : {u"变更类型"_s, u"勘查阶段"_s, u"项目性质"_s, u"探矿权属有无争议"_s,
                                     u"受让人经济类型"_s, u"注销类型"_s}) {
            const int s = m.slotByLabel(label);
            // With the fixture's code lists, list index 2 is written as 3 and index 1 as 2, as the
            // expected lines show.
            if (s >= 0)
                m.setListIndex(s, label == u"变更类型"_s ? 2 : 1);
        }
        QCOMPARE(BuildSubmissionText(state, kind, m), expected);
    }

    void noSelectedOptionWritesNoLine()
    {
        AppState state;
        InitFieldTables(state);
        FormModel m(fixtures::changeDesign(2));
        // Once no option of KN3OPT or Coor_Type is checked, 申请类型 and 坐标系统 are left out altogether
        // rather than written with an empty value.
        for (int s : m.arraySlots(u"KN3OPT"_s))
            m.setChecked(s, false);
        for (int s : m.arraySlots(u"Coor_Type"_s))
            m.setChecked(s, false);
        const QString text = BuildSubmissionText(state, 2, m);
        QVERIFY(!text.contains(u"申请类型="_s));
        QVERIFY(!text.contains(u"坐标系统="_s));
        // Checking Coor_Type index 1 writes 坐标系统=1 as a whole line between breaks.
        m.setChecked(m.slot(u"Coor_Type"_s, 1), true);
        QVERIFY(BuildSubmissionText(state, 2, m).contains(u"\r\n坐标系统=1\r\n"_s));
    }

    void failedSaveKeepsThePreviousFile()
    {
        testing::TempProgramFolder folder;
        AppState state;
        fixtures::initState(state, folder.path(), KindNew);
        FormModel model(fixtures::newTabDesign());
        fixtures::fillExample(model);
        // A target whose folder is a file cannot be written, whoever runs the test.
        QVERIFY(testing::writeFile(folder.file(u"blocker"_s), "x"));
        testing::ScriptedPrompter prompter;
        // The parent of the path is a plain file, so the save cannot create its file there.
        QVERIFY(!SaveSubmissionFile(state, model, folder.file(u"blocker/申请.txt"_s), prompter));
        // Exactly one prompt appears, holding the fixed error words, a line break and the details.
        QCOMPARE(prompter.asked.size(), 1);
        QVERIFY2(prompter.asked[0].text.startsWith(u"无法打开文件,保存文件失败...\n"_s), qPrintable(prompter.asked[0].text));
        QCOMPARE(prompter.asked[0].caption, u"错误"_s);
        QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Exclamation);
        // The blocking file keeps its bytes: the save neither replaced nor removed it.
        QCOMPARE(readFile(folder.file(u"blocker"_s)), QByteArray("x"));
    }

    void saveIntoReadOnlyFolderKeepsThePreviousFile()
    {
        testing::TempProgramFolder folder;
        AppState state;
        fixtures::initState(state, folder.path(), KindNew);
        FormModel model(fixtures::newTabDesign());
        fixtures::fillExample(model);
        const QString dir = folder.file(u"ro"_s);
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + u"/申请.txt"_s;
        QVERIFY(testing::writeFile(path, "previous"));
        // With only read and execute for the owner, the folder can be listed, but no file can be
        // created in it.
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        testing::ScriptedPrompter prompter;
        bool saved = true;
        {
            // PermissionsApply covers only the save; the braces end it before the permissions are
            // restored.
            testing::PermissionsApply permissions;  // also when the test runs as root
            QVERIFY(permissions.active());
            saved = SaveSubmissionFile(state, model, path, prompter);
        }
        // Write permission comes back before the checks, so the temporary folder can still be
        // removed if a check below fails.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!saved);
        QVERIFY2(prompter.lastText().startsWith(u"无法打开文件,保存文件失败...\n"_s), qPrintable(prompter.lastText()));
        QCOMPARE(readFile(path), QByteArray("previous"));
    }

    void existingFileIsReplacedWhole()
    {
        testing::TempProgramFolder folder;
        AppState state;
        fixtures::initState(state, folder.path(), KindNew);
        FormModel model(fixtures::newTabDesign());
        fixtures::fillExample(model);
        const QString path = folder.file(u"a.txt"_s);
        // The old content is 5000 bytes; the comparison fails if any of it is left beyond the new
        // text.
        QVERIFY(testing::writeFile(path, QByteArray(5000, 'z')));
        testing::ScriptedPrompter prompter;
        QVERIFY(SaveSubmissionFile(state, model, path, prompter));
        QCOMPARE(readFile(path), readFile(QStringLiteral(VELMORA_TEST_DATA "/newtab_example.txt")));
    }
    // A text or XML save that cannot replace the file keeps the message's words and adds the file,
    // named once, and the system's reason on the next line. A save whose file is in place is done
    // (the form is bound to it), also when the folder could not be synced or may not be read: a
    // failed folder sync is told as a warning that names the file once.
    void failedSaveNamesTheFileAndTheReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("reason");  // empty: saved without a word
        QTest::addColumn<bool>("saved");
        // Each trouble runs once with a .txt name and once with a .xml name.
        for (const QString& name : {u"甲地铜矿.txt"_s, u"甲地铜矿.xml"_s}) {
            const QByteArray kind = name.endsWith(u".xml"_s) ? "XML" : "text";
            // The full disk is a 100-byte file size limit set below; reason is the text the
            // message must end with.
            QTest::addRow("%s, full disk", kind.constData()) << name << u"full disk"_s << u"文件太大"_s << false;
            QTest::addRow("%s, read-only folder", kind.constData())
                << name << u"read-only folder"_s << u"没有访问权限"_s << false;
            QTest::addRow("%s, read-only file", kind.constData())
                << name << u"read-only file"_s << u"没有访问权限"_s << false;
            QTest::addRow("%s, folder at the target", kind.constData())
                << name << u"folder at the target"_s << u"是文件夹,不是文件"_s << false;
            QTest::addRow("%s, folder sync fails", kind.constData())
                << name << u"folder sync fails"_s << u"the disk went away"_s << true;
            // A folder that may be written but not read still takes the file: the save succeeds
            // and shows nothing.
            QTest::addRow("%s, folder that may be written but not read", kind.constData())
                << name << u"write-only folder"_s << QString() << true;
        }
    }

    void failedSaveNamesTheFileAndTheReason()
    {
        QFETCH(QString, name);
        QFETCH(QString, trouble);
        QFETCH(QString, reason);
        QFETCH(bool, saved);
        testing::TempProgramFolder folder;
        QVERIFY(fixtures::seedTemplates(folder));
        AppState state;
        fixtures::initState(state, folder.path(), KindNew);
        FormModel model(fixtures::newTabDesign());
        fixtures::fillExample(model);
        const QString dir = folder.file(u"保存"_s);
        const QString path = dir + u"/"_s + name;
        // Owner read, write and execute, restored after the save.
        const QFileDevice::Permissions open =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        // For this trouble, a folder holding a file stands where the target file should be.
        if (trouble == u"folder at the target"_s) {
            QVERIFY(QDir().mkpath(path));
            QVERIFY(testing::writeFile(path + u"/inside"_s, "previous"));
        } else {
            QVERIFY(testing::writeFile(path, "previous"));
        }
        QFileDevice::Permissions folderPermissions = open;
        if (trouble == u"read-only folder"_s)
            folderPermissions = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        if (trouble == u"write-only folder"_s)
            folderPermissions = QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        if (trouble == u"read-only file"_s)
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        // The next folder sync reports the given reason, so the file is written but the warning
        // path runs.
        if (trouble == u"folder sync fails"_s)
            core::failNextFolderSync(u"the disk went away"_s);
        testing::ScriptedPrompter prompter;
        // result starts as the opposite of saved, so the comparison fails unless the save itself
        // returns the expected value.
        bool result = !saved;
        {
            // The size limit lives only inside this block and is lifted before any file is read
            // back.
            std::optional<testing::FileSizeLimit> limit;
            if (trouble == u"full disk"_s) {
                // With a 100-byte limit, the write stops partway.
                limit.emplace(100);
                QVERIFY(limit->active());
            }
            // The folder permissions are applied only now, after the previous file is in place.
            QVERIFY(QFile::setPermissions(dir, folderPermissions));
            {
                testing::PermissionsApply permissions;  // also when the test runs as root
                QVERIFY(permissions.active());
                result = SaveSubmissionFile(state, model, path, prompter);
            }
            // Open permissions come back before any check, so a failing check cannot leave the
            // folder locked.
            QVERIFY(QFile::setPermissions(dir, open));
        }
        QCOMPARE(result, saved);
        // The messages name the file with native separators.
        const QString file = QDir::toNativeSeparators(path);
        if (!saved) {
            QCOMPARE(prompter.asked.size(), 1);
            // The message is the fixed words, a line break, the file, a colon and the reason, with
            // the file named only once.
            QCOMPARE(prompter.asked[0].text, u"无法打开文件,保存文件失败...\n"_s + file + u": "_s + reason);
            QCOMPARE(prompter.asked[0].caption, u"错误"_s);
            QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Exclamation);
            if (trouble == u"folder at the target"_s)
                QCOMPARE(readFile(path + u"/inside"_s), QByteArray("previous"));
            else
                QCOMPARE(readFile(path), QByteArray("previous"));
        } else {
            if (reason.isEmpty()) {
                QCOMPARE(prompter.asked.size(), 0);
            } else {
                QCOMPARE(prompter.asked.size(), 1);
                QCOMPARE(prompter.asked[0].text, u"文件【"_s + file + u"】已写入,但未能确认写入磁盘:\n"_s + reason);
                QCOMPARE(prompter.asked[0].caption, u"警告"_s);
                QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Exclamation);
            }
            // A save that succeeded has replaced the old content, even when it also showed a
            // warning.
            QVERIFY(readFile(path) != QByteArray("previous"));
        }
        // Afterwards the folder holds only the target name, with no temporary or leftover file,
        // whether the save succeeded or failed.
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
    }
};

QTEST_GUILESS_MAIN(TestTextWriter)
#include "tst_textwriter.moc"
