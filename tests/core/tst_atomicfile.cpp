// Atomic file writes and copies: the new content replaces the old one whole, a failed write or copy
// leaves the old file and no stray temporary file.
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <optional>
#include <cstring>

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

    // A name as long as the file system allows (255 bytes) is written, replaced and copied over.
    void longestName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("85 Chinese characters") << u"图"_s.repeated(85);
        QTest::newRow("83 Chinese characters and .jpeg") << u"图"_s.repeated(83) + u".jpeg"_s;
        QTest::newRow("251 letters and .pdf") << u"a"_s.repeated(251) + u".pdf"_s;
        QTest::newRow("246 letters, the longest with a temporary name after it") << u"a"_s.repeated(246);
    }

    void longestName()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(core::writeFileAtomically(path, "first"));
        QVERIFY(core::writeFileAtomically(path, "second"));
        QCOMPARE(read(path), QByteArray("second"));
        const QString source = dir.filePath(u"source.pdf"_s);
        QVERIFY(testing::writeFile(source, "copied"));
        QVERIFY(core::copyFileAtomically(source, path));
        QCOMPARE(read(path), QByteArray("copied"));
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QStringList expected{name, u"source.pdf"_s};
        expected.sort();
        QCOMPARE(files, expected);  // no temporary file stays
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

    // A link at the target: written through as a save to a linked file expects, or, inside a folder
    // whose links are replaced, replaced by a regular file with nothing written where it pointed.
    void linkAtTheTarget_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("dangling");
        for (const bool copy : {false, true}) {
            const char* how = copy ? "copy" : "write";
            QTest::addRow("%s through a link", how) << copy << false << false;
            QTest::addRow("%s through a link to no file", how) << copy << false << true;
            QTest::addRow("%s over a link, replaced", how) << copy << true << false;
            QTest::addRow("%s over a link to no file, replaced", how) << copy << true << true;
        }
    }

    void linkAtTheTarget()
    {
        QFETCH(bool, copy);
        QFETCH(bool, replaced);
        QFETCH(bool, dangling);
        QTemporaryDir dir;
        const QString source = dir.filePath(u"source.pdf"_s);
        QVERIFY(testing::writeFile(source, "new"));
        const QString outside = dir.filePath(u"outside/someone's.txt"_s);
        QVERIFY(QDir().mkpath(dir.filePath(u"outside"_s)));
        if (!dangling)
            QVERIFY(testing::writeFile(outside, "someone else's file"));
        const QString folder = dir.filePath(u"storage"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString link = folder + u"/材料清单.txt"_s;
        QVERIFY(QFile::link(outside, link));

        {
            std::optional<core::LinksReplacedInside> scope;
            if (replaced)
                scope.emplace(folder);
            QVERIFY(copy ? core::copyFileAtomically(source, link) : core::writeFileAtomically(link, "new"));
            // A folder beside it, whose name only begins like it, is not in the scope.
            const QString beside = dir.filePath(u"storage 2/link"_s);
            QVERIFY(QDir().mkpath(QFileInfo(beside).path()));
            QVERIFY(QFile::link(dir.filePath(u"outside/beside.txt"_s), beside));
            QVERIFY(core::writeFileAtomically(beside, "through"));
            QCOMPARE(read(dir.filePath(u"outside/beside.txt"_s)), QByteArray("through"));
        }
        QCOMPARE(read(link), QByteArray("new"));
        QCOMPARE(QFileInfo(link).isSymLink(), !replaced);
        QCOMPARE(read(outside), replaced ? (dangling ? QByteArray("<unreadable>") : QByteArray("someone else's file"))
                                         : QByteArray("new"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{u"材料清单.txt"_s});
    }

    // The new file keeps the permissions of the one it replaces.
    void keepsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"VLMRN.xck"_s);
        QVERIFY(testing::writeFile(path, "old"));
        const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, mode));
        QVERIFY(core::writeFileAtomically(path, "new"));
        const QFileDevice::Permissions notUser(0x7077);  // the "user" bits depend on who runs the test
        QCOMPARE(QFile::permissions(path) & notUser, mode);
    }

    // A disk that fills during the write: bytes that fit in the write buffer, bytes that pass it, a
    // disk with no room at all. The write is reported with its reason and the previous file stays.
    void fullDiskKeepsPrevious_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("room");
        for (const bool copy : {false, true}) {
            const char* how = copy ? "copy" : "write";
            QTest::addRow("%s 100 bytes, room for 40", how) << copy << 100 << 40;
            QTest::addRow("%s 9000 bytes, room for 4096", how) << copy << 9000 << 4096;
            QTest::addRow("%s 16000 bytes, room for 8192", how) << copy << 16000 << 8192;
            QTest::addRow("%s 16384 bytes, room for one less", how) << copy << 16384 << 16383;
            QTest::addRow("%s 100000 bytes, room for 65536", how) << copy << 100000 << 65536;
            QTest::addRow("%s 3 MB, room for 1 MB", how) << copy << 3 * 1024 * 1024 + 5 << 1024 * 1024;
            QTest::addRow("%s 100 bytes, no room", how) << copy << 100 << 0;
        }
    }

    void fullDiskKeepsPrevious()
    {
        QFETCH(bool, copy);
        QFETCH(int, size);
        QFETCH(int, room);
        QTemporaryDir dir;
        QByteArray bytes(size, 'n');
        for (int i = 0; i < size; i += 97)
            bytes[i] = char('a' + i % 26);
        const QString source = dir.filePath(u"source/勘查实施方案.pdf"_s);
        QVERIFY(testing::writeFile(source, bytes));
        const QString target = dir.filePath(u"target/VLMRN.xck"_s);
        const QByteArray previous = "previous content, still whole\r\n";
        QVERIFY(testing::writeFile(target, previous));

        QString error;
        bool written = false;
        {
            testing::FileSizeLimit limit{rlim_t(room)};
            QVERIFY(limit.active());
            written = copy ? core::copyFileAtomically(source, target, &error)
                           : core::writeFileAtomically(target, bytes, &error);
        }
        QVERIFY(!written);
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));
        QCOMPARE(read(target), previous);
        QCOMPARE(QDir(dir.filePath(u"target"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"VLMRN.xck"_s});
        // With room again the same write succeeds whole.
        QVERIFY(copy ? core::copyFileAtomically(source, target) : core::writeFileAtomically(target, bytes));
        QCOMPARE(read(target), bytes);
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
