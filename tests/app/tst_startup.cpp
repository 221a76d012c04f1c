// Start-up: the dictionary failures end it with the one message; success sets the start values. A
// program folder whose path is no text (a parent folder named in GBK) ends it with its own message,
// touching nothing, in the real program too. Run as root from another user's program folder, the
// program takes that user's identity for good, or ends with a message, touching nothing.
#include "AnotherUser.h"
#include "FolderState.h"
#include "ProgramCopy.h"
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "XDisplay.h"
#include "app/ProgramFolder.h"
#include "app/ProgramFolderOwner.h"
#include "app/Startup.h"
#include "shell/Dictionary.h"
#include "submission/FieldTables.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <optional>
#include <tuple>

#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The identity of this process: its user numbers, group numbers and further groups, and whether it
// can become root again.
QByteArray identity()
{
    uid_t r = 0, e = 0, s = 0;
    gid_t gr = 0, ge = 0, gs = 0;
    ::getresuid(&r, &e, &s);
    ::getresgid(&gr, &ge, &gs);
    gid_t groups[64];
    const int count = ::getgroups(64, groups);
    QList<gid_t> sorted(groups, groups + std::max(count, 0));
    std::sort(sorted.begin(), sorted.end());
    QByteArray out = "uid " + QByteArray::number(r) + ' ' + QByteArray::number(e) + ' ' + QByteArray::number(s)
                     + ", gid " + QByteArray::number(gr) + ' ' + QByteArray::number(ge) + ' ' + QByteArray::number(gs)
                     + ", groups";
    for (const gid_t g : sorted)
        out += ' ' + QByteArray::number(g);
    out += ::setuid(0) == 0 || ::seteuid(0) == 0 ? ", root again" : ", root for good no more";
    return out;
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void dictionaryFailure_data()
    {
        QTest::addColumn<QByteArray>("content");  // null: no dictionary file
        QTest::addColumn<bool>("folder");         // whether DICT exists
        QTest::newRow("no DICT folder") << QByteArray() << false;
        QTest::newRow("dictionary missing") << QByteArray() << true;
        QTest::newRow("empty file") << QByteArray("") << true;
        QTest::newRow("corrupt file") << QByteArray(4096, '\x5a') << true;
        QTest::newRow("Access file") << QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(2000, '\0') << true;
    }
    void dictionaryFailure()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        testing::TempProgramFolder program;
        if (folder)
            QVERIFY(QDir(program.path()).mkpath(u"DICT"_s));
        if (!content.isNull()) {
            QFile f(program.file(dictionaryRelativePath()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        AppState state;
        testing::ScriptedPrompter prompter;
        QVERIFY(!RunStartup(state, prompter, program.path(), 2));
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked[0].text, u"缺少系统运行所必须的数据词典..."_s);
        QCOMPARE(prompter.asked[0].caption, u"错误"_s);
        QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Critical);
        QCOMPARE(prompter.asked[0].buttons, core::MsgButtons::Ok);
        QVERIFY(!state.DictConnection);
        // nothing created in the program folder
        QCOMPARE(QFile::exists(program.file(dictionaryRelativePath())), !content.isNull());
        QVERIFY(!QFile::exists(program.file(u"tempZip"_s)));
    }

    void programFolderAsText_data()
    {
        QTest::addColumn<QByteArray>("folder");  // the program folder's path as the disk gives it
        QTest::addColumn<bool>("text");          // it can be held as text
        QTest::addColumn<bool>("closed");        // the message closed with Esc or its close box, not 确定
        QTest::addColumn<QString>("named");      // the folder the message names, as it names it
        const QString above = u"程序所在文件夹的上级文件夹【"_s;
        const QString itself = u"程序所在文件夹【"_s;
        const QList<std::tuple<const char*, QByteArray, QString>> folders = {
                {"ASCII", "/opt/velmora", QString()},
                {"UTF-8 names", "/home/测绘/下载/探矿权登记", QString()},
                {"a parent named in GBK", "/home/u/\xd6\xd0\xce\xc4/Velmora", above + u"/home/u/\\xd6\\xd0\\xce\\xc4"_s},
                {"the folder itself named in GBK", "/home/u/\xb3\xcc\xd0\xf2", itself + u"/home/u/\\xb3\\xcc\\xd0\\xf2"_s},
                {"a parent named in Latin-1", "/home/u/caf\xe9/Velmora", above + u"/home/u/caf\\xe9"_s},
                {"a UTF-8 name cut inside a character", "/home/u/\xe4\xb8/Velmora", above + u"/home/u/\\xe4\\xb8"_s},
                {"two folders named in GBK", "/home/\xd6\xd0/\xce\xc4/Velmora", above + u"/home/\\xd6\\xd0"_s},
        };
        for (const auto& [name, folder, named] : folders) {
            const bool text = named.isEmpty();
            QTest::addRow("%s, 确定", name) << folder << text << false << named;
            if (!text)
                QTest::addRow("%s, closed", name) << folder << text << true << named;
        }
    }
    void programFolderAsText()
    {
        QFETCH(QByteArray, folder);
        QFETCH(bool, text);
        QFETCH(bool, closed);
        QFETCH(QString, named);
        testing::ScriptedPrompter prompter;
        prompter.answers.enqueue(closed ? testing::ScriptedPrompter::Escape : std::optional(core::MsgAnswer::Ok));
        const QString found = ProgramFolderAsText(folder, prompter);
        if (text) {
            QCOMPARE(found, QString::fromUtf8(folder));
            QVERIFY(prompter.asked.isEmpty());
            return;
        }
        QCOMPARE(found, QString());
        QCOMPARE(prompter.asked.size(), 1);
        // The folder whose name is no text, each byte that is none as \xNN, and the cause: not a missing
        // dictionary.
        QCOMPARE(prompter.asked[0].text,
                 named + u"】的名称含有无法识别的字符(不是UTF-8编码),系统无法启动,请将其改名或把程序移到其他文件夹后重新运行..."_s);
        QCOMPARE(prompter.asked[0].caption, u"错误"_s);
        QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Critical);
        QCOMPARE(prompter.asked[0].buttons, core::MsgButtons::Ok);
    }

    // The real program laid out in a folder below one named in GBK (a zip made on Windows, unpacked
    // here), on an X display: the start names the cause under 错误 and, once the box is answered with
    // 确定 (Return) or Esc, ends with status 1, having written nothing, while it asks or after: no
    // lock or working folder in its folder, nothing where it was started from. (The close box needs a window manager's message,
    // which no tool here sends; the in-process rows above cover it.)
    void startBelowAFolderNamedInGbk_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("确定") << QStringList{u"Return"_s};
        QTest::newRow("Esc") << QStringList{u"Escape"_s};
    }
    void startBelowAFolderNamedInGbk()
    {
        QFETCH(QStringList, keys);
        VELMORA_REQUIRE_X_DISPLAY();
        testing::XDisplay display;
        QVERIFY(display.start());
        testing::ProgramCopy copy;
        QVERIFY(copy.lay());
        const QString root = copy.folder.path();
        // (QTemporaryDir cannot remove a name that is no text.)
        const auto removal = qScopeGuard([&] {
            copy.process.kill();
            copy.process.waitForFinished();
            testing::removeFolderBytes(root);
        });
        const QByteArray parent = QFile::encodeName(root) + "/\xd6\xd0\xce\xc4";  // 中文, in GBK
        const QByteArray programFolder = parent + "/探矿权登记";
        QVERIFY(::mkdir(parent.constData(), 0755) == 0 && ::mkdir(programFolder.constData(), 0755) == 0);
        for (const QByteArray part : {"DICT", "xmlmb", "help", "Velmora"})
            QVERIFY(::rename((QFile::encodeName(root) + '/' + part).constData(), (programFolder + '/' + part).constData()) == 0);
        // Started through a link: the program finds its folder where its executable really is.
        QVERIFY(::symlink((programFolder + "/Velmora").constData(), QFile::encodeName(copy.folder.file(u"Velmora"_s)).constData()) == 0);
        QTemporaryDir startedFrom;
        copy.process.setWorkingDirectory(startedFrom.path());
        const QMap<QByteArray, QByteArray> before = testing::folderBytes(root);

        QVERIFY(copy.launch(copy.process, &display));
        const auto running = [&copy] {
            copy.process.waitForFinished(0);
            return copy.process.state() == QProcess::Running;
        };
        // Generous for a loaded machine or a sanitizer build; a window that comes ends the wait at once.
        const testing::XDisplay::Window box = display.waitForWindow(
                copy.process.processId(), u"错误"_s, QDeadlineTimer(std::chrono::minutes(2)), running);
        QVERIFY2(box.id, qPrintable(u"no box titled 错误 came up; the program "_s
                                    + (running() ? u"still runs"_s : u"ended with status %1"_s.arg(copy.process.exitCode()))));
        // Nothing written while it asks either (a lock would be removed again at the end).
        QCOMPARE(testing::folderBytes(root), before);
        QCOMPARE(testing::entryNames(startedFrom.path()), QStringList());
        QVERIFY(display.pressKeys(box.id, keys));
        QVERIFY(copy.process.waitForFinished(120000));
        QCOMPARE(copy.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.process.exitCode(), 1);
        QCOMPARE(testing::folderBytes(root), before);
        QCOMPARE(testing::entryNames(startedFrom.path()), QStringList());
    }

    // Root's start from a program folder of another user's takes that user's identity for good: the
    // groups of the owner's account (initgroups), or, for a user number without an account, none but
    // the folder's group; no way back to root. Where root could still be regained (a process whose
    // set-user changes keep its powers), the switch fails, saying why.
    void runAsTheFolderOwner_data()
    {
        QTest::addColumn<QString>("owner");  // "account", "number" or "keeps root's powers"
        QTest::newRow("an owner with an account") << u"account"_s;
        QTest::newRow("a user number without an account") << u"number"_s;
        QTest::newRow("root could be regained") << u"keeps root's powers"_s;
    }
    void runAsTheFolderOwner()
    {
        QFETCH(QString, owner);
        std::optional<testing::UserAccount> account;
        if (owner == u"account"_s)
            account.emplace(QStringList{u"users"_s});
        QVERIFY(!account || account->made());
        const uid_t uid = account ? account->uid() : testing::kUser;
        // Without an account the folder's group is taken, whatever it is.
        const gid_t gid = account ? account->gid() : testing::kOtherUser;
        testing::TempProgramFolder program;
        const QByteArray folder = QFile::encodeName(program.path());
        QVERIFY(::chown(folder.constData(), uid, gid) == 0);

        const std::optional<QByteArray> seen = testing::inChild([&] {
            if (owner == u"keeps root's powers"_s && ::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) != 0)
                return QByteArray("securebits not set");
            const OwnerSwitch done = RunAsOwnerOf(folder);
            const QByteArray outcome = done.outcome == OwnerSwitch::Outcome::Switched ? "switched"
                                       : done.outcome == OwnerSwitch::Outcome::Failed
                                               ? "failed: " + done.reason.toUtf8()
                                               : "kept";
            return outcome + ", " + identity();
        });
        QVERIFY(seen);
        if (owner == u"keeps root's powers"_s) {
            QVERIFY2(seen->startsWith("failed: 切换后仍可恢复管理员权限, "), seen->constData());
            return;
        }
        QByteArray groups = " " + QByteArray::number(gid);
        if (account) {
            const struct group* users = ::getgrnam("users");
            QVERIFY(users);
            groups = users->gr_gid < gid ? " " + QByteArray::number(users->gr_gid) + groups
                                         : groups + " " + QByteArray::number(users->gr_gid);
        } else {
            groups.clear();
        }
        const QByteArray u = QByteArray::number(uid), g = QByteArray::number(gid);
        QCOMPARE(*seen, "switched, uid " + u + ' ' + u + ' ' + u + ", gid " + g + ' ' + g + ' ' + g + ", groups" + groups
                                + ", root for good no more");
    }

    // The real program run as root, from a folder of another user's, where the switch to that user
    // fails (its set-user changes keep root's powers): it says so under 错误 and, once the box is
    // answered with 确定 (Return) or Esc, ends with status 1, having written nothing in its folder.
    void failedSwitchTouchesNothing_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("确定") << QStringList{u"Return"_s};
        QTest::newRow("Esc") << QStringList{u"Escape"_s};
    }
    void failedSwitchTouchesNothing()
    {
        QFETCH(QStringList, keys);
        VELMORA_REQUIRE_X_DISPLAY();
        testing::XDisplay display;
        QVERIFY(display.start());
        testing::ProgramCopy copy;
        QVERIFY(copy.lay());
        const QByteArray root = QFile::encodeName(copy.folder.path());
        QVERIFY(::chown(root.constData(), testing::kUser, testing::kUser) == 0 && ::chmod(root.constData(), 0755) == 0);
        copy.process.setChildProcessModifier([] {
            if (::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) != 0)
                std::_Exit(9);
        });
        const QMap<QByteArray, QByteArray> before = testing::folderBytes(copy.folder.path());

        QVERIFY(copy.launch(copy.process, &display));
        const auto running = [&copy] {
            copy.process.waitForFinished(0);
            return copy.process.state() == QProcess::Running;
        };
        // Generous for a loaded machine or a sanitizer build; a window that comes ends the wait at once.
        const testing::XDisplay::Window box = display.waitForWindow(
                copy.process.processId(), u"错误"_s, QDeadlineTimer(std::chrono::minutes(2)), running);
        QVERIFY2(box.id, qPrintable(u"no box titled 错误 came up; the program shows "_s
                                    + display.windowTitles(copy.process.processId()).join(u", "_s)));
        QCOMPARE(testing::folderBytes(copy.folder.path()), before);
        QVERIFY(display.pressKeys(box.id, keys));
        QVERIFY(copy.process.waitForFinished(120000));
        QCOMPARE(copy.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.process.exitCode(), 1);
        QCOMPARE(testing::folderBytes(copy.folder.path()), before);
    }

    void startValues_data()
    {
        QTest::addColumn<int>("printers");
        QTest::addColumn<int>("count");
        QTest::newRow("no printer") << 0 << 0;
        QTest::newRow("three printers") << 3 << 3;
    }
    void startValues()
    {
        QFETCH(int, printers);
        QFETCH(int, count);
        testing::TempProgramFolder program;
        QVERIFY(program.seed(u"DICT"_s));
        AppState state;
        // values a previous run of the state might leave
        state.CurrentKind = 3;
        state.PendingPath = u"x.txt"_s;
        state.DocPath[2] = u"a.txt"_s;
        state.FormLoaded[5] = true;
        state.PickerResult = 1;
        state.PrintingSketch = true;
        testing::ScriptedPrompter prompter;
        QVERIFY(RunStartup(state, prompter, program.path(), printers));
        QVERIFY(prompter.asked.isEmpty());

        QCOMPARE(state.programFolder, program.path());
        QCOMPARE(state.CurrentKind, 0);
        QCOMPARE(state.PendingPath, QString());
        QCOMPARE(state.PickerResult, 0);
        QCOMPARE(state.PrintingSketch, false);
        QCOMPARE(state.PrintScaleX, 1.2f);
        QCOMPARE(state.PrintScaleY, 1.5f);
        QCOMPARE(state.ShowPointLabels, true);
        QCOMPARE(state.PrinterCount, count);
        for (int k = 1; k <= KindCount; ++k) {
            QCOMPARE(state.DocPath[k], QString());
            QCOMPARE(state.FormLoaded[k], false);
            QCOMPARE(state.DocChanged[k], false);
        }
        QCOMPARE(state.HelpFilePath, program.path() + u"/help/index.htm"_s);
        // dictionaries and field tables are ready
        QVERIFY(state.DictConnection && state.DictConnection->isOpen());
        QVERIFY(!state.MineralCodes.isEmpty() && !state.MineralClasses.isEmpty());
        QVERIFY(!state.GeneralCodes.isEmpty() && !state.RegionCodes.isEmpty());
        state.CurrentKind = KindNew;
        QCOMPARE(LabelToFieldCode(state, u"坐标系统"_s), u"IN_COORDINATE_SYSTEM"_s);
        // nothing but the dictionary in the program folder: start-up creates no folder
        QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"DICT"_s});
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
