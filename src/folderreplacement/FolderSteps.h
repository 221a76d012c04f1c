#pragma once
// The small file steps the folder replacement is made of, on open folders (never following a link on
// the way) and counted for the test hooks (FileOperationHooks.h). For FolderReplacement and its
// settling of an old folder only.
#include "folderreplacement/EntryPath.h"
#include "folderreplacement/FolderNames.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

#include <sys/types.h>

namespace core::steps {

// An open file or folder, closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd& operator=(Fd&& other) noexcept;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

QByteArray encoded(const QString& path);
bool failed(QString* error, const QString& reason);
bool failedErrno(QString* error);
// The test hook: true when the program is to stop here, the disk left as it is.
bool stopsHere(QString* error);

using core::namesIn;
// The folder `name` in the open folder `fd` (or at the path `name`, with AT_FDCWD) is the root of a mount
// (of the same device too: a bind mount).
bool isMountRoot(int fd, const QByteArray& name);
// Opens the folder at `path` (not followed when it is a link); -1 when it is no folder.
int openFolder(const QString& path);
int openFolder(const QByteArray& path);
// Opens `name` of the open folder `fd` as a folder, not followed when it is a link; -1 when it is none.
int openFolderAt(int fd, const QByteArray& name);
// Opens the folder `relative` below the open folder `base`, level by level, following no link: -1 when
// a level is no real folder.
int openBeneath(int base, const EntryPath& relative);
// A name in the open folder `fd` that nothing there has yet: "name(2).ext", "name(3).ext", ..., the
// name before the extension shortened where the disk refuses one as too long. A bounded number of
// names is tried, and any other answer of the disk ends the search: "" when none was found.
QByteArray freeNameAt(int fd, const QByteArray& name);
// Runs `step` with the open folder `fd` writable for its owner, as it was afterwards.
bool inWritableFolder(int fd, const std::function<bool()>& step);

}  // namespace core::steps
