// Atomic file writes and copies: the new content replaces the old one whole, a failed write or copy
// leaves the old file and no stray temporary file.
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

    void copiesAndReplaces()
    {
        QTemporaryDir dir;
        // Larger than one piece of the stream and not a whole number of pieces.
        QByteArray bytes;
        for (int i = 0; bytes.size() < 3 * 1024 * 1024 + 17; ++i)
            bytes += QByteArray::number(i) + '\n';
        const QString source = dir.filePath(u"方案.PDF"_s);
        QVERIFY(testing::writeFile(source, bytes));
        const QString target = dir.filePath(u"sub/勘查实施方案.PDF"_s);
        QVERIFY(QDir().mkpath(dir.filePath(u"sub"_s)));
        QVERIFY(testing::writeFile(target, "older copy"));
        QVERIFY(core::copyFileAtomically(source, target));
        QCOMPARE(read(target), bytes);
        QCOMPARE(QDir(dir.filePath(u"sub"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"勘查实施方案.PDF"_s});
    }

    void failedCopyKeepsPrevious_data()
    {
        QTest::addColumn<QString>("source");  // "" for the test's own source file
        QTest::addColumn<bool>("targetIsFolder");
        QTest::newRow("source missing") << u"/no/such/source.pdf"_s << false;
        QTest::newRow("source is a folder") << u"/"_s << false;
        // Opens, then fails to read: the temporary file already exists when the copy fails.
        QTest::newRow("source unreadable") << u"/proc/self/mem"_s << false;
        // Written whole, then the rename fails.
        QTest::newRow("target is a folder") << QString() << true;
    }

    void failedCopyKeepsPrevious()
    {
        QFETCH(QString, source);
        QFETCH(bool, targetIsFolder);
        QTemporaryDir dir;
        if (source.isEmpty()) {
            source = dir.filePath(u"source.pdf"_s);
            QVERIFY(testing::writeFile(source, "new"));
        }
        const QString target = dir.filePath(u"target/营业执照.pdf"_s);
        QVERIFY(QDir().mkpath(dir.filePath(u"target"_s)));
        if (targetIsFolder)
            QVERIFY(QDir().mkpath(target));
        else
            QVERIFY(testing::writeFile(target, "older copy"));
        QString error;
        QVERIFY(!core::copyFileAtomically(source, target, &error));
        QVERIFY(!error.isEmpty());
        if (targetIsFolder)
            QVERIFY(QFileInfo(target).isDir());
        else
            QCOMPARE(read(target), QByteArray("older copy"));
        QCOMPARE(QDir(dir.filePath(u"target"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"营业执照.pdf"_s});
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
