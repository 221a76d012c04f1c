// The extended attributes and ACLs of a file or folder given to another: it ends with exactly those of
// the original, as getfacl and getfattr show them (what it inherited from its folder's default ACL, or
// had besides, goes); trusted.* and security.* attributes the user may not set are passed over and
// named, an ACL or user.* attribute that cannot be set is a failure with its reason.
#include "AttributeTools.h"
#include "folderreplacement/FileAttributes.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// While it lives, the calling thread lacks the given capabilities in its effective set, as a user
// without root rights does.
class CapabilitiesDropped {
public:
    explicit CapabilitiesDropped(const QList<int>& capabilities)
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &m_header, m_previous) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_previous[0], m_previous[1]};
        for (const int capability : capabilities)
            lowered[capability / 32].effective &= ~(1u << (capability % 32));
        m_active = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~CapabilitiesDropped()
    {
        if (m_active)
            ::syscall(SYS_capset, &m_header, m_previous);
    }
    CapabilitiesDropped(const CapabilitiesDropped&) = delete;
    CapabilitiesDropped& operator=(const CapabilitiesDropped&) = delete;
    bool active() const { return m_active; }

private:
    __user_cap_header_struct m_header {};
    __user_cap_data_struct m_previous[2] {};
    bool m_active = false;
};

int openEntry(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

// Makes a file (or a folder) at `path` and runs `script` on it ($1).
bool make(const QString& path, bool folder, const QString& script)
{
    const QByteArray name = QFile::encodeName(path);
    if (folder ? ::mkdir(name.constData(), 0750) != 0 : !QFile(path).open(QIODevice::WriteOnly))
        return false;
    return script.isEmpty() || testing::runShell(script, {path});
}

mode_t modeOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

class TestFileAttributes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void endsWithExactlyTheSet_data();
    void endsWithExactlyTheSet();
    void defaultAclAlone_data();
    void defaultAclAlone();
    void refused_data();
    void refused();
    void fileSystemWithout();
};

// The temporary folder's file system holds ACLs and user.* attributes.
void TestFileAttributes::initTestCase()
{
    QTemporaryDir dir;
    VELMORA_REQUIRE_FILE_ATTRIBUTES(dir.path());
}

void TestFileAttributes::endsWithExactlyTheSet_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("original");  // a script run on it ($1)
    QTest::addColumn<QString>("copy");      // a script run on the copy ($1) before it is given them
    QTest::addColumn<bool>("inherits");      // the copy is made in a folder with a default ACL
    const QString userA = u"setfattr -n user.a -v 1 \"$1\""_s;
    QTest::newRow("a user attribute it lacks") << false << userA << QString() << false;
    QTest::newRow("one it has besides goes") << false << userA << userA + u" && setfattr -n user.b -v 2 \"$1\""_s << false;
    QTest::newRow("another value") << false << userA << u"setfattr -n user.a -v 2 \"$1\""_s << false;
    QTest::newRow("an empty value and a long one")
        << false << u"setfattr -n user.empty \"$1\" && setfattr -n user.long -v 0x$(printf '%03000d' 7) \"$1\""_s
        << QString() << false;
    QTest::newRow("an access ACL with a deny entry")
        << true << u"setfacl -m u:nobody:---,g:nogroup:rwx \"$1\""_s << QString() << false;
    QTest::newRow("a default ACL") << true << u"setfacl -d -m u:nobody:r-x \"$1\""_s << QString() << false;
    QTest::newRow("an ACL it has besides goes") << false << QString() << u"setfacl -m u:nobody:rwx \"$1\""_s << false;
    QTest::newRow("a file's ACL inherited from its folder goes") << false << QString() << QString() << true;
    QTest::newRow("a folder's ACLs inherited from its folder go") << true << QString() << QString() << true;
    QTest::newRow("inherited ones give way to its own")
        << true << u"setfacl -m u:nobody:--- \"$1\" && setfacl -d -m g:nogroup:r-x \"$1\" && "_s + userA << QString() << true;
    QTest::newRow("a file's ACL with its mask")
        << false << u"chmod 640 \"$1\" && setfacl -m u:nobody:rw- \"$1\" && chmod 600 \"$1\""_s << QString() << true;
}

