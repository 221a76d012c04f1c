// Atomic file writes and copies: the new content replaces the old one whole and durably, a failed
// write or copy leaves the old file and no stray temporary file, and a write stopped at any step
// leaves the old or the new file whole and at most a temporary file the folder's clean-up recognises.
#include "FileSizeLimit.h"
#include "MountedDisk.h"
#include "PermissionsApply.h"
#include "TestFiles.h"
#include "core/DiskSync.h"
#include "core/AtomicFile.h"
#include "core/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;

class TestAtomicFile : public QObject {
    Q_OBJECT

private:
    static QByteArray read(const QString& path) { return testing::readFile(path, "<unreadable>"); }

    static QStringList entries(const QString& folder)
    {
        QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    // Replaces `target` by `bytes` the way the row's operation does: a write, a copy from a source
    // beside the folder, or a staged file renamed over it.
    static bool replace(const QString& how, const QString& target, const QByteArray& bytes, QString* error,
                        QString* notDurable = nullptr)
    {
        if (how == u"write"_s)
            return core::writeFileAtomically(target, bytes, error, notDurable);
        const QString source = QFileInfo(target).dir().filePath(u"../source.bin"_s);
        if (how == u"copy"_s)
            return testing::writeFile(source, bytes) && core::copyFileAtomically(source, target, error, notDurable);
        const QString staged = core::temporaryPathFor(target, core::TemporaryPurpose::Staged);
        return testing::writeFile(staged, bytes) && core::renameFileDurably(staged, target, error, notDurable);
    }

    static void addOperationColumn()
    {
        QTest::addColumn<QString>("how");
        for (const char* how : {"write", "copy", "rename"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }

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
        QCOMPARE(error, u"文件太大"_s);
        QCOMPARE(read(target), previous);
        QCOMPARE(QDir(dir.filePath(u"target"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"VLMRN.xck"_s});
        // With room again the same write succeeds whole.
        QVERIFY(copy ? core::copyFileAtomically(source, target) : core::writeFileAtomically(target, bytes));
        QCOMPARE(read(target), bytes);
    }

    // A write, a copy or a staged rename that the system refuses, at whichever of its steps (making
    // the temporary file, writing it, renaming it), gives the reason in the program's words; the
    // previous file stays.
    void refusedGivesItsReason_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("reason");
        const QString readOnly = u"只读文件系统"_s;
        const QString permission = u"没有访问权限"_s;
        const QString missing = u"文件或文件夹不存在"_s;
        for (const QString how : {u"write"_s, u"copy"_s, u"rename"_s}) {
            const QByteArray h = how.toLatin1();
            QTest::addRow("%s over a file on a read-only disk", h.data()) << how << u"read-only disk"_s << readOnly;
            QTest::addRow("%s a new file on a read-only disk", h.data())
                << how << u"read-only disk, new file"_s << readOnly;
            QTest::addRow("%s into a folder without write permission", h.data())
                << how << u"folder without write permission"_s << permission;
            QTest::addRow("%s to a name too long", h.data()) << how << u"name too long"_s << u"文件名太长"_s;
            if (how == u"rename"_s)
                continue;  // a rename needs no room, no write permission on the file, and a staged file beside it
            QTest::addRow("%s on a full disk", h.data()) << how << u"full disk"_s << u"磁盘空间不足"_s;
            QTest::addRow("%s over a file without write permission", h.data())
                << how << u"file without write permission"_s << permission;
            QTest::addRow("%s into a missing folder", h.data()) << how << u"missing folder"_s << missing;
        }
        QTest::newRow("copy from a missing source") << u"copy"_s << u"missing source"_s << missing;
        QTest::newRow("copy from a source that fails to read")
            << u"copy"_s << u"source that fails to read"_s << u"磁盘读写错误"_s;
    }

    void refusedGivesItsReason()
    {
        QFETCH(QString, how);
        QFETCH(QString, trouble);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        testing::MountedDisk disk(16 * 1024);
        QVERIFY(disk.active());
        const bool onTheDisk = trouble.startsWith(u"read-only disk"_s) || trouble == u"full disk"_s;
        const QString folder = onTheDisk ? disk.path() + u"/申报材料"_s : dir.filePath(u"申报材料"_s);
        QVERIFY(QDir().mkpath(folder));
        QString target = folder + u"/VLMRN.xck"_s;
        if (trouble == u"name too long"_s)
            target = folder + u'/' + u"图"_s.repeated(86);  // 258 bytes
        if (trouble == u"missing folder"_s)
            target = folder + u"/gone/VLMRN.xck"_s;
        const QByteArray previous = "previous content, still whole\r\n";
        const bool replacing = !trouble.endsWith(u"new file"_s) && trouble != u"name too long"_s
                               && trouble != u"missing folder"_s;
        if (replacing)
            QVERIFY(testing::writeFile(target, previous));
        const QByteArray bytes(trouble == u"full disk"_s ? 100000 : 100, 'n');
        QString source = dir.filePath(u"勘查实施方案.pdf"_s);
        QVERIFY(testing::writeFile(source, bytes));
        if (trouble == u"missing source"_s)
            source = dir.filePath(u"gone.pdf"_s);
        if (trouble == u"source that fails to read"_s)
            source = u"/proc/self/mem"_s;
        const QString staged = core::temporaryPathFor(target, core::TemporaryPurpose::Staged);
        if (how == u"rename"_s)
            QVERIFY(testing::writeFile(staged, bytes));
        if (trouble.startsWith(u"read-only disk"_s))
            QVERIFY(disk.makeReadOnly());
        if (trouble == u"file without write permission"_s)
            QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
        const QFileDevice::Permissions open = QFile::permissions(folder);
        if (trouble == u"folder without write permission"_s)
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        QString error;
        bool done = true;
        {
            testing::PermissionsApply permissions;  // also when the test runs as root
            QVERIFY(permissions.active());
            if (how == u"write"_s)
                done = core::writeFileAtomically(target, bytes, &error);
            else if (how == u"copy"_s)
                done = core::copyFileAtomically(source, target, &error);
            else
                done = core::renameFileDurably(staged, target, &error);
        }
        if (trouble == u"folder without write permission"_s)
            QVERIFY(QFile::setPermissions(folder, open));
        QVERIFY(!done);
        QCOMPARE(error, reason);
        if (replacing)
            QCOMPARE(read(target), previous);
        QStringList kept;  // no temporary file of the program's own is left
        if (replacing)
            kept << u"VLMRN.xck"_s;
        if (how == u"rename"_s)
            kept << QFileInfo(staged).fileName();  // the caller's, to try again or remove
        kept.sort();
        QCOMPARE(entries(folder), kept);
    }

    // Every temporary file is named so that its purpose and its target can be read back from the name;
    // a name too long for one file name leaves the target out.
    void temporaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("staged");
        QTest::addColumn<bool>("carriesName");
        QTest::newRow("written") << u"勘查实施方案.PDF"_s << false << true;
        QTest::newRow("staged") << u"勘查实施方案.PDF"_s << true << true;
        QTest::newRow("a name ending in .tmp") << u"x.tmp"_s << false << true;
        QTest::newRow("a name that begins like a temporary one") << u".velmora-w12345678.tmp"_s << true << true;
        QTest::newRow("232 letters, the longest carried") << u"a"_s.repeated(232) << false << true;
        QTest::newRow("233 letters") << u"a"_s.repeated(233) << true << false;
        QTest::newRow("76 Chinese characters and .pdf, the longest carried") << u"图"_s.repeated(76) + u".pdf"_s
                                                                             << false << true;
        QTest::newRow("85 Chinese characters") << u"图"_s.repeated(85) << false << false;
    }

    void temporaryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, staged);
        QFETCH(bool, carriesName);
        QTemporaryDir dir;
        const QString target = dir.filePath(name);
        const auto purpose = staged ? core::TemporaryPurpose::Staged : core::TemporaryPurpose::Write;
        const QString path = core::temporaryPathFor(target, purpose);
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(target).absolutePath());
        const QString fileName = QFileInfo(path).fileName();
        QVERIFY2(QFile::encodeName(fileName).size() <= 255, qPrintable(fileName));
        QVERIFY(fileName.startsWith(staged ? u".velmora-s"_s : u".velmora-w"_s));
        const core::TemporaryName parsed = core::parseTemporaryName(fileName);
        QVERIFY(parsed.temporary);
        QCOMPARE(parsed.purpose, purpose);
        QCOMPARE(parsed.targetName, carriesName ? name : QString());
        // the file system takes the name, and another call draws another one
        QVERIFY(testing::writeFile(path, "x"));
        QVERIFY(core::temporaryPathFor(target, purpose) != path);
    }

    // Names the program does not make are not taken for its temporary files.
    void otherNamesAreNotTemporary_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a document") << u"勘查实施方案.pdf"_s;
        QTest::newRow("neither written nor staged") << u".velmora-x12345678.tmp"_s;
        QTest::newRow("capital letters") << u".velmora-wABCDEFGH.tmp"_s;
        QTest::newRow("seven random characters") << u".velmora-w1234567.tmp"_s;
        QTest::newRow("nine random characters") << u".velmora-w123456789.tmp"_s;
        QTest::newRow("an empty target name") << u".velmora-w12345678-.tmp"_s;
        QTest::newRow("no .tmp") << u".velmora-w12345678-a.pdf"_s;
        QTest::newRow("an older program's temporary name") << u".a.pdf.1x2y3z"_s;
    }

    void otherNamesAreNotTemporary()
    {
        QFETCH(QString, name);
        QVERIFY(!core::parseTemporaryName(name).temporary);
    }

    // The folder is synced after the rename. A failed sync replaces the file all the same: it is told
    // apart from a failure, with the system's reason and not the file's name (the caller names it),
    // and it is not kept for the next write.
    void folderSyncFailureIsReported_data() { addOperationColumn(); }

    void folderSyncFailureIsReported()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString target = dir.filePath(u"target/VLMRNXL.xml"_s);
        QVERIFY(testing::writeFile(target, "old"));
        core::failNextFolderSync(u"the disk went away"_s);
        QString error;
        QString notDurable;
        QVERIFY(replace(how, target, "new", &error, &notDurable));
        QCOMPARE(notDurable, u"the disk went away"_s);
        QCOMPARE(error, QString());
        QCOMPARE(read(target), QByteArray("new"));
        QCOMPARE(entries(dir.filePath(u"target"_s)), QStringList{u"VLMRNXL.xml"_s});
        QVERIFY(replace(how, target, "newer", &error, &notDurable));
        QCOMPARE(notDurable, QString());
        QCOMPARE(read(target), QByteArray("newer"));
    }

    // A folder this user may write but not read (0300) cannot be opened to be synced: the file is
    // replaced all the same and nothing is reported.
    void writeOnlyFolderTakesTheFile_data() { addOperationColumn(); }

    void writeOnlyFolderTakesTheFile()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"target"_s);
        const QString target = folder + u"/VLMRNXL.xml"_s;
        QVERIFY(testing::writeFile(target, "old"));
        const QString source = dir.filePath(u"source.bin"_s);
        QVERIFY(testing::writeFile(source, "new"));
        const QString staged = core::temporaryPathFor(target, core::TemporaryPurpose::Staged);
        if (how == u"rename"_s)
            QVERIFY(testing::writeFile(staged, "new"));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        bool replaced = false;
        bool folderSynced = false;
        QString error = u"untouched"_s;
        QString notDurable = u"untouched"_s;
        {
            testing::PermissionsApply permissions;  // also when the test runs as root
            QVERIFY(permissions.active());
            folderSynced = core::syncFolderToDisk(folder);
            if (how == u"write"_s)
                replaced = core::writeFileAtomically(target, "new", &error, &notDurable);
            else if (how == u"copy"_s)
                replaced = core::copyFileAtomically(source, target, &error, &notDurable);
            else
                replaced = core::renameFileDurably(staged, target, &error, &notDurable);
        }
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(folderSynced);
        QVERIFY2(replaced, qPrintable(error));
        QCOMPARE(notDurable, QString());
        QCOMPARE(read(target), QByteArray("new"));
        QCOMPARE(entries(folder), QStringList{u"VLMRNXL.xml"_s});
    }

    // A failed sync of the written file keeps the old file byte for byte and reports the reason.
    void fileSyncFailureKeepsPrevious_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("write") << false;
        QTest::newRow("copy") << true;
    }

    void fileSyncFailureKeepsPrevious()
    {
        QFETCH(bool, copy);
        QTemporaryDir dir;
        const QString target = dir.filePath(u"target/错误信息.txt"_s);
        const QByteArray previous("previous\r\n\0whole", 16);
        QVERIFY(testing::writeFile(target, previous));
        core::failNextFileSync(u"Input/output error"_s);
        QString error;
        QVERIFY(!replace(copy ? u"copy"_s : u"write"_s, target, "new", &error));
        QCOMPARE(error, u"Input/output error"_s);
        QCOMPARE(read(target), previous);
        QCOMPARE(entries(dir.filePath(u"target"_s)), QStringList{u"错误信息.txt"_s});
    }

    // A rename that cannot be made leaves both files as they were.
    // A temporary file that holds fewer bytes than were written is not renamed over the target: the
    // reason says so in the program's words.
    void shortFileKeepsPrevious()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"申请.txt"_s);
        QVERIFY(testing::writeFile(target, "old"));
        core::FileReplacement replacement(target);
        QVERIFY(replacement.open());
        QCOMPARE(replacement.file().write("abc"), 3);
        QString error;
        QVERIFY(!replacement.commit(&error, 5));
        QCOMPARE(error, u"写入磁盘的只有3字节,应为5字节"_s);
        QCOMPARE(read(target), QByteArray("old"));
        QCOMPARE(entries(dir.path()), QStringList{u"申请.txt"_s});
    }

    void failedRenameKeepsBoth()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"folder"_s);
        QVERIFY(QDir().mkpath(target + u"/inside"_s));
        const QString staged = core::temporaryPathFor(target, core::TemporaryPurpose::Staged);
        QVERIFY(testing::writeFile(staged, "staged"));
        QString error;
        QVERIFY(!core::renameFileDurably(staged, target, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(read(staged), QByteArray("staged"));
        QVERIFY(QFileInfo(target + u"/inside"_s).isDir());
    }

    // A write, a copy or a staged rename stopped at each of its steps in turn, as a killed program
    // would stop: the target holds its whole old or whole new bytes, and the only other thing left is
    // a temporary file that names its target.
    void interruptedAtEveryStep_data() { addOperationColumn(); }

    void interruptedAtEveryStep()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"target"_s);
        const QString name = u"勘查实施方案.pdf"_s;
        const QString target = folder + u"/"_s + name;
        const QByteArray previous = "previous content\r\n";
        // more than two pieces of a write, the last one short
        QByteArray bytes(2 * 1024 * 1024 + 3, 'n');
        for (int i = 0; i < bytes.size(); i += 4099)
            bytes[i] = char('a' + i % 26);

        QVERIFY(testing::writeFile(target, previous));
        core::interruptFileOperationAt(0);
        QVERIFY(replace(how, target, bytes, nullptr));
        const int steps = core::fileOperationsSoFar();
        // open, three pieces, file sync, rename, folder sync; a staged file only renames and syncs
        QCOMPARE(steps, how == u"rename"_s ? 2 : 7);

        for (int n = 1; n <= steps + 1; ++n) {
            QVERIFY(testing::writeFile(target, previous));
            for (const QString& entry : entries(folder))
                if (entry != name)
                    QVERIFY(QFile::remove(folder + u"/"_s + entry));
            core::interruptFileOperationAt(n);
            QString error;
            const bool done = replace(how, target, bytes, &error);
            QCOMPARE(done, n > steps);
            if (!done)
                QCOMPARE(error, u"interrupted"_s);
            // the rename is the step before the last one
            QCOMPARE(read(target) == bytes ? "new" : read(target) == previous ? "old" : "neither",
                     n >= steps ? "new" : "old");
            const QStringList left = entries(folder);
            QVERIFY2(left.contains(name), qPrintable(left.join(u", "_s)));
            QVERIFY2(left.size() <= 2, qPrintable(left.join(u", "_s)));
            for (const QString& entry : left) {
                if (entry == name)
                    continue;
                const core::TemporaryName parsed = core::parseTemporaryName(entry);
                QVERIFY2(parsed.temporary, qPrintable(entry));
                QCOMPARE(parsed.targetName, name);
                QCOMPARE(parsed.purpose,
                         how == u"rename"_s ? core::TemporaryPurpose::Staged : core::TemporaryPurpose::Write);
            }
            // a write stops before it reaches its temporary file only at its first step
            if (how != u"rename"_s)
                QCOMPARE(left.size(), n > 1 && n < steps ? 2 : 1);
        }
        core::interruptFileOperationAt(0);
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
