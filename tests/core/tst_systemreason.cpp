// The reasons given for a refused file operation: the program's words for the failures users meet,
// the same whether the failure comes as an error number, a std::error_code or a failed QFile call;
// the system's own text for the rest.
#include "core/SystemReason.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

class TestSystemReason : public QObject {
    Q_OBJECT

private slots:
    void reasons_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no space") << ENOSPC << u"磁盘空间不足"_s;
        QTest::newRow("quota") << EDQUOT << u"超出磁盘配额"_s;
        QTest::newRow("read-only file system") << EROFS << u"只读文件系统"_s;
        QTest::newRow("permission") << EACCES << u"没有访问权限"_s;
        QTest::newRow("operation not permitted") << EPERM << u"没有访问权限"_s;
        QTest::newRow("no such file or folder") << ENOENT << u"文件或文件夹不存在"_s;
        QTest::newRow("name too long") << ENAMETOOLONG << u"文件名太长"_s;
        QTest::newRow("file too large") << EFBIG << u"文件太大"_s;
        QTest::newRow("input/output error") << EIO << u"磁盘读写错误"_s;
        QTest::newRow("any other: the system's text") << EBUSY << QString::fromLocal8Bit(std::strerror(EBUSY));
        QTest::newRow("a folder in the way: the system's text") << EISDIR
                                                                 << QString::fromLocal8Bit(std::strerror(EISDIR));
    }
    void reasons()
    {
        QFETCH(int, number);
        QFETCH(QString, reason);
        QCOMPARE(core::systemReason(number), reason);
        QCOMPARE(core::systemReason(std::error_code(number, std::generic_category())), reason);
        QCOMPARE(core::systemReason(std::error_code(number, std::system_category())), reason);
        QFile file;
        QCOMPARE(core::systemReason(file, number), reason);
    }

    // A failed QFile call: the error number it left gives the reason; a failure Qt found itself, with
    // no error number, keeps Qt's text.
    void failedFileCall()
    {
        QTemporaryDir dir;
        QFile missing(dir.filePath(u"缺少.txt"_s));
        errno = 0;
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QCOMPARE(core::systemReason(missing, errno), u"文件或文件夹不存在"_s);

        QFile folder(dir.path());
        errno = 0;
        QVERIFY(!folder.open(QIODevice::ReadOnly));
        QCOMPARE(errno, 0);
        QVERIFY(!folder.errorString().isEmpty());
        QCOMPARE(core::systemReason(folder, errno), folder.errorString());
    }
};

QTEST_GUILESS_MAIN(TestSystemReason)
#include "tst_systemreason.moc"
