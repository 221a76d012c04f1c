// One running copy per program folder. The first copy is the real program, started as a child process
// from a program folder of its own; the second start runs the program's own routine with a scripted
// prompter, so its message does not wait for a click, or with the program's message boxes answered
// by a click, a key or the close box.
#include "AnotherUser.h"
#include "FolderState.h"
#include "MountedDisk.h"
#include "ProgramCopy.h"
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"
#include "XDisplay.h"
#include "app/ApplicationLook.h"
#include "app/ProgramStart.h"
#include "app/SingleCopy.h"
#include "shell/views/WidgetPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList kindKeys = {u"VLMRNXL"_s, u"VLMRNBG"_s, u"VLMRNYX"_s, u"VLMRNBL"_s,
                              u"VLMRNDD"_s, u"VLMRNZR"_s, u"VLMRNZX"_s};

using testing::folderState;
using testing::ProgramCopy;

// Makes a FIFO or a socket ("fifo", "socket") at `path`.
bool makeSpecialFile(const QString& path, const QString& kind)
{
    if (kind == u"fifo"_s)
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    return testing::makeSocketFile(path);
}

// The line QLockFile writes for a copy running in this process on this machine.
QByteArray liveLockOfThisProcess()
{
    QTemporaryDir dir;
    QLockFile probe(dir.filePath(u"probe.lock"_s));
    return probe.tryLock(0) ? testing::readFile(dir.filePath(u"probe.lock"_s)) : QByteArray();
}

// A lock as a copy on another machine leaves it: its process id, program, host name and the
// machine's unique id.
const QByteArray otherMachineLock = "4242\nVelmora\nsurvey-laptop\n0f1e2d3c4b5a69788796a5b4c3d2e1f0\n";

// Starts the real program from a folder of its own and returns the lock it wrote there, whole, or
// nothing when it is not laid out as the single-copy logic reads it: the process id, the program, this
// machine's host name, its unique id and the boot id, each ended by a line end.
QByteArray lockWrittenBy(ProgramCopy& copy)
{
    if (!copy.lay() || !copy.start())
        return {};
    const QByteArray lock = testing::readFile(copy.folder.file(SingleCopy::lockFileName()));
    const QList<QByteArray> lines = lock.split('\n');
    if (lines.size() != 6 || lines[0] != QByteArray::number(copy.process.processId())
        || lines[2] != QSysInfo::machineHostName().toUtf8() || lines[3] != QSysInfo::machineUniqueId()
        || lines[4].isEmpty() || !lines[5].isEmpty()) {
        qWarning("the program wrote the lock \"%s\"", lock.toPercentEncoding(" ").constData());
        return {};
    }
    return lock;
}

// Where a cut after `length` bytes of the lock `whole` falls, for a row's name.
QByteArray whereCut(const QByteArray& whole, int length)
{
    static const QList<QByteArray> lines = {"process id", "program", "host name", "machine id", "boot id"};
    const int line = int(whole.left(length).count('\n'));
    if (whole.at(length - 1) == '\n')
        return "after the " + lines.value(line - 1) + "'s line end";
    if (length == whole.size() || whole.at(length) == '\n')
        return "after the " + lines.value(line) + ", before its line end";
    return "inside the " + lines.value(line);
}

// A row of the column "cut" for each cut of the lock `whole`: its first byte, its first two, ... all.
void addCuts(const QByteArray& whole)
{
    QTest::addColumn<QByteArray>("cut");
    for (int length = 1; length <= whole.size(); ++length)
        QTest::addRow("%d bytes, %s", length, whereCut(whole, length).constData()) << whole.left(length);
}

// The main window's title.
const QString mainTitle = u"探矿权登记【Varnholt】-V5.6.3"_s;

// A message box the program showed, as the user saw it.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QStringList fontFamilies;
};

// Answers the program's message boxes while it waits in them: each box gets the next press, a
// button's text, "<Esc>" or "<close box>"; a box with no press left gets its first button.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QStringList presses) : m_presses(std::move(presses))
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::answer);
        m_timer.start(20);
    }
    QList<SeenBox> seen;

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        SeenBox shown{box->windowTitle(), box->text(), box->icon(), {}, box->font().families()};
        for (QAbstractButton* b : box->buttons())
            if (b->isVisible())
                shown.buttons << b->text();
        shown.buttons.sort();
        seen.append(shown);
        const QString press = m_presses.isEmpty() ? QString() : m_presses.takeFirst();
        if (press == u"<Esc>"_s) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (press == u"<close box>"_s) {
            box->close();
        } else {
            for (QAbstractButton* b : box->buttons())
                if (b->isVisible() && b->text() == press)
                    b->click();
        }
        if (box->isVisible())  // a box that ignored the press must still let the test end
            box->buttons().first()->click();
    }

    QStringList m_presses;
    QTimer m_timer;
};

