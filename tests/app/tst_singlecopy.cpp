// One running copy per program folder. The first copy is the real program, started as a child process
// from a program folder of its own; the second start runs the program's own routine with a scripted
// prompter, so its message does not wait for a click, or with the program's message boxes answered
// by a click, a key or the close box.
#include "FolderState.h"
#include "ProgramCopy.h"
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"
#include "XDisplay.h"
#include "app/SingleCopy.h"
#include "shell/views/WidgetPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTimer>
#include <QtTest>

#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList kindKeys = {u"VLMRNXL"_s, u"VLMRNBG"_s, u"VLMRNYX"_s, u"VLMRNBL"_s,
                              u"VLMRNDD"_s, u"VLMRNZR"_s, u"VLMRNZX"_s};

using testing::folderState;
using testing::ProgramCopy;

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

// A message box the program showed, as the user saw it.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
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
        SeenBox shown{box->windowTitle(), box->text(), box->icon(), {}};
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

    // A lock file this machine wrote, cut short by a power cut after its host name: it is this
    // machine's, whatever the cut left of the lines after the host name. With its copy gone the start
    // takes it over, as it does any lock of a copy that ended; with its copy running the start says
    // so. Either way it never asks about another computer.
    void cutLockOfThisMachine_data()
    {
        QTest::addColumn<int>("line");  // the line the cut is in, from 0
        QTest::addColumn<int>("kept");  // the bytes of that line before the cut; -1: all but its line end
        QTest::addColumn<bool>("copyRuns");
        for (const bool copyRuns : {false, true}) {
            const char* copy = copyRuns ? "its copy runs" : "its copy was killed";
            QTest::addRow("cut inside the machine id, %s", copy) << 3 << 5 << copyRuns;
            QTest::addRow("cut before the host name's line end, %s", copy) << 2 << -1 << copyRuns;
            QTest::addRow("cut after the host name, %s", copy) << 3 << 0 << copyRuns;
            QTest::addRow("cut inside the boot id, %s", copy) << 4 << 5 << copyRuns;
        }
    }
    void cutLockOfThisMachine()
    {
        QFETCH(int, line);
        QFETCH(int, kept);
        QFETCH(bool, copyRuns);
        ProgramCopy first;
        QVERIFY(first.lay());
        QVERIFY(first.start());
        if (!copyRuns) {
            first.process.kill();
            QVERIFY(first.process.waitForFinished());
        }
        const QString lockFile = first.folder.file(SingleCopy::lockFileName());
        const QByteArray whole = testing::readFile(lockFile);
        const QList<QByteArray> lines = whole.split('\n');
        QVERIFY2(lines.size() > line + 1 && lines[2] == QSysInfo::machineHostName().toUtf8(), whole.constData());
        QByteArray cut;
        for (int i = 0; i < line; ++i)
            cut += lines[i] + '\n';
        cut += kept < 0 ? lines[line] : lines[line].left(kept);
        // In place, as the cut file stands: a running copy keeps its hold on it.
        QVERIFY(testing::writeFile(lockFile, cut));

        testing::ScriptedPrompter prompter;
        std::unique_ptr<SingleCopy> claim = ClaimProgramFolder(first.folder.path(), prompter);
        if (copyRuns) {
            QVERIFY(!claim);
            QCOMPARE(prompter.asked.size(), 1);
            QCOMPARE(prompter.lastText(), u"系统已经在运行..."_s);
            QCOMPARE(testing::readFile(lockFile), cut);
            QCOMPARE(first.process.state(), QProcess::Running);
        } else {
            QVERIFY(claim);
            QVERIFY2(prompter.asked.isEmpty(), qPrintable(prompter.lastText()));
            QCOMPARE(testing::readFile(lockFile).split('\n').value(0),
                     QByteArray::number(QCoreApplication::applicationPid()));
        }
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

    // A lock naming another machine, with no copy running here: the start asks whether to run anyway.
    // Yes takes the lock over unless its holder still keeps it; No, Esc and the close box end the
    // start, saying nothing more and leaving every file of the folder as it was.
    // A lock cut inside its machine id whose host name is this machine's but whose id is another's (a
    // machine of the same host name, as a cloned one): the start asks about that other computer.
    void cutLockOfAnotherMachineOfThisName()
    {
        testing::TempProgramFolder folder;
        const QString lockFile = folder.file(SingleCopy::lockFileName());
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        QByteArray otherId = QSysInfo::machineUniqueId();
        otherId = otherId.isEmpty() ? QByteArray("x") : QByteArray(1, otherId.at(0) == 'z' ? 'y' : 'z') + otherId.mid(1);
        const QByteArray cut = "4242\nVelmora\n" + host + '\n' + otherId.left(5);
        QVERIFY(testing::writeFile(lockFile, cut));
        testing::ScriptedPrompter prompter;
        prompter.answers.enqueue(core::MsgAnswer::No);
        std::unique_ptr<SingleCopy> claim = ClaimProgramFolder(folder.path(), prompter);
        QVERIFY(!claim);
        QCOMPARE(prompter.asked.size(), 1);
        QVERIFY2(prompter.lastText().contains(u"另一台计算机【"_s + QString::fromUtf8(host) + u'】'), qPrintable(prompter.lastText()));
        QCOMPARE(testing::readFile(lockFile), cut);
    }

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
        if (const QStringList missing = testing::XDisplay::missingTools(); !missing.isEmpty()) {
            const QString why = u"needs "_s + missing.join(u", "_s) + u" (scripts/setup.sh installs them)"_s;
            if (qgetenv("CI") == "true")
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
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
};

QTEST_MAIN(TestSingleCopy)
#include "tst_singlecopy.moc"