// The copy is given the original's mode, then its attributes: getfacl and getfattr then show both
// alike.
void TestFileAttributes::endsWithExactlyTheSet()
{
    QFETCH(bool, folder);
    QFETCH(QString, original);
    QFETCH(QString, copy);
    QFETCH(bool, inherits);
    QTemporaryDir dir;
    const QString holder = dir.path() + u"/holder"_s;
    QVERIFY(make(holder, true, inherits ? u"setfacl -d -m u:nobody:rwx,g:nogroup:rwx \"$1\""_s : QString()));
    const QString from = dir.path() + u"/原来"_s;
    const QString to = holder + u"/副本"_s;
    QVERIFY(make(from, folder, original));
    QVERIFY(make(to, folder, copy));

    const int in = openEntry(from);
    const int out = openEntry(to);
    QVERIFY(in >= 0 && out >= 0);
    core::FileAttributes attributes;
    QStringList skipped;
    QString error;
    QVERIFY2(core::readFileAttributes(in, &attributes, &skipped, &error), qPrintable(error));
    QVERIFY(::fchmod(out, modeOf(in)) == 0);
    QVERIFY2(core::applyFileAttributes(out, attributes, &skipped, &error), qPrintable(error));
    QCOMPARE(skipped, QStringList());
    QCOMPARE(modeOf(out), modeOf(in));
    ::close(in);
    ::close(out);
    const QString differences =
        testing::attributeDifferences(testing::attributesBelow(from), testing::attributesBelow(to));
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

void TestFileAttributes::defaultAclAlone_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<bool>("inherits");
    const QString own = u"setfacl -d -m u:nobody:r-x,g:nogroup:--- \"$1\""_s;
    QTest::newRow("its own in place of an inherited one") << own << true;
    QTest::newRow("an inherited one goes") << QString() << true;
    QTest::newRow("its own where it has none") << own << false;
}

// A folder given only the default ACL of another: its default entries are the other's, what getfacl
// and getfattr show besides them is as it was.
void TestFileAttributes::defaultAclAlone()
{
    QFETCH(QString, original);
    QFETCH(bool, inherits);
    QTemporaryDir dir;
    const QString holder = dir.path() + u"/holder"_s;
    QVERIFY(make(holder, true, inherits ? u"setfacl -d -m u:nobody:rwx \"$1\""_s : QString()));
    const QString from = dir.path() + u"/原来"_s;
    const QString to = holder + u"/新的"_s;
    QVERIFY(make(from, true, original));
    QVERIFY(make(to, true, u"setfattr -n user.keep -v 1 \"$1\""_s));
    // What getfacl and getfattr show, without the default ACL: its entries, and its raw value.
    const auto split = [](const QByteArray& shown, bool defaults) {
        QByteArray part;
        for (const QByteArray& line : shown.split('\n'))
            if (!line.isEmpty() && (line.startsWith("default:") || line.startsWith("system.posix_acl_default=")) == defaults)
                part += line + '\n';
        return part;
    };
    const QByteArray before = testing::attributesBelow(to).value(QString());
    const int in = openEntry(from);
    const int out = openEntry(to);
    QVERIFY(in >= 0 && out >= 0);
    core::FileAttributes attributes;
    QVERIFY(core::readFileAttributes(in, &attributes));
    QString error;
    QVERIFY2(core::applyDefaultAcl(out, attributes, &error), qPrintable(error));
    ::close(in);
    ::close(out);
    const QByteArray after = testing::attributesBelow(to).value(QString());
    QVERIFY(!before.isEmpty() && !after.isEmpty());
    QCOMPARE(split(after, true), split(testing::attributesBelow(from).value(QString()), true));
    QCOMPARE(split(after, false), split(before, false));
}

void TestFileAttributes::refused_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QList<int>>("dropped");  // the capabilities the user lacks
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<QString>("reason");       // "" when it succeeds
    QTest::addColumn<QByteArrayList>("shown");     // what getfattr then shows of the copy
    QTest::addColumn<QByteArrayList>("notShown");  // and what not
    const QString userU = u"setfattr -n user.u -v 3 \"$1\""_s;
    const QString noRights = u"无法保留扩展属性user.u：没有访问权限"_s;
    QTest::newRow("trusted.* and security.* without the right to set them")
        << false << u"setfattr -n trusted.t -v 1 \"$1\" && setfattr -n security.s -v 2 \"$1\" && "_s + userU << QString()
        << QList<int>{CAP_SYS_ADMIN} << QStringList{u"security.s"_s, u"trusted.t"_s} << QString()
        << QByteArrayList{"user.u=0x33"} << QByteArrayList{"trusted.", "security."};
    // (The owner may make it writable meanwhile.)
    QTest::newRow("a user attribute on a read-only file of one's own")
        << false << userU << u"chmod 444 \"$1\""_s << QList<int>{CAP_DAC_OVERRIDE} << QStringList() << QString()
        << QByteArrayList{"user.u=0x33"} << QByteArrayList();
    QTest::newRow("a user attribute besides on a read-only folder of one's own")
        << true << QString() << userU + u" && chmod 555 \"$1\""_s << QList<int>{CAP_DAC_OVERRIDE} << QStringList()
        << QString() << QByteArrayList() << QByteArrayList{"user.u"};
    QTest::newRow("a user attribute on another user's file")
        << false << userU << u"chown nobody \"$1\""_s << QList<int>{CAP_DAC_OVERRIDE, CAP_FOWNER} << QStringList()
        << noRights << QByteArrayList() << QByteArrayList();
    QTest::newRow("a user attribute besides on another user's file")
        << false << QString() << userU + u" && chown nobody \"$1\""_s << QList<int>{CAP_DAC_OVERRIDE, CAP_FOWNER}
        << QStringList() << noRights << QByteArrayList() << QByteArrayList();
    QTest::newRow("an ACL on another user's file")
        << false << u"setfacl -m u:nobody:--- \"$1\""_s << u"chown nobody \"$1\""_s << QList<int>{CAP_FOWNER}
        << QStringList() << u"无法保留访问控制列表：没有访问权限"_s << QByteArrayList() << QByteArrayList();
    QTest::newRow("a default ACL on another user's folder")
        << true << u"setfacl -d -m u:nobody:--- \"$1\""_s << u"chown nobody \"$1\""_s << QList<int>{CAP_FOWNER}
        << QStringList() << u"无法保留默认访问控制列表：没有访问权限"_s << QByteArrayList() << QByteArrayList();
    QTest::newRow("an ACL besides on another user's file")
        << false << QString() << u"setfacl -m u:nobody:rwx \"$1\" && chown nobody \"$1\""_s << QList<int>{CAP_FOWNER}
        << QStringList() << u"无法保留访问控制列表：没有访问权限"_s << QByteArrayList() << QByteArrayList();
}