// A copy of this test, forked, that holds the lock file `path` as a running copy holds its lock
// (QLockFile), as the user `uid`, until it is killed: its lock then stays behind as a killed copy's.
class LockHolder {
public:
    LockHolder(const QString& path, uid_t uid)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
                std::_Exit(2);
            QLockFile lock(path);
            lock.setStaleLockTime(0);
            const char held = lock.tryLock(0) ? '1' : '0';
            if (::write(ready[1], &held, 1) != 1)
                std::_Exit(3);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char held = '0';
        m_holds = m_pid > 0 && ::read(ready[0], &held, 1) == 1 && held == '1';
        ::close(ready[0]);
    }
    ~LockHolder() { kill(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holds() const { return m_holds; }
    // Kills it (SIGKILL), leaving its lock behind.
    bool kill()
    {
        if (m_pid <= 0)
            return false;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        const bool ended = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return ended;
    }

private:
    pid_t m_pid = -1;
    bool m_holds = false;
};

// The start of claimInChild in a child of this test run as the user `uid` (no account, its group of
// the same number): the boxes it showed, each answered by `press`. `runs` says whether it would run.
QJsonArray claimAs(uid_t uid, const QString& folder, const QString& press, bool* runs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setChildProcessModifier([uid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            std::_Exit(9);
    });
    child.start(QCoreApplication::applicationFilePath(), {u"--claim-child"_s, folder, press});
    // Generous for a loaded machine or a sanitizer build: a start that ends, ends the wait at once.
    if (!child.waitForStarted() || !child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() > 1) {
        child.kill();
        child.waitForFinished();
        qWarning("the start as user %u did not end by itself: %s", uid, child.readAllStandardError().constData());
        return {};
    }
    *runs = child.exitCode() == 1;
    return QJsonDocument::fromJson(child.readAllStandardOutput()).array();
}

// Sets the owner and the mode of `path`.
bool own(const QString& path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), mode) == 0;
}

}  // namespace

