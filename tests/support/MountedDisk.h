#pragma once
// A small disk of its own for a test: while a MountedDisk lives, a file system of `bytes` bytes (a
// tmpfs) is mounted on a fresh folder, so that a write past its room fails with ENOSPC as on a full
// disk; makeReadOnly() then turns it read-only, so that every change fails with EROFS as on a
// write-protected card. It goes (detached, should a file still be open on it) when the MountedDisk goes.
// Mounting needs root.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

namespace testing {

class MountedDisk {
public:
    explicit MountedDisk(qint64 bytes)
        : m_options("size=" + QByteArray::number(bytes) + ",mode=0777")
    {
        m_active = m_folder.isValid()
            && ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0, m_options.constData()) == 0;
    }
    ~MountedDisk()
    {
        if (m_active)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    MountedDisk(const MountedDisk&) = delete;
    MountedDisk& operator=(const MountedDisk&) = delete;

    // False when the disk could not be mounted (the test should then fail, not pass unseen).
    bool active() const { return m_active; }
    // The folder the disk is mounted on: its top folder.
    QString path() const { return m_folder.path(); }
    // Fills the disk to its last byte (files "filler" and "filler2" at its top): from now on every
    // write that needs room fails as on a full disk.
    bool fill()
    {
        if (!m_active)
            return false;
        QFile filler(m_folder.path() + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QFile last(m_folder.path() + QStringLiteral("/filler2"));
        if (last.open(QIODevice::WriteOnly)) {
            while (last.write("x", 1) == 1 && last.flush()) {
            }
        }
        return true;
    }
    // From now on nothing on the disk can be changed.
    bool makeReadOnly()
    {
        return m_active
            && ::mount(nullptr, QFile::encodeName(m_folder.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                       m_options.constData())
            == 0;
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_options;
    bool m_active = false;
};

}  // namespace testing
