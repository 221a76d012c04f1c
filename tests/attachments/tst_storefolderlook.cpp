// A store keeps how the storage folder and its folders look: each folder of the new storage folder has
// the mode of the folder it replaces (a private one stays private, a read-only one read-only), the
// user's folders keep their dates, and so does a copy made where the disk has no hard links; also after
// a store killed anywhere and put right.
#include "StoreSequence.h"
#include "core/FileOperationHooks.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace testing;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Look {
    unsigned mode = 0;
    qint64 modified = 0;
};

Look lookOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {unsigned(st.st_mode & 07777), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void setMode(const QString& path, unsigned mode) { QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0); }

// An hour ago.
void setOld(const QString& path)
{
    const struct timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

struct HardLinksBack {
    ~HardLinksBack() { core::refuseHardLinks(false); }
};

}  // namespace

class TestStoreFolderLook : public QObject {
    Q_OBJECT

private slots:
    void foldersKeepTheirLook_data();
    void foldersKeepTheirLook();
};

void TestStoreFolderLook::foldersKeepTheirLook_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<bool>("killed");
    for (const unsigned mode : {0700u, 0750u, 0555u}) {
        const QByteArray m = QByteArray::number(mode, 8);
        QTest::newRow(m + ", with hard links") << mode << true << false;
        QTest::newRow(m + ", without") << mode << false << false;
        QTest::newRow(m + ", killed anywhere and put right") << mode << true << true;
    }
}

// A stored submission whose storage folder, material folder and a folder of the user's have `mode`:
// a store that replaces a document keeps each folder's mode, the user's folder its date, and (without
// hard links) the user's file its date.
void TestStoreFolderLook::foldersKeepTheirLook()
{
    QFETCH(unsigned, mode);
    QFETCH(bool, hardLinks);
    QFETCH(bool, killed);
    HardLinksBack back;
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    s.add();
    s.link(StoreSequence::Fixed, 0);
    s.link(StoreSequence::Other, 0);
    s.store();
    QVERIFY2(s.fault.isEmpty(), qPrintable(s.fault));
    // (The kill's oracle allows no file of the user's: there the user's folder is empty.)
    if (!killed) {
        writeFile(s.folder() + u"/扫描件/a.pdf"_s, "scan");
        setOld(s.folder() + u"/扫描件/a.pdf"_s);
    }
    QDir().mkpath(s.folder() + u"/扫描件"_s);
    setOld(s.folder() + u"/扫描件"_s);
    const QStringList folders{QString(), u"/其他材料"_s, u"/申请登记书"_s, u"/扫描件"_s};
    for (const QString& folder : folders)
        setMode(s.folder() + folder, mode);
    const Look userFolder = lookOf(s.folder() + u"/扫描件"_s);
    QVERIFY(userFolder.modified != 0);
    const Look userFile = lookOf(s.folder() + u"/扫描件/a.pdf"_s);
    s.link(StoreSequence::Other, 0);
    core::refuseHardLinks(!hardLinks);
    if (killed)
        s.storeKilledAnywhere();
    else
        s.save();
    QVERIFY2(s.fault.isEmpty(), qPrintable(s.fault));
    QCOMPARE(s.besideFolder(), QStringList());
    QVERIFY2(s.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(s.prompter.lastText()));
    for (const QString& folder : folders)
        QVERIFY2(lookOf(s.folder() + folder).mode == mode,
                 qPrintable(u"%1: %2"_s.arg(folder).arg(lookOf(s.folder() + folder).mode, 0, 8)));
    QCOMPARE(lookOf(s.folder() + u"/扫描件"_s).modified, userFolder.modified);
    if (!killed) {
        QCOMPARE(lookOf(s.folder() + u"/扫描件/a.pdf"_s).modified, userFile.modified);
        QCOMPARE(readFile(s.folder() + u"/扫描件/a.pdf"_s), QByteArray("scan"));
    }
}

QTEST_GUILESS_MAIN(TestStoreFolderLook)
#include "tst_storefolderlook.moc"