class TestSingleCopy : public QObject {
    Q_OBJECT

private slots:
    // A second start while the first copy runs: it says so, ends, and leaves the first copy's working
    // manifests, its error list and every other file of the folder as they were.
    void secondStartLeavesTheFirstCopysFiles()
    {
        ProgramCopy first;
        QVERIFY(first.lay());
        QVERIFY(first.start());
        // Links the user made in the first window and the list of its last check.
        for (const QString& key : kindKeys)
            QVERIFY(testing::writeFile(first.folder.file(u"tempZip/"_s + key + u'/' + key + u".xml"_s),
                                       "<manifest of " + key.toLatin1() + "/>"));
        QVERIFY(testing::writeFile(first.folder.file(u"tempZip/VLMRNXL/report.pdf"_s), "%PDF-1.4 linked"));
        QVERIFY(testing::writeFile(first.folder.file(u"错误信息.txt"_s), "first copy's errors\r\n"));
        const QMap<QString, QString> before = folderState(first.folder.path());

        testing::ScriptedPrompter prompter;
        QVERIFY(!ClaimProgramFolder(first.folder.path(), prompter));
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked[0].text, u"系统已经在运行..."_s);
        QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Information);
        QCOMPARE(prompter.asked[0].buttons, core::MsgButtons::Ok);
        QCOMPARE(folderState(first.folder.path()), before);
        QCOMPARE(first.process.state(), QProcess::Running);
    }

    // A copy that was killed leaves its lock behind; the next start takes it over and runs.
    void lockOfAKilledCopyIsTakenOver()
    {
        ProgramCopy first;
        QVERIFY(first.lay());
        QVERIFY(first.start());
        first.process.kill();
        QVERIFY(first.process.waitForFinished());
        QVERIFY(QFile::exists(first.folder.file(SingleCopy::lockFileName())));

        // The real program starts again from the same folder and holds it...
        QVERIFY(first.start());
        QCOMPARE(first.process.state(), QProcess::Running);
        // ...so a start after it is the second one.
        testing::ScriptedPrompter prompter;
        QVERIFY(!ClaimProgramFolder(first.folder.path(), prompter));
        QCOMPARE(prompter.lastText(), u"系统已经在运行..."_s);
    }

    // In this process: a held lock stops every later start, and each calls the running copy to the
    // front; once the running copy ends, the folder is free again.
    void claims()
    {
        testing::TempProgramFolder folder;
        testing::ScriptedPrompter prompter;
        std::unique_ptr<SingleCopy> first = ClaimProgramFolder(folder.path(), prompter);
        QVERIFY(first);
        QVERIFY(prompter.asked.isEmpty());
        QSignalSpy front(first.get(), &SingleCopy::frontRequested);

        for (int start = 1; start <= 2; ++start) {
            QVERIFY(!ClaimProgramFolder(folder.path(), prompter));
            QCOMPARE(prompter.asked.size(), start);
            QTRY_COMPARE(front.size(), start);
        }
        // Once the first copy ends, the folder is free again.
        first.reset();
        QVERIFY(!QFile::exists(folder.file(SingleCopy::lockFileName())));
        QVERIFY(ClaimProgramFolder(folder.path(), prompter));
        QCOMPARE(prompter.asked.size(), 2);
    }

    // A lock file that names no holder, as a power cut or a full disk leaves it, does not keep the
    // program from starting; the file the removal is guarded with goes with it.
    void lockNamingNoHolderIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("zeros") << QByteArray(64, '\0');
        QTest::newRow("cut short") << QByteArray("Velmora\n");
    }
    void lockNamingNoHolderIsTakenOver()
    {
        QFETCH(QByteArray, left);
        ProgramCopy copy;
        QVERIFY(copy.lay());
        QVERIFY(testing::writeFile(copy.folder.file(SingleCopy::lockFileName()), left));
        QVERIFY(copy.start());
        QVERIFY(!QFileInfo::exists(copy.folder.file(SingleCopy::lockFileName() + u".rmlock"_s)));
    }

    // An empty lock file is the same as one a copy is just making: it is taken over only when it stays
    // empty, never when a copy writes its line meanwhile.
    void emptyLockIsTakenOverOnlyWhenItStaysEmpty_data()
    {
        QTest::addColumn<bool>("copyStarting");
        QTest::newRow("left empty") << false;
        QTest::newRow("a copy writes its line meanwhile") << true;
    }
    void emptyLockIsTakenOverOnlyWhenItStaysEmpty()
    {
        QFETCH(bool, copyStarting);
        testing::TempProgramFolder folder;
        const QString lockFile = folder.file(SingleCopy::lockFileName());
        QVERIFY(testing::writeFile(lockFile, {}));
        const QByteArray line = liveLockOfThisProcess();
        QVERIFY(!line.isEmpty());
        std::thread starting;
        if (copyStarting)
            starting = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(SingleCopy::settleTime() / 5));
                testing::writeFile(lockFile, line);
            });
        testing::ScriptedPrompter prompter;
        std::unique_ptr<SingleCopy> claim = ClaimProgramFolder(folder.path(), prompter);
        if (starting.joinable())
            starting.join();
        if (copyStarting) {
            QVERIFY(!claim);
            QCOMPARE(prompter.lastText(), u"系统已经在运行..."_s);
            QCOMPARE(testing::readFile(lockFile), line);
        } else {
            QVERIFY(claim);
            QVERIFY(prompter.asked.isEmpty());
            QCOMPARE(testing::readFile(lockFile).split('\n').value(0),
                     QByteArray::number(QCoreApplication::applicationPid()));
        }
    }

    // A running copy whose lock file was emptied meanwhile keeps its lock for as long as it runs; once
    // it has ended, the next start takes the file over.
    void emptiedLockOfARunningCopyIsKeptWhileItRuns()
    {
        ProgramCopy first;
        QVERIFY(first.lay());
        QVERIFY(first.start());
        const QString lockFile = first.folder.file(SingleCopy::lockFileName());
        QVERIFY(testing::writeFile(lockFile, {}));

        testing::ScriptedPrompter prompter;
        QVERIFY(!ClaimProgramFolder(first.folder.path(), prompter));
        QCOMPARE(prompter.lastText(), u"系统已经在运行..."_s);
        QCOMPARE(testing::readFile(lockFile, "gone"), QByteArray());
        QCOMPARE(first.process.state(), QProcess::Running);

        first.process.kill();
        QVERIFY(first.process.waitForFinished());
        QVERIFY(ClaimProgramFolder(first.folder.path(), prompter));
        QCOMPARE(prompter.asked.size(), 1);
    }

    // A lock file the program wrote on this machine, cut after any of its bytes by a power cut or a
    // full disk, its copy ended: it is this machine's, whatever the cut left of it, and the start takes
    // it over without a question, as it does the whole lock of a copy that ended.
    void cutLockOfAnEndedCopy_data()
    {
        QVERIFY(endedCopysLock());
        addCuts(m_endedLock);
    }
    void cutLockOfAnEndedCopy()
    {
        QFETCH(QByteArray, cut);
        testing::TempProgramFolder folder;
        const QString lockFile = folder.file(SingleCopy::lockFileName());
        QVERIFY(testing::writeFile(lockFile, cut));
        testing::ScriptedPrompter prompter;
        const std::unique_ptr<SingleCopy> claim = ClaimProgramFolder(folder.path(), prompter);
        QVERIFY2(prompter.asked.isEmpty(), qPrintable(prompter.lastText()));
        QVERIFY(claim);
        QCOMPARE(testing::readFile(lockFile).split('\n').value(0),
                 QByteArray::number(QCoreApplication::applicationPid()));
    }

    // The same cuts of the lock of a copy that runs, its file cut in place (the copy keeps its hold on
    // it): the start says "系统已经在运行..." and ends, leaving the lock and the copy as they were.
    void cutLockOfARunningCopy_data()
    {
        QVERIFY(runningCopysLock());
        addCuts(m_runningLock);
    }
    void cutLockOfARunningCopy()
    {
        QFETCH(QByteArray, cut);
        QCOMPARE(m_running.process.state(), QProcess::Running);
        const QString lockFile = m_running.folder.file(SingleCopy::lockFileName());
        QVERIFY(testing::writeFile(lockFile, cut));
        testing::ScriptedPrompter prompter;
        QVERIFY(!ClaimProgramFolder(m_running.folder.path(), prompter));
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.lastText(), u"系统已经在运行..."_s);
        QCOMPARE(testing::readFile(lockFile), cut);
        QVERIFY(!QFileInfo::exists(lockFile + u".rmlock"_s));
        QCOMPARE(m_running.process.state(), QProcess::Running);
    }

    // Two copies started at once on a lock left empty: exactly one of them runs, the other stays in
    // its message.
    void twoCopiesStartingAtOnceLeaveOneRunning()
    {
        ProgramCopy copies;
        QVERIFY(copies.lay());
        QVERIFY(testing::writeFile(copies.folder.file(SingleCopy::lockFileName()), {}));
        QProcess& a = copies.process;
        QProcess b;
        QVERIFY(copies.launch(a));
        QVERIFY(copies.launch(b));
        // Generous for a loaded machine or a sanitizer build; a start that works ends the wait at once.
        const QDeadlineTimer deadline(std::chrono::minutes(2));
        while (!copies.lockNames(a) && !copies.lockNames(b) && !deadline.hasExpired())
            QTest::qWait(50);
        QVERIFY(copies.lockNames(a) || copies.lockNames(b));
        QProcess& winner = copies.lockNames(a) ? a : b;
        QProcess& other = &winner == &a ? b : a;
        QVERIFY(copies.holds(winner));
        // The other one decides within its waits: it never takes the lock and never ends on its own.
        for (int look = 0; look < 4 * SingleCopy::settleTime() / 100; ++look) {
            QVERIFY(copies.lockNames(winner));
            QCOMPARE(other.state(), QProcess::Running);
            QTest::qWait(100);
        }
        other.kill();
        other.waitForFinished();
    }

    // A lock the program wrote, its host name or its machine id another machine's, whole or cut where
    // what is left is no beginning of this machine's: the start asks, naming that machine as the file
    // has it, and 否 changes nothing.
    void lockNamingAnotherMachine_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::addColumn<QString>("named");
        QVERIFY(endedCopysLock());
        const QList<QByteArray> lines = m_endedLock.split('\n');  // process id, program, host, id, boot id, ""
        const QByteArray head = lines[0] + '\n' + lines[1] + '\n';
        const QByteArray host = lines[2];
        const QByteArray id = lines[3];
        const QByteArray tail = '\n' + lines[4] + '\n';
        const QByteArray otherId = QByteArray(1, id.startsWith('f') ? 'e' : 'f') + id.mid(1);
        const auto row = [](const char* name, const QByteArray& lock, const QByteArray& named) {
            QTest::newRow(name) << lock << QString::fromUtf8(named);
        };
        row("another host name, this machine's id", head + "survey-laptop\n" + id + tail, "survey-laptop");
        row("another host, cut inside its name", head + "survey-la", "survey-la");
        row("a longer host name than this one", head + host + "2\n" + id + tail, host + '2');
        row("a longer host name than this one, cut after it", head + host + '2', host + '2');
        if (host.size() > 1)
            row("a beginning of this host name, whole", head + host.chopped(1) + '\n' + id + tail, host.chopped(1));
        // (A machine of the same host name with another id, as a cloned one, is another machine.)
        row("another machine id, cut inside it", head + host + '\n' + otherId.left(5), host);
        row("a longer machine id than this one, cut after it", head + host + '\n' + id + '0', host);
    }
    void lockNamingAnotherMachine()
    {
        QFETCH(QByteArray, lock);
        QFETCH(QString, named);
        testing::TempProgramFolder folder;
        const QString lockFile = folder.file(SingleCopy::lockFileName());
        QVERIFY(testing::writeFile(lockFile, lock));
        const QMap<QString, QString> before = folderState(folder.path());
        testing::ScriptedPrompter prompter;
        prompter.answers.enqueue(core::MsgAnswer::No);
        QVERIFY(!ClaimProgramFolder(folder.path(), prompter));
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.lastText(), otherMachineQuestion(lockFile, named));
        QCOMPARE(folderState(folder.path()), before);
    }

    // A lock naming another machine, with no copy running here: the start asks whether to run anyway.
    // Yes takes the lock over unless its holder still keeps it; No, Esc and the close box end the
    // start, saying nothing more and leaving every file of the folder as it was.
    void lockOfAnotherMachine_data()
    {
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<bool>("holderKeepsIt");
        QTest::addColumn<bool>("copyAnswersHere");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QStringList>("boxes");  // "question" or the text of a message
        const QString question = u"question"_s;
        const QString running = u"系统已经在运行..."_s;
        QTest::newRow("是") << QStringList{u"是"_s} << false << false << true << QStringList{question};
        QTest::newRow("否") << QStringList{u"否"_s} << false << false << false << QStringList{question};
        QTest::newRow("Esc") << QStringList{u"<Esc>"_s} << false << false << false << QStringList{question};
        QTest::newRow("close box") << QStringList{u"<close box>"_s} << false << false << false
                                   << QStringList{question};
        QTest::newRow("是, but its copy still holds it")
            << QStringList{u"是"_s, u"确定"_s} << true << false << false << QStringList{question, running};
        QTest::newRow("a copy answers here") << QStringList{u"确定"_s} << false << true << false
                                             << QStringList{running};
    }
    void lockOfAnotherMachine()
    {
        QFETCH(QStringList, presses);
        QFETCH(bool, holderKeepsIt);
        QFETCH(bool, copyAnswersHere);
        QFETCH(bool, runs);
        QFETCH(QStringList, boxes);
        testing::TempProgramFolder folder;
        const QString lockFile = folder.file(SingleCopy::lockFileName());
        // A holder that keeps the lock, as a copy on the other machine does over a shared folder.
        QLockFile holder(lockFile);
        if (holderKeepsIt)
            QVERIFY(holder.tryLock(0));
        QVERIFY(testing::writeFile(lockFile, otherMachineLock));
        const QMap<QString, QString> before = folderState(folder.path());
        QLocalServer here;
        if (copyAnswersHere)
            QVERIFY(here.listen(SingleCopy::serverName(folder.path())));

        BoxAnswerer answerer(presses);
        WidgetPrompter prompter;
        std::unique_ptr<SingleCopy> claim = ClaimProgramFolder(folder.path(), prompter);

        QCOMPARE(bool(claim), runs);
        QCOMPARE(answerer.seen.size(), boxes.size());
        for (int i = 0; i < boxes.size(); ++i) {
            const SeenBox& box = answerer.seen[i];
            QCOMPARE(box.caption, u"提示"_s);
            if (boxes[i] == u"question"_s) {
                QCOMPARE(box.icon, QMessageBox::Question);
                QCOMPARE(box.buttons, (QStringList{u"否"_s, u"是"_s}));
                QVERIFY2(box.text.contains(u"【"_s + lockFile + u"】"_s), qPrintable(box.text));
                QVERIFY2(box.text.contains(u"【survey-laptop】"_s), qPrintable(box.text));
            } else {
                QCOMPARE(box.text, boxes[i]);
            }
        }
        if (runs) {
            QCOMPARE(testing::readFile(lockFile).split('\n').value(0),
                     QByteArray::number(QCoreApplication::applicationPid()));
        } else {
            QCOMPARE(testing::readFile(lockFile), otherMachineLock);
            QCOMPARE(folderState(folder.path()), before);
        }
    }

    // The same question asked by the real program on an X display, answered with the keys a user
    // presses: Return takes the default 是, Tab moves to 否 and the space bar presses it, Esc closes
    // the box. 是 lets the program start and hold the folder; 否 and Esc end it with status 0 and leave
    // the folder as it was, its lock byte for byte. (The close box needs a window manager's message,
    // which no tool here sends; the in-process test above covers it.)
    void otherMachineQuestionOnScreen_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("runs");
        QTest::newRow("是") << QStringList{u"Return"_s} << true;
        QTest::newRow("否") << QStringList{u"Tab"_s, u"space"_s} << false;
        QTest::newRow("Esc") << QStringList{u"Escape"_s} << false;
    }
    void otherMachineQuestionOnScreen()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, runs);
        VELMORA_REQUIRE_X_DISPLAY();
        testing::XDisplay display;
        QVERIFY(display.start());
        ProgramCopy copy;
        QVERIFY(copy.lay());
        const QString lockFile = copy.folder.file(SingleCopy::lockFileName());
        QVERIFY(testing::writeFile(lockFile, otherMachineLock));
        const QMap<QString, QString> before = folderState(copy.folder.path());

        QVERIFY(copy.launch(copy.process, &display));
        const auto running = [&copy] {
            copy.process.waitForFinished(0);
            return copy.process.state() == QProcess::Running;
        };
        // Generous for a loaded machine or a sanitizer build; a window that comes ends the wait at once.
        const testing::XDisplay::Window box = display.waitForWindow(
            copy.process.processId(), u"提示"_s, QDeadlineTimer(std::chrono::minutes(2)), running);
        QVERIFY2(box.id, qPrintable(u"no box titled 提示 came up; the program "_s
                                    + (running() ? u"still runs"_s
                                                 : u"ended with status %1"_s.arg(copy.process.exitCode()))));
        // The question's two sentences fill lines as wide as a box gets; the short "系统已经在运行..."
        // makes a box about twice as wide as it is tall.
        QVERIFY2(box.size.width() > 3 * box.size.height(),
                 qPrintable(u"not the question: a box of %1x%2"_s.arg(box.size.width()).arg(box.size.height())));
        QVERIFY(display.pressKeys(box.id, keys));

        if (runs) {
            QVERIFY(copy.holds(copy.process));
            copy.process.terminate();
            QVERIFY(copy.process.waitForFinished(60000));
            return;
        }
        QVERIFY(copy.process.waitForFinished(120000));
        QCOMPARE(copy.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.process.exitCode(), 0);
        QCOMPARE(testing::readFile(lockFile), otherMachineLock);
        QCOMPARE(folderState(copy.folder.path()), before);
    }

    // The real program on an X display, its lock cut right after the machine id (no line end, nothing
    // after it). With the copy that wrote it running, a second start shows "系统已经在运行..." (a box
    // narrower than the question's) and ends with status 0 once it is answered, the copy and its lock as
    // they were. Once that copy has been killed, the next start takes the lock over and opens the main
    // window, asking nothing.
    void cutLockOnScreen()
    {
        VELMORA_REQUIRE_X_DISPLAY();
        testing::XDisplay display;
        QVERIFY(display.start());
        ProgramCopy first;
        const QByteArray whole = lockWrittenBy(first);
        QVERIFY(!whole.isEmpty());
        const QString lockFile = first.folder.file(SingleCopy::lockFileName());
        qsizetype idEnd = -1;
        for (int line = 0; line < 4; ++line)
            idEnd = whole.indexOf('\n', idEnd + 1);
        const QByteArray cut = whole.left(idEnd);
        QVERIFY(testing::writeFile(lockFile, cut));  // in place: the copy keeps its hold on it

        QProcess second;
        const auto running = [](QProcess& copy) {
            return [&copy] {
                copy.waitForFinished(0);
                return copy.state() == QProcess::Running;
            };
        };
        QVERIFY(first.launch(second, &display));
        // Generous for a loaded machine or a sanitizer build; a window that comes ends the wait at once.
        const testing::XDisplay::Window box = display.waitForWindow(
            second.processId(), u"提示"_s, QDeadlineTimer(std::chrono::minutes(2)), running(second));
        QVERIFY2(box.id, qPrintable(u"no box titled 提示 came up; it shows "_s
                                    + display.windowTitles(second.processId()).join(u", "_s)));
        QVERIFY2(box.size.width() < 3 * box.size.height(),
                 qPrintable(u"the question, not the message: a box of %1x%2"_s.arg(box.size.width())
                                .arg(box.size.height())));
        QVERIFY(display.pressKeys(box.id, {u"Return"_s}));
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(testing::readFile(lockFile), cut);
        QCOMPARE(first.process.state(), QProcess::Running);

        first.process.kill();
        QVERIFY(first.process.waitForFinished());
        QVERIFY(first.launch(first.process, &display));
        const testing::XDisplay::Window main = display.waitForWindow(
            first.process.processId(), mainTitle, QDeadlineTimer(std::chrono::minutes(2)), running(first.process));
        QVERIFY2(main.id, qPrintable(u"no main window came up; it shows "_s
                                     + display.windowTitles(first.process.processId()).join(u", "_s)));
        QVERIFY(first.holds(first.process));
        QCOMPARE(testing::showsUnexpected(display, first.process.processId(), {mainTitle}), QStringList());
    }

    // A lock file, or the file that guards its removal, that is a symbolic link was never written by a
    // copy: the start removes the link, never what it leads to (a file, here holding a live lock as
    // another folder's running copy's does, a folder, or nothing), and runs. The guard is only used
    // for a lock naming no holder, as a cut one.
    void lockThatIsALink_data()
    {
        QTest::addColumn<QString>("link");  // the file name in the program folder that is a link
        QTest::addColumn<QString>("target");  // "file", "folder" or "nothing"
        const QString lock = SingleCopy::lockFileName();
        const QString guard = lock + u".rmlock"_s;
        for (const QString& name : {lock, guard})
            for (const QString& target : {u"file"_s, u"folder"_s, u"nothing"_s})
                QTest::addRow("%s, a link to %s", qPrintable(name), qPrintable(target)) << name << target;
    }
    void lockThatIsALink()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        testing::TempProgramFolder folder;
        QTemporaryDir elsewhere;
        const QString lockFile = folder.file(SingleCopy::lockFileName());
        const QByteArray live = liveLockOfThisProcess();
        QVERIFY(!live.isEmpty());
        const QString targetPath = elsewhere.filePath(u"target"_s);
        if (target == u"file"_s)
            QVERIFY(testing::writeFile(targetPath, live));
        if (target == u"folder"_s)
            QVERIFY(testing::writeFile(targetPath + u"/keep.txt"_s, "kept"));
        QVERIFY(QFile::link(targetPath, folder.file(link)));
        if (link != SingleCopy::lockFileName())
            QVERIFY(testing::writeFile(lockFile, "Velmora\n"));  // cut short: its removal takes the guard
        const QMap<QString, QString> elsewhereBefore = folderState(elsewhere.path());

        testing::ScriptedPrompter prompter;
        const std::unique_ptr<SingleCopy> claim = ClaimProgramFolder(folder.path(), prompter);
        QVERIFY2(prompter.asked.isEmpty(), qPrintable(prompter.lastText()));
        QVERIFY(claim);
        QCOMPARE(testing::readFile(lockFile).split('\n').value(0), QByteArray::number(QCoreApplication::applicationPid()));
        QVERIFY(!QFileInfo(folder.file(link)).isSymLink());
        QCOMPARE(folderState(elsewhere.path()), elsewhereBefore);
        // Nothing is left beside the lock but what the claim keeps.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{SingleCopy::lockFileName()});
    }

    // A lock file, or its guard, that is a folder: no copy made it and none can take it. The start names
    // it under 错误 and ends, however the box is closed, leaving the folder as it was.
    void lockThatIsAFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("press");
        for (const QString& name : {SingleCopy::lockFileName(), SingleCopy::lockFileName() + u".rmlock"_s})
            for (const QString& press : {u"确定"_s, u"<Esc>"_s, u"<close box>"_s})
                QTest::addRow("%s, %s", qPrintable(name), qPrintable(press)) << name << press;
    }
    void lockThatIsAFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, press);
        testing::TempProgramFolder folder;
        QVERIFY(testing::writeFile(folder.file(name + u"/inside.txt"_s), "kept"));
        if (name != SingleCopy::lockFileName())
            QVERIFY(testing::writeFile(folder.file(SingleCopy::lockFileName()), "Velmora\n"));
        const QMap<QString, QString> before = folderState(folder.path());

        BoxAnswerer answerer({press});
        WidgetPrompter prompter;
        QVERIFY(!ClaimProgramFolder(folder.path(), prompter));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].caption, u"错误"_s);
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Critical);
        QCOMPARE(answerer.seen[0].buttons, QStringList{u"确定"_s});
        QCOMPARE(answerer.seen[0].text, u"运行锁文件【"_s + folder.file(name)
                                            + u"】是一个目录,系统无法启动,请删除或改名后重新运行..."_s);
        QCOMPARE(folderState(folder.path()), before);
    }

    // A lock file, or its guard, that is a FIFO or a socket: no copy made it, and opening a FIFO to read
    // waits for a writer for good. The start names it under 错误 and ends, however the box is closed,
    // leaving it as it was. The start runs in a child of this test (claimInChild), so that one that
    // hangs fails the row rather than the whole run.
    void lockThatIsNotAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("press");
        for (const QString& name : {SingleCopy::lockFileName(), SingleCopy::lockFileName() + u".rmlock"_s})
            for (const QString& kind : {u"fifo"_s, u"socket"_s})
                for (const QString& press : {u"确定"_s, u"<Esc>"_s, u"<close box>"_s})
                    QTest::addRow("%s, a %s, %s", qPrintable(name), qPrintable(kind), qPrintable(press))
                            << name << kind << press;
    }
    void lockThatIsNotAFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, press);
        testing::TempProgramFolder folder;
        const QString special = folder.file(name);
        QVERIFY(makeSpecialFile(special, kind));
        if (name != SingleCopy::lockFileName())
            QVERIFY(testing::writeFile(folder.file(SingleCopy::lockFileName()), "Velmora\n"));
        struct stat before {};
        QVERIFY(::lstat(QFile::encodeName(special).constData(), &before) == 0);
        const QMap<QString, QString> state = folderState(folder.path());

        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {u"--claim-child"_s, folder.path(), press});
        QVERIFY(child.waitForStarted());
        // Generous for a loaded machine or a sanitizer build: a start that ends, ends the wait at once.
        if (!child.waitForFinished(30000)) {
            child.kill();
            child.waitForFinished();
            QFAIL("the start did not end");
        }
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QJsonArray seen = QJsonDocument::fromJson(child.readAllStandardOutput()).array();
        QCOMPARE(seen.size(), 1);
        const QJsonObject box = seen[0].toObject();
        QCOMPARE(box[u"caption"_s].toString(), u"错误"_s);
        QCOMPARE(box[u"icon"_s].toInt(), int(QMessageBox::Critical));
        QCOMPARE(box[u"buttons"_s].toVariant().toStringList(), QStringList{u"确定"_s});
        QCOMPARE(box[u"text"_s].toString(),
                 u"运行锁文件【"_s + special + u"】不是普通文件,系统无法启动,请删除或改名后重新运行..."_s);
        struct stat after {};
        QVERIFY(::lstat(QFile::encodeName(special).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(folderState(folder.path()), state);
    }

    // A copy whose window has closed and which only finishes its last work (an old storage folder's
    // removal) before it ends: a start meanwhile waits for it, with the busy cursor, and then runs,
    // telling nothing. (A copy that runs on gets the message: claims().)
    void startWhileTheLastCopyEnds()
    {
        testing::TempProgramFolder folder;
        testing::ScriptedPrompter prompter;
        std::unique_ptr<SingleCopy> last = ClaimProgramFolder(folder.path(), prompter);
        QVERIFY(last);
        last->announceEnding();
        // The ending copy ends a while into the start's wait.
        bool busyWhileWaiting = false;
        QTimer ends;
        ends.setSingleShot(true);
        connect(&ends, &QTimer::timeout, this, [&] {
            busyWhileWaiting = QGuiApplication::overrideCursor()
                               && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            last.reset();
        });
        ends.start(300);

        std::unique_ptr<SingleCopy> next = ClaimProgramFolder(folder.path(), prompter);
        QVERIFY2(prompter.asked.isEmpty(), qPrintable(prompter.lastText()));
        QVERIFY(next);
        QVERIFY(busyWhileWaiting);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!last);
        QCOMPARE(testing::readFile(folder.file(SingleCopy::lockFileName())).split('\n').value(0),
                 QByteArray::number(QCoreApplication::applicationPid()));
        // The new copy is the one called to the front now.
        QSignalSpy nextFront(next.get(), &SingleCopy::frontRequested);
        testing::ScriptedPrompter later;
        QVERIFY(!ClaimProgramFolder(folder.path(), later));
        QTRY_COMPARE(nextFront.size(), 1);
    }

    // A lock of another user's that this user may not take over (QLockFile opens it to write before it
    // removes it, and a folder with the sticky bit lets only its owner remove it): while a running copy
    // keeps it, a start says that the program runs; once that copy has been killed, the start names
    // the lock and its owner (by name, or by number where it has no account) under 错误 and ends,
    // however the box is closed, leaving the lock as it was. Root's run killed in the user's own
    // folder, another user's in a shared folder with the sticky bit, and root's guard of a removal left
    // beside the user's lock cut short.
    void lockOfAnotherOwner_data()
    {
        QTest::addColumn<uint>("folderOwner");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<uint>("holder");  // whose killed copy left the file
        QTest::addColumn<QString>("held");  // the lock or its guard
        QTest::addColumn<QString>("owner");  // as the message names it
        QTest::addColumn<QString>("press");
        const QString lock = SingleCopy::lockFileName();
        const QString guard = lock + u".rmlock"_s;
        const QString other = QString::number(testing::kOtherUser);
        for (const QString& press : {u"确定"_s, u"<Esc>"_s, u"<close box>"_s}) {
            QTest::addRow("root's lock in the user's folder, %s", qPrintable(press))
                    << uint(testing::kUser) << 0755 << 0u << lock << u"root"_s << press;
            QTest::addRow("another user's lock in a shared folder with the sticky bit, %s", qPrintable(press))
                    << 0u << 01777 << uint(testing::kOtherUser) << lock << other << press;
            QTest::addRow("root's guard beside the user's cut lock, %s", qPrintable(press))
                    << uint(testing::kUser) << 0755 << 0u << guard << u"root"_s << press;
        }
    }
    void lockOfAnotherOwner()
    {
        QFETCH(uint, folderOwner);
        QFETCH(int, folderMode);
        QFETCH(uint, holder);
        QFETCH(QString, held);
        QFETCH(QString, owner);
        QFETCH(QString, press);
        testing::TempProgramFolder folder;
        QVERIFY(own(folder.path(), folderOwner, mode_t(folderMode)));
        const QString lockFile = folder.file(SingleCopy::lockFileName());
        if (held != SingleCopy::lockFileName()) {
            QVERIFY(testing::writeFile(lockFile, "Velmora\n"));
            QVERIFY(own(lockFile, testing::kUser, 0644));
        }
        LockHolder copy(folder.file(held), holder);
        QVERIFY(copy.holds());

        bool runs = true;
        QJsonArray seen = claimAs(testing::kUser, folder.path(), u"确定"_s, &runs);
        QVERIFY(!runs);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].toObject()[u"text"_s].toString(), u"系统已经在运行..."_s);

        QVERIFY(copy.kill());
        const QMap<QString, QString> before = testing::ownedState(folder.path());
        seen = claimAs(testing::kUser, folder.path(), press, &runs);
        QVERIFY(!runs);
        QCOMPARE(seen.size(), 1);
        const QJsonObject box = seen[0].toObject();
        QCOMPARE(box[u"text"_s].toString(), u"运行锁文件【"_s + folder.file(held) + u"】属于用户【"_s + owner
                                                + u"】,本用户无法接管,系统无法启动,请由其所有者或系统管理员删除后重新运行..."_s);
        QCOMPARE(box[u"caption"_s].toString(), u"错误"_s);
        QCOMPARE(box[u"icon"_s].toInt(), int(QMessageBox::Critical));
        QCOMPARE(box[u"buttons"_s].toVariant().toStringList(), QStringList{u"确定"_s});
        QCOMPARE(testing::ownedState(folder.path()), before);
    }

    // A lock that no running copy keeps, on a disk full to its last byte, where neither the guard of
    // its removal nor a new lock can be written: a killed copy's, one the full disk left empty, one cut
    // short, another machine's that the user said to take over. The start names the lock, that its disk
    // has no room and what to do (make room there) under 错误 and ends, however the box is closed,
    // leaving the disk as it was. With 1 MB free the next start takes the lock over.
    void lockWithoutRoom_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<QString>("press");
        for (const QString& lock : {u"a killed copy's"_s, u"left empty"_s, u"cut short"_s, u"another machine's, 是"_s})
            for (const QString& press : {u"确定"_s, u"<Esc>"_s, u"<close box>"_s})
                QTest::addRow("%s, %s", qPrintable(lock), qPrintable(press)) << lock << press;
    }
    void lockWithoutRoom()
    {
        QFETCH(QString, lock);
        QFETCH(QString, press);
        testing::MountedDisk disk(4 * 1024 * 1024);
        QVERIFY(disk.active());
        const QString program = disk.path() + u"/Velmora"_s;
        QVERIFY(QDir().mkpath(program));
        const QString lockFile = program + u'/' + SingleCopy::lockFileName();
        if (lock == u"a killed copy's"_s) {
            LockHolder copy(lockFile, 0);
            QVERIFY(copy.holds());
            QVERIFY(copy.kill());
        } else {
            QVERIFY(testing::writeFile(lockFile, lock == u"left empty"_s ? QByteArray()
                                                 : lock == u"cut short"_s  ? QByteArray("Velmora\n")
                                                                           : otherMachineLock));
        }
        const bool asked = lock == u"another machine's, 是"_s;
        QVERIFY(disk.fill());
        const QMap<QString, QString> before = folderState(program);
        {
            BoxAnswerer answerer(asked ? QStringList{u"是"_s, press} : QStringList{press});
            WidgetPrompter prompter;
            QVERIFY(!ClaimProgramFolder(program, prompter));
            QCOMPARE(answerer.seen.size(), asked ? 2 : 1);
            if (asked) {
                QCOMPARE(answerer.seen[0].icon, QMessageBox::Question);
                answerer.seen.removeFirst();
            }
            QCOMPARE(answerer.seen[0].text, u"运行锁文件【"_s + lockFile
                                                + u"】没有正在运行的系统使用,但所在磁盘已满,没有空间接管它,系统无法启动,"
                                                  u"请在该磁盘上删除或移走一些文件,腾出空间后重新运行..."_s);
            QCOMPARE(answerer.seen[0].caption, u"错误"_s);
            QCOMPARE(answerer.seen[0].icon, QMessageBox::Critical);
            QCOMPARE(answerer.seen[0].buttons, QStringList{u"确定"_s});
        }
        QCOMPARE(folderState(program), before);

        QFile filler(disk.path() + u"/filler"_s);
        QVERIFY(filler.resize(filler.size() - 1024 * 1024));
        testing::ScriptedPrompter prompter;
        prompter.answers.enqueue(core::MsgAnswer::Yes);
        const std::unique_ptr<SingleCopy> claim = ClaimProgramFolder(program, prompter);
        QCOMPARE(prompter.asked.size(), asked ? 1 : 0);
        QVERIFY(claim);
        QCOMPARE(testing::readFile(lockFile).split('\n').value(0), QByteArray::number(QCoreApplication::applicationPid()));
    }

    // A program folder where no lock file can be made (read-only, or gone) does not stop the program.
    void noLockPossibleStillRuns()
    {
        testing::ScriptedPrompter prompter;
        const QString missing = QDir::tempPath() + u"/velmora-no-such-folder-"_s
                                + QString::number(QCoreApplication::applicationPid());
        QVERIFY(ClaimProgramFolder(missing, prompter));
        QVERIFY(prompter.asked.isEmpty());
        QVERIFY(!QFileInfo::exists(missing));
    }

    // The start's questions come before anything else of the program, yet in its font, as every other
    // box is. (Last: it sets the program's look on this test's application.)
    void startQuestionsInTheProgramFont()
    {
        testing::TempProgramFolder folder;
        QVERIFY(testing::writeFile(folder.file(SingleCopy::lockFileName()), otherMachineLock));
        QVERIFY(!QApplication::font().families().contains(uiFontFamily()));
        BoxAnswerer answerer({u"否"_s});
        WidgetPrompter prompter;
        QVERIFY(!ClaimInProgramLook(*qApp, folder.path(), prompter));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Question);
        QCOMPARE(answerer.seen[0].fontFamilies.value(0), uiFontFamily());
    }

