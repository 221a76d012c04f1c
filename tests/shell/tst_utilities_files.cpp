// Path parts, the file test, and folder tree creation and deletion.
#include "shell/FolderUtilities.h"
#include "shell/PathUtilities.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

class TestFileUtilities : public QObject {
    Q_OBJECT

private slots:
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
            QFile::setPermissions(file, QFileDevice::WriteOwner);
            QVERIFY(!FileExists(file));
        }
    }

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
        MakeDirs(windowsStyle);
        QVERIFY(QFileInfo(dir.filePath(u"a/b"_s)).isDir());
    }

    void makeDirsAllNew()
    {
        QTemporaryDir dir;
        // only the levels below an existing root: relative to it, every level is new
        const QString root = dir.path();
        QVERIFY(QDir::setCurrent(root));
        QVERIFY(MakeDirs(u"./x/y/z"_s));
        QVERIFY(QFileInfo(root + u"/x/y/z"_s).isDir());
    }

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