// What a user without root rights may not set: trusted.* and security.* attributes are passed over
// and named, and the rest is set; an ACL or a user.* attribute fails with its reason. The copy keeps
// the mode it had.
void TestFileAttributes::refused()
{
    QFETCH(bool, folder);
    QFETCH(QString, original);
    QFETCH(QString, copy);
    QFETCH(QList<int>, dropped);
    QFETCH(QStringList, skipped);
    QFETCH(QString, reason);
    QFETCH(QByteArrayList, shown);
    QFETCH(QByteArrayList, notShown);
    if (::geteuid() != 0)
        QSKIP("sets attributes only root may set");
    QTemporaryDir dir;
    const QString from = dir.path() + u"/原来"_s;
    const QString to = dir.path() + u"/副本"_s;
    QVERIFY(make(from, folder, original));
    QVERIFY(make(to, folder, copy));
    const int in = openEntry(from);
    const int out = openEntry(to);
    QVERIFY(in >= 0 && out >= 0);
    const mode_t mode = modeOf(out);
    core::FileAttributes attributes;
    QVERIFY(core::readFileAttributes(in, &attributes));
    QStringList passedOver;
    QString error;
    bool applied = false;
    {
        CapabilitiesDropped user(dropped);
        QVERIFY(user.active());
        applied = core::applyFileAttributes(out, attributes, &passedOver, &error);
    }
    QCOMPARE(modeOf(out), mode);
    ::close(in);
    ::close(out);
    passedOver.sort();
    QCOMPARE(passedOver, skipped);
    QCOMPARE(error, reason);
    QCOMPARE(applied, reason.isEmpty());
    const QByteArray attributesShown = testing::attributesBelow(to).value(QString());
    QVERIFY(!attributesShown.isEmpty());
    for (const QByteArray& part : shown)
        QVERIFY2(attributesShown.contains(part), attributesShown.constData());
    for (const QByteArray& part : notShown)
        QVERIFY2(!attributesShown.contains(part), attributesShown.constData());
}

// A file system without extended attributes: none are read, and none are needed; one that would have
// to be set is a failure, except for what may be passed over.
void TestFileAttributes::fileSystemWithout()
{
    if (::geteuid() != 0)
        QSKIP("mounts a file system");
    QTemporaryDir dir;
    QVERIFY(::mount("ramfs", QFile::encodeName(dir.path()).constData(), "ramfs", 0, nullptr) == 0);
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{dir.path()};
    const QString path = dir.path() + u"/a.txt"_s;
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    const int fd = openEntry(path);
    QVERIFY(fd >= 0);
    core::FileAttributes read;
    read.values.insert("user.stale", "x");
    QVERIFY(core::readFileAttributes(fd, &read));
    QCOMPARE(read, core::FileAttributes());
    QStringList skipped;
    QString error;
    QVERIFY(core::applyFileAttributes(fd, core::FileAttributes(), &skipped, &error));
    core::FileAttributes passedOver;
    passedOver.values.insert("trusted.t", "1");
    passedOver.values.insert("security.s", "2");
    QVERIFY(core::applyFileAttributes(fd, passedOver, &skipped, &error));
    skipped.sort();
    QCOMPARE(skipped, (QStringList{u"security.s"_s, u"trusted.t"_s}));
    for (const QByteArray& name : {QByteArray("user.u"), QByteArray("system.posix_acl_access")}) {
        core::FileAttributes needed;
        needed.values.insert(name, "1");
        QVERIFY(!core::applyFileAttributes(fd, needed, nullptr, &error));
        QVERIFY2(error.startsWith(name == "user.u" ? u"无法保留扩展属性user.u："_s : u"无法保留访问控制列表："_s), qPrintable(error));
    }
    ::close(fd);
}

QTEST_GUILESS_MAIN(TestFileAttributes)
#include "tst_fileattributes.moc"
