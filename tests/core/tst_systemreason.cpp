// The reasons given for a refused file operation: the program's words for the failures users meet,
// the same whether the failure comes as an error number, a std::error_code or a failed QFile call;
// the error number for the rest, never the system's or Qt's English text.
#include "core/SystemReason.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <future>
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
        QTest::newRow("name taken") << EEXIST << u"文件或文件夹已存在"_s;
        QTest::newRow("not a folder") << ENOTDIR << u"路径中有一项不是文件夹"_s;
        QTest::newRow("a folder in the way") << EISDIR << u"是文件夹,不是文件"_s;
        QTest::newRow("folder not empty") << ENOTEMPTY << u"文件夹不是空的"_s;
        QTest::newRow("another disk") << EXDEV << u"不在同一个磁盘上"_s;
        QTest::newRow("in use") << EBUSY << u"文件或文件夹正在使用"_s;
        QTest::newRow("a link") << ELOOP << u"是符号链接或链接层数过多"_s;
        QTest::newRow("too many links") << EMLINK << u"链接数超出限制"_s;
        QTest::newRow("invalid") << EINVAL << u"参数无效"_s;
        QTest::newRow("not supported") << EOPNOTSUPP << u"文件系统不支持此操作"_s;
        QTest::newRow("too many open files") << EMFILE << u"打开的文件过多"_s;
        QTest::newRow("out of memory") << ENOMEM << u"内存不足"_s;
        QTest::newRow("any other: its number") << EAGAIN << u"系统错误（错误号%1）"_s.arg(EAGAIN);
        QTest::newRow("a number the system does not know") << 4242 << u"系统错误（错误号4242）"_s;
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

    // Every error number the system has: a reason in Chinese, never the system's text, however the
    // failure comes.
    void everyReasonInChinese_data()
    {
        QTest::addColumn<int>("number");
        for (int number = 1; number <= 133; ++number)
            QTest::addRow("%d %s", number, std::strerror(number)) << number;
    }
    void everyReasonInChinese()
    {
        QFETCH(int, number);
        static const QRegularExpression latin(u"[A-Za-z]"_s);
        QFile file;
        const QStringList reasons{core::systemReason(number),
                                  core::systemReason(std::error_code(number, std::generic_category())),
                                  core::systemReason(std::error_code(number, std::system_category())),
                                  core::systemReason(file, number)};
        for (const QString& reason : reasons) {
            QVERIFY2(!reason.isEmpty(), qPrintable(reasons.join(u" | "_s)));
            QVERIFY2(!reason.contains(latin), qPrintable(reasons.join(u" | "_s)));
        }
    }

    // An error of a kind that is no error number (a std::future's): its number, in the program's words.
    void errorOfAnotherKind()
    {
        const std::error_code code = std::make_error_code(std::future_errc::broken_promise);
        QCOMPARE(core::systemReason(code), u"系统错误（错误号%1）"_s.arg(code.value()));
    }

    // A failed QFile call: the error number it left gives the reason; a failure Qt found itself, with
    // no error number, is told in the program's words too.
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
        QCOMPARE(core::systemReason(folder, errno), u"是文件夹,不是文件"_s);

        QFile unnamed;
        QCOMPARE(core::systemReason(unnamed, 0), u"系统错误（错误号0）"_s);
    }
};

QTEST_GUILESS_MAIN(TestSystemReason)
#include "tst_systemreason.moc"
