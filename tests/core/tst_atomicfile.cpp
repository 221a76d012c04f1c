// Atomic file writes: the new content replaces the old one whole, a failed write leaves the old file
// and no stray temporary file.
#include "TestFiles.h"
#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestAtomicFile : public QObject {
    Q_OBJECT

private:
    static QByteArray read(const QString& path) { return testing::readFile(path, "<unreadable>"); }

private slots:
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"错误信息.txt"_s);
        QVERIFY(core::writeFileAtomically(path, "first\r\n"));
        QCOMPARE(read(path), QByteArray("first\r\n"));
        QVERIFY(core::writeFileAtomically(path, "x"));
        QCOMPARE(read(path), QByteArray("x"));
        QVERIFY(core::writeFileAtomically(path, QByteArray()));
        QCOMPARE(read(path), QByteArray());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"错误信息.txt"_s});
    }

    void failureKeepsPrevious()
    {
        QTemporaryDir dir;
        // the target's folder does not exist
        QString error;
        QVERIFY(!core::writeFileAtomically(dir.filePath(u"no/such/file.txt"_s), "x", &error));
        QVERIFY(!error.isEmpty());
        // the target is a folder: it stays a folder with its content
        const QString folder = dir.filePath(u"target"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(core::writeFileAtomically(folder + u"/inside.txt"_s, "keep"));
        QVERIFY(!core::writeFileAtomically(folder, "x"));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(read(folder + u"/inside.txt"_s), QByteArray("keep"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
