// Path parts, the file test, and folder tree creation and deletion.
#include "shell/FolderUtilities.h"
#include "shell/PathUtilities.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// These tests check path splitting, the file test, folder creation and folder tree removal against
// real temporary folders.
class TestFileUtilities : public QObject {
    Q_OBJECT

private slots:
    // Both separator styles are accepted. A drive root keeps its backslash, a bare name gives "/",
    // and a single trailing separator is dropped before the parent is taken.
    void parentFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("drive root") << u"C:\\a.txt"_s << u"C:\\"_s;
        QTest::newRow("windows folder") << u"C:\\dir\\a.txt"_s << u"C:\\dir"_s;
        QTest::newRow("no separator") << u"abc"_s << u"/"_s;
        QTest::newRow("posix root") << u"/a.txt"_s << u"/"_s;
        QTest::newRow("posix folder") << u"/work/DICT/系统词典.db"_s << u"/work/DICT"_s;
        QTest::newRow("mixed separators") << u"/work\\DICT/x"_s << u"/work\\DICT"_s;
        QTest::newRow("trailing separator") << u"/work/DICT/"_s << u"/work/DICT"_s;
    }
    void parentFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(ParentFolder(path), expected);
    }

    // The name is the text after the last separator of either style, and it is empty when the path
    // ends in a separator.
    void fileNameOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"abc"_s << u"abc"_s;
        QTest::newRow("ends with separator") << u"C:\\dir\\"_s << QString();
        QTest::newRow("windows") << u"C:\\dir\\a.txt"_s << u"a.txt"_s;
        QTest::newRow("posix") << u"/work/DICT/系统词典.db"_s << u"系统词典.db"_s;
    }
    void fileNameOf()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(FileNameOf(path), expected);
    }

    // The extension is the text after the last dot in the name part only. A dot in a folder name
    // does not count, letter case is kept, a trailing dot gives an empty result, and a leading-dot
    // name such as ".xck" gives "xck".
    void fileExt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dot only in folder") << u"C:\\a.b\\file"_s << QString();
        QTest::newRow("dot only in posix folder") << u"/a.b/file"_s << QString();
        QTest::newRow("case kept") << u"C:\\a\\file.TXT"_s << u"TXT"_s;
        QTest::newRow("ends in dot") << u"/a/file."_s << QString();
        QTest::newRow("last dot") << u"/a/x.tar.gz"_s << u"gz"_s;
        QTest::newRow("no dot") << u"file"_s << QString();
        QTest::newRow("hidden-style name") << u"/a/.xck"_s << u"xck"_s;
    }
    void fileExt()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(GetFileExt(path), expected);
    }

    // FileExists is true for a readable regular file, including an empty one. It is false for a
    // folder, an empty path or a missing file, and checking a missing file must not create it.
    void fileExists()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"报盘.txt"_s);
        QVERIFY(testing::writeFile(file, "x"));
        QVERIFY(testing::writeFile(dir.filePath(u"empty"_s), QByteArray()));
        QVERIFY(FileExists(file));
        QVERIFY(FileExists(dir.filePath(u"empty"_s)));
        QVERIFY(!FileExists(dir.filePath(u"missing.txt"_s)));
        QVERIFY(!FileExists(dir.path()));
        QVERIFY(!FileExists(QString()));
        QVERIFY(!QFile::exists(dir.filePath(u"missing.txt"_s)));  // nothing created
        if (getuid() != 0) {  // root reads anything
            // With only owner write permission the file still exists but cannot be read, and
            // FileExists must return false, so the test is about readability and not only
            // presence.
            QFile::setPermissions(file, QFileDevice::WriteOwner);
            QVERIFY(!FileExists(file));
        }
    }

    // MakeDirs still creates the target when its upper levels already exist, but returns false. A
    // second call creates nothing and also returns false.
    void makeDirs()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"tempZip/VLMRNXL"_s);
        QVERIFY(!MakeDirs(target));  // the levels of the temporary folder exist already
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(!MakeDirs(target));  // nothing new: still false, nothing lost
        QVERIFY(QFileInfo(target).isDir());
        // Windows separators and a trailing separator
        const QString windowsStyle = dir.path() + u"\\a\\b\\"_s;
        // The result is ignored here. The check is only that backslashes and a trailing separator
        // still produce the folder a/b.
        MakeDirs(windowsStyle);
        QVERIFY(QFileInfo(dir.filePath(u"a/b"_s)).isDir());
    }

    // A relative path is resolved against the current folder, which is set to the temporary root
    // so that x, y and z are all new and MakeDirs returns true.
    void makeDirsAllNew()
    {
        QTemporaryDir dir;
        // only the levels below an existing root: relative to it, every level is new
        const QString root = dir.path();
        QVERIFY(QDir::setCurrent(root));
        QVERIFY(MakeDirs(u"./x/y/z"_s));
        QVERIFY(QFileInfo(root + u"/x/y/z"_s).isDir());
    }

    // The tree holds a hidden file, a read-only file and a folder without write permission.
    // DeleteFolderTree must still remove all of it and return true, while removing the link itself
    // without entering the folder it points to.
    void deleteFolderTree()
    {
        QTemporaryDir dir;
        const QString tree = dir.filePath(u"tempZip"_s);
        QVERIFY(QDir().mkpath(tree + u"/VLMRNXL/sub"_s));
        QVERIFY(QDir().mkpath(tree + u"/VLMRNBG"_s));
        QVERIFY(testing::writeFile(tree + u"/VLMRNXL/VLMRNXL.xml"_s, "x"));
        QVERIFY(testing::writeFile(tree + u"/VLMRNXL/sub/.hidden"_s, "x"));
        QVERIFY(testing::writeFile(tree + u"/VLMRNBG/readonly.txt"_s, "x"));
        QFile::setPermissions(tree + u"/VLMRNBG/readonly.txt"_s, QFileDevice::ReadOwner);
        // The folder sub loses owner write permission, so its entry .hidden cannot be unlinked
        // until write permission is given back to sub (root is not bound by this).
        QFile::setPermissions(tree + u"/VLMRNXL/sub"_s, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // a link to a folder outside the tree: the link goes, the folder and its file stay
        const QString outside = dir.filePath(u"keep"_s);
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(testing::writeFile(outside + u"/precious.txt"_s, "x"));
        QVERIFY(QFile::link(outside, tree + u"/link"_s));

        QVERIFY(DeleteFolderTree(tree));
        QVERIFY(!QFileInfo::exists(tree));
        QVERIFY(QFileInfo::exists(outside + u"/precious.txt"_s));
    }

    // The removal of tempZip stays inside it: what a link or a mount inside leads to, and a file of
    // another folder hard-linked in, keep their contents and modes; a folder replaced by a link to a
    // folder outside while the removal runs is not followed. (We run as root: mounting is possible.)
    void deleteFolderTreeStaysInside_data()
    {
        // Each row names one way in which something reachable from inside tempZip belongs to, or
        // leads to, a place outside it.
        QTest::addColumn<QString>("inside");
        QTest::newRow("a hard link to a read-only file outside") << u"hard link"_s;
        QTest::newRow("a folder replaced by a link to a folder outside meanwhile") << u"link swapped in"_s;
        QTest::newRow("a tmpfs mounted on a folder inside") << u"tmpfs"_s;
        QTest::newRow("a folder outside bind-mounted on a folder inside") << u"bind mount"_s;
    }
    void deleteFolderTreeStaysInside()
    {
        QFETCH(QString, inside);
        QTemporaryDir dir;
        const QString tree = dir.filePath(u"tempZip"_s);
        const QString outside = dir.filePath(u"outside"_s);
        QVERIFY(QDir().mkpath(tree + u"/VLMRNXL"_s));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(testing::writeFile(tree + u"/VLMRNXL/VLMRNXL.xml"_s, "x"));
        QVERIFY(testing::writeFile(outside + u"/precious.txt"_s, "kept"));
        const QByteArray outsideFolder = QFile::encodeName(outside);
        const QByteArray mountPoint = QFile::encodeName(tree + u"/mounted"_s);
        // Locals are destroyed in reverse order, so this guard runs before the QTemporaryDir
        // destructor. A detached unmount then happens even when a failed QVERIFY returns early,
        // and the folder can be removed.
        const struct Unmount {
            QByteArray path;
            bool mounted = false;
            ~Unmount()
            {
                if (mounted)
                    ::umount2(path.constData(), MNT_DETACH);
            }
        } unmount{mountPoint, inside == u"tmpfs"_s || inside == u"bind mount"_s};
        std::thread swapper;
        int watch = -1;
        int wake[2] = {-1, -1};  // ends the swapper's wait should the removal never begin in "a"
        // In the hard link row the watched object is the outside file, which shares its inode with
        // tree/linked.txt. In the other rows it is the outside folder.
        const QString kept = inside == u"hard link"_s ? outside + u"/precious.txt"_s : outside;
        const mode_t keptMode = inside == u"hard link"_s ? 0444 : 0555;

        // The mode is set to a known value so the final stat can prove the removal did not change
        // it. For a hard link, any chmod made through the link would also change the outside file.
        QVERIFY(::chmod(QFile::encodeName(kept).constData(), keptMode) == 0);
        if (inside == u"hard link"_s) {
            QVERIFY(::link(QFile::encodeName(kept).constData(), QFile::encodeName(tree + u"/linked.txt"_s).constData())
                    == 0);
        } else if (inside == u"link swapped in"_s) {
            // "a" (listed first, and long to remove) and "b", which is made a link to the folder outside
            // as soon as the removal has begun in "a".
            for (int i = 0; i < 2000; ++i)
                QVERIFY(testing::writeFile(tree + u"/a/%1"_s.arg(i), "x"));
            QVERIFY(QDir().mkpath(tree + u"/b"_s));
            QVERIFY(testing::writeFile(tree + u"/b/own.txt"_s, "x"));
            // An inotify watch on "a" reports its first deletion, which tells the swapper that the
            // removal has begun.
            watch = ::inotify_init1(IN_CLOEXEC);
            QVERIFY(watch >= 0);
            QVERIFY(::inotify_add_watch(watch, QFile::encodeName(tree + u"/a"_s).constData(), IN_DELETE) >= 0);
            const QByteArray b = QFile::encodeName(tree + u"/b"_s);
            const QByteArray away = QFile::encodeName(dir.filePath(u"b-moved"_s));
            // The pipe is the second thing the swapper waits on. Writing to it releases the
            // swapper if no deletion in "a" was ever reported.
            QVERIFY(::pipe2(wake, O_CLOEXEC) == 0);
            // The swapper waits on both descriptors. Only when a deletion event arrives does it
            // rename "b" away and put a symbolic link to the outside folder in its place, racing
            // with the removal.
            swapper = std::thread([watch, b, away, outsideFolder, &wake] {
                pollfd waits[2] = {{watch, POLLIN, 0}, {wake[0], POLLIN, 0}};
                if (::poll(waits, 2, -1) > 0 && waits[0].revents & POLLIN
                    && ::rename(b.constData(), away.constData()) == 0)
                    static_cast<void>(::symlink(outsideFolder.constData(), b.constData()));
            });
        } else {
            QVERIFY(QDir().mkpath(tree + u"/mounted"_s));
            if (inside == u"tmpfs"_s) {
                // The tmpfs root gets mode 0555, and the file written into it must survive the
                // removal along with that mode.
                QVERIFY(::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1m,mode=0555") == 0);
                QVERIFY(testing::writeFile(tree + u"/mounted/precious.txt"_s, "kept"));
            } else {
                // The outside folder is bind-mounted on tree/mounted, so its precious.txt can be
                // reached through the tree.
                QVERIFY(::mount(outsideFolder.constData(), mountPoint.constData(), nullptr, MS_BIND, nullptr) == 0);
            }
        }

        const bool removed = DeleteFolderTree(tree);
        // Only the swap row starts a thread. The write wakes a swapper that may still be waiting,
        // and the join must come before the descriptors it polls are closed.
        if (swapper.joinable()) {
            static_cast<void>(::write(wake[1], "x", 1));
            swapper.join();
            ::close(watch);
            ::close(wake[0]);
            ::close(wake[1]);
        }
        // Only the hard link row requires success. In the swap row the result depends on how the
        // race went, so it is not checked.
        if (inside == u"hard link"_s)
            QVERIFY(removed);
        // A folder that is a mount point cannot be removed, so the removal must report failure.
        if (inside == u"tmpfs"_s || inside == u"bind mount"_s)
            QVERIFY(!removed);
        // The file that must still read "kept" is the one on the tmpfs in that row and the outside
        // file in every other row.
        const QString mountedFile = inside == u"tmpfs"_s ? tree + u"/mounted/precious.txt"_s : outside + u"/precious.txt"_s;
        QCOMPARE(testing::readFile(mountedFile, "gone"), QByteArray("kept"));
        struct stat st {};
        // The mode checked is that of the tmpfs root in that row and of the kept object otherwise.
        // Its permission bits must still equal keptMode.
        QVERIFY(::stat(QFile::encodeName(inside == u"tmpfs"_s ? tree + u"/mounted"_s : kept).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, keptMode);
    }

    // A missing folder or an empty path gives false and leaves the temporary folder itself in
    // place.
    void deleteFolderTreeMissing()
    {
        QTemporaryDir dir;
        QVERIFY(!DeleteFolderTree(dir.filePath(u"nothing"_s)));
        QVERIFY(!DeleteFolderTree(QString()));
        QVERIFY(QFileInfo(dir.path()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestFileUtilities)
#include "tst_utilities_files.moc"
