#pragma once
// A real exFAT disk for a test, as a stick has one: an image file on a loop device, made with
// mkfs.exfat and mounted through exfat-fuse (packages exfatprogs, exfat-fuse) on `folder`. Names there
// ignore letter case, there are no hard links, and a file has another number for each name it is
// looked up by. Every file shows as the mounter's, or as the owner the mount `options` give (uid=, gid=,
// umask=; allow_other lets other users in). It goes when the ExfatDisk goes. Needs root, /dev/fuse and
// loop devices.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

namespace testing {

class ExfatDisk {
public:
    // Mounts a disk of `bytes` bytes on `folder` (made where missing), with the mount options `options`
    // where given ("umask=0": every file open to everyone; "uid=N,gid=N": every file shown as N's).
    ExfatDisk(const QString& folder, qint64 bytes = 64LL * 1024 * 1024, const QString& options = QString()) : m_folder(folder)
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")) || !QFileInfo::exists(QStringLiteral("/dev/loop-control"))) {
            m_missing = QStringLiteral("no /dev/fuse or no loop devices");
            return;
        }
        const QString image = m_images.path() + QStringLiteral("/disk.img");
        QFile file(image);
        if (!m_images.isValid() || !file.open(QIODevice::WriteOnly) || !file.resize(bytes))
            return;
        file.close();
        m_loop = run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image}).trimmed();
        if (m_loop.isEmpty()) {
            m_missing = QStringLiteral("no free loop device");
            return;
        }
        QDir().mkpath(folder);
        bool failed = false;
        run(QStringLiteral("mkfs.exfat"), {m_loop}, &failed);
        if (!failed)
            run(QStringLiteral("mount.exfat-fuse"),
                options.isEmpty() ? QStringList{m_loop, folder} : QStringList{QStringLiteral("-o"), options, m_loop, folder}, &failed);
        m_active = !failed;
    }
    ~ExfatDisk()
    {
        if (m_active)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        if (!m_loop.isEmpty())
            run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loop});
    }
    ExfatDisk(const ExfatDisk&) = delete;
    ExfatDisk& operator=(const ExfatDisk&) = delete;

    bool active() const { return m_active; }
    // The disk taken out and put back: unmounted, then mounted again on the same folder, so that what it
    // gives now is only what it keeps (times to its own tick, no file numbers of before).
    bool remount()
    {
        if (!m_active)
            return false;
        ::sync();
        m_active = ::umount2(QFile::encodeName(m_folder).constData(), 0) == 0;
        // (The disk's process may hold the device for a moment after the unmount.)
        for (int tries = 0; m_active && tries < 100; ++tries) {
            bool failed = false;
            run(QStringLiteral("mount.exfat-fuse"), {m_loop, m_folder}, &failed);
            if (!failed)
                return true;
            ::usleep(100000);
        }
        m_active = false;
        return false;
    }
    // Why there can be no such disk here (no /dev/fuse, no loop device); "" where there can.
    QString missing() const { return m_missing; }

private:
    static QString run(const QString& program, const QStringList& args, bool* failed = nullptr)
    {
        QProcess p;
        p.start(program, args);
        const bool ended = p.waitForFinished(60000);
        if (failed)
            *failed = !ended || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0;
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    QString m_folder;
    QTemporaryDir m_images;
    QString m_loop;
    QString m_missing;
    bool m_active = false;
};

}  // namespace testing

// In a test whose fixture `f` may hold an exFAT disk (its missing() tells what is missing to make one):
// without the disk the test is skipped, and fails on CI, where the setup installs what it needs.
#define SKIP_WITHOUT_DISK(f)                                                                                           \
    do {                                                                                                               \
        if (!(f).missing().isEmpty()) {                                                                                \
            if (qgetenv("CI") == "true")                                                                               \
                QFAIL(qPrintable((f).missing()));                                                                      \
            QSKIP(qPrintable((f).missing()));                                                                          \
        }                                                                                                              \
    } while (false)