private:
    // The lock the real program wrote when it started from a folder of its own, whole: of a copy killed
    // since, and of one that runs for the rest of the test (m_running). False when none came.
    bool endedCopysLock()
    {
        if (m_endedLock.isEmpty()) {
            ProgramCopy copy;
            m_endedLock = lockWrittenBy(copy);
            copy.process.kill();
            copy.process.waitForFinished();
        }
        return !m_endedLock.isEmpty();
    }
    bool runningCopysLock()
    {
        if (m_runningLock.isEmpty())
            m_runningLock = lockWrittenBy(m_running);
        return !m_runningLock.isEmpty();
    }

    QByteArray m_endedLock;
    ProgramCopy m_running;
    QByteArray m_runningLock;
};

// The start of a test row, in a child of the test: claims `folder` with the program's message boxes,
// each answered by `press`, and writes the boxes it saw to its output. Ends with status 0 where the
// start ends, 1 where it would run.
int claimInChild(const QString& folder, const QString& press)
{
    QJsonArray boxes;
    bool runs = false;
    {
        BoxAnswerer answerer({press});
        WidgetPrompter prompter;
        runs = ClaimProgramFolder(folder, prompter) != nullptr;
        for (const SeenBox& box : std::as_const(answerer.seen))
            boxes.append(QJsonObject{{u"caption"_s, box.caption},
                                     {u"text"_s, box.text},
                                     {u"icon"_s, int(box.icon)},
                                     {u"buttons"_s, QJsonArray::fromStringList(box.buttons)}});
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 2;
    out.write(QJsonDocument(boxes).toJson());
    return runs ? 1 : 0;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--claim-child")
        return claimInChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSingleCopy test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singlecopy.moc"
