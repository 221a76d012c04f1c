// One running copy per program folder. The first copy is the real program, started as a child process
// from a program folder of its own; the second start runs the program's own routine with a scripted
// prompter, so its message does not wait for a click.
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"
#include "app/SingleCopy.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList kindKeys = {u"VLMRNXL"_s, u"VLMRNBG"_s, u"VLMRNYX"_s, u"VLMRNBL"_s,
                              u"VLMRNDD"_s, u"VLMRNZR"_s, u"VLMRNZX"_s};

// Every file and folder below `root` with its bytes and its last change.
QMap<QString, QString> folderState(const QString& root)
{
    QMap<QString, QString> state;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        QString value = info.lastModified().toString(Qt::ISODateWithMs);
        if (info.isFile())
            value += u' ' + QString::fromLatin1(testing::readFile(info.filePath()).toBase64());
        state.insert(info.filePath().mid(root.size()), value);
    }
    return state;
}

// The real program, laid out in a program folder of its own and started from there.
class ProgramCopy {
public:
    bool lay()
    {
        for (const QString& part : {u"DICT"_s, u"xmlmb"_s, u"help"_s, u"Velmora"_s})
            if (!folder.seed(part))
                return false;
        return QFile::setPermissions(folder.file(u"Velmora"_s),
                                     QFile::permissions(folder.file(u"Velmora"_s)) | QFile::ExeOwner);
    }
    // Starts it and waits until it holds the folder: the lock its own and the working folders made.
    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(folder.file(u"Velmora"_s), {});
        if (!process.waitForStarted())
            return false;
        // Generous for a loaded machine or a sanitizer build; a start that works ends the wait at once.
        const QDeadlineTimer deadline(std::chrono::minutes(2));
        while (!deadline.hasExpired()) {
            const QByteArray lock = testing::readFile(folder.file(SingleCopy::lockFileName()));
            if (lock.split('\n').value(0) == QByteArray::number(process.processId())
                && QFileInfo(folder.file(u"tempZip/VLMRNZX"_s)).isDir())
                return true;
            if (process.state() != QProcess::Running)
                return false;
            QTest::qWait(50);
        }
        return false;
    }
    ~ProgramCopy()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    testing::TempProgramFolder folder;
    QProcess process;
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
