/*
 * Reads and writes the extended attributes of an open file or folder, ACLs included, as raw name
 * and value pairs. Listing and reading each ask for the size first and then fetch, asking again
 * when the data grew in between. readFileAttributes fills a map. applyFileAttributes reads what is
 * present, compares it with the wanted map, removes and sets the ordinary attributes, and changes
 * the ACLs last. applyDefaultAcl changes only the default ACL. A trusted.* or security.* attribute
 * this user is refused is recorded as skipped rather than failing.
 */
#include "folderreplacement/FileAttributes.h"

#include "core/SystemReason.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace core {

namespace {

// The kernel exposes POSIX ACLs under these two names; they get their own messages and are changed
// after every other attribute.
const QByteArray kAccessAcl = QByteArrayLiteral("system.posix_acl_access");
const QByteArray kDefaultAcl = QByteArrayLiteral("system.posix_acl_default");

bool isAcl(const QByteArray& name) { return name == kAccessAcl || name == kDefaultAcl; }

// Attributes the system keeps for itself or for a security module: an ordinary user may be refused
// them, and a file goes on without them.
bool mayBePassedOver(const QByteArray& name) { return name.startsWith("trusted.") || name.startsWith("security."); }

// ENOTSUP also counts as a refusal: a namespace the file system does not support for this file is
// passed over like one this user may not touch.
bool isRefusal(int number) { return number == EPERM || number == EACCES || number == ENOTSUP; }

// Stores the reason where the caller asked for one and yields false, so failures read as a single
// return.
bool failed(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

QString attributeReason(const QByteArray& name, int number)
{
    if (name == kAccessAcl)
        return QStringLiteral("无法保留访问控制列表：") + systemReason(number);
    if (name == kDefaultAcl)
        return QStringLiteral("无法保留默认访问控制列表：") + systemReason(number);
    return QStringLiteral("无法保留扩展属性") + QString::fromUtf8(name) + QStringLiteral("：") + systemReason(number);
}

// The names of the attributes of `fd`; false with errno set when they cannot be listed.
bool namesOf(int fd, QList<QByteArray>* names)
{
    QByteArray list;
    // The size from the first call can be stale by the second call; ERANGE from the second means
    // the list grew, so the loop asks for the size again.
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return false;
        list.resize(size);
        if (size == 0)
            break;
        const ssize_t n = ::flistxattr(fd, list.data(), size_t(size));
        if (n >= 0) {
            list.truncate(n);
            break;
        }
        if (errno != ERANGE)  // (one was added meanwhile: again)
            return false;
    }
    // Each name ends in a NUL, so splitting leaves an empty piece after the last name, which is
    // dropped here.
    for (const QByteArray& name : list.split('\0'))
        if (!name.isEmpty())
            *names << name;
    return true;
}

// The value of the attribute `name` of `fd`; false with errno set (ENODATA: it is gone).
bool valueOf(int fd, const QByteArray& name, QByteArray* value)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        // A zero-length value is a valid value and is returned empty, without a second call.
        value->resize(size);
        if (size == 0)
            return true;
        const ssize_t n = ::fgetxattr(fd, name.constData(), value->data(), size_t(size));
        if (n >= 0) {
            value->truncate(n);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

}  // namespace

bool readFileAttributes(int fd, FileAttributes* attributes, QStringList* skipped, QString* error)
{
    // Cleared first, so a failure or a file system without attributes leaves no stale values.
    attributes->values.clear();
    QList<QByteArray> names;
    if (!namesOf(fd, &names)) {
        if (errno == ENOTSUP)
            return true;  // a file system without extended attributes
        return failed(error, QStringLiteral("无法读取扩展属性：") + systemReason(errno));
    }
    for (const QByteArray& name : std::as_const(names)) {
        QByteArray value;
        if (valueOf(fd, name, &value)) {
            attributes->values.insert(name, value);
            continue;
        }
        if (errno == ENODATA)
            continue;  // removed since it was listed
        if (mayBePassedOver(name) && isRefusal(errno)) {
            if (skipped)
                *skipped << QString::fromUtf8(name);
            continue;
        }
        return failed(error, QStringLiteral("无法读取扩展属性") + QString::fromUtf8(name) + QStringLiteral("：")
                                 + systemReason(errno));
    }
    return true;
}

bool applyFileAttributes(int fd, const FileAttributes& attributes, QStringList* skipped, QString* error)
{
    // Read without `skipped`: a trusted.* or security.* value this user cannot read is missing
    // from `present`, so a wanted one is set again and may then be passed over.
    FileAttributes present;
    if (!readFileAttributes(fd, &present, nullptr, error))
        return false;
    // What changes: what goes, what is set (the ACLs last: setting the access ACL sets the mode's bits).
    QList<QByteArray> removed;
    for (auto it = present.values.cbegin(); it != present.values.cend(); ++it)
        if (!attributes.values.contains(it.key()))
            removed << it.key();
    QList<QByteArray> set;
    QList<QByteArray> aclsSet;
    for (auto it = attributes.values.cbegin(); it != attributes.values.cend(); ++it) {
        const auto there = present.values.constFind(it.key());
        // Only names that are missing or differ are set. Present {user.a=1, user.b=2} with wanted
        // {user.a=1, user.c=3} gives removed user.b and set user.c, and leaves user.a alone.
        if (there == present.values.cend() || *there != it.value())
            (isAcl(it.key()) ? aclsSet : set) << it.key();
    }
    // True to go on when the refusal may be passed over; otherwise false, with the reason stored.
    auto passOver = [&](const QByteArray& name, int number) {
        if (!mayBePassedOver(name) || !isRefusal(number))
            return failed(error, attributeReason(name, number));
        if (skipped)
            *skipped << QString::fromUtf8(name);
        return true;
    };
    auto setEach = [&](const QList<QByteArray>& names) {
        for (const QByteArray& name : names) {
            const QByteArray& value = attributes.values[name];
            if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0 && !passOver(name, errno))
                return false;
        }
        return true;
    };
    // A user.* attribute changes only where the file may be written: one of the user's own that is
    // read-only (as its mode was just set) is made writable for its owner meanwhile.
    const auto isUserChange = [](const QByteArray& name) { return !isAcl(name) && !mayBePassedOver(name); };
    struct stat st {};
    // The owner's write bit is lent only when a user.* change is pending and the file is this
    // user's own without S_IWUSR. `lent` is true only when that fchmod succeeded, so the saved
    // mode in `st` is put back only then. Short-circuiting means fstat runs only when some change
    // is a user one.
    const bool lent = (std::any_of(removed.cbegin(), removed.cend(), isUserChange)
                       || std::any_of(set.cbegin(), set.cend(), isUserChange))
                      && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && !(st.st_mode & S_IWUSR)
                      && ::fchmod(fd, (st.st_mode & 07777) | S_IWUSR) == 0;
    bool ok = true;
    for (const QByteArray& name : std::as_const(removed)) {
        if (isAcl(name))
            continue;
        // ENODATA means the attribute went away meanwhile, which is what the removal wanted.
        if (::fremovexattr(fd, name.constData()) != 0 && errno != ENODATA && !passOver(name, errno)) {
            ok = false;
            break;
        }
    }
    ok = ok && setEach(set);
    // The mode is put back even after a failed change; its own failure is reported only when
    // nothing failed before, so the first reason is kept.
    if (lent && ::fchmod(fd, st.st_mode & 07777) != 0 && ok)
        ok = failed(error, systemReason(errno));
    // A failure among the ordinary attributes stops here, before any ACL is touched.
    if (!ok)
        return false;
    // ACL removals are never passed over: unlike a trusted.* or security.* one, an ACL that cannot
    // be removed is an error.
    for (const QByteArray& name : std::as_const(removed))
        if (isAcl(name) && ::fremovexattr(fd, name.constData()) != 0 && errno != ENODATA)
            return failed(error, attributeReason(name, errno));
    return setEach(aclsSet);
}

bool applyDefaultAcl(int fd, const FileAttributes& attributes, QString* error)
{
    QByteArray present;
    // When `has` is false, ENODATA or ENOTSUP means there is no default ACL, and it is treated as
    // absent; any other errno is a failure.
    const bool has = valueOf(fd, kDefaultAcl, &present);
    if (!has && errno != ENODATA && errno != ENOTSUP)
        return failed(error, attributeReason(kDefaultAcl, errno));
    const auto wanted = attributes.values.constFind(kDefaultAcl);
    if (wanted == attributes.values.cend()) {
        if (has && ::fremovexattr(fd, kDefaultAcl.constData()) != 0 && errno != ENODATA)
            return failed(error, attributeReason(kDefaultAcl, errno));
        return true;
    }
    // A default ACL that is already equal is left alone, and nothing is written.
    if (has && present == *wanted)
        return true;
    // A wanted default ACL that is missing or differs is written; on a file system without ACL
    // support this fails and is reported.
    if (::fsetxattr(fd, kDefaultAcl.constData(), wanted->constData(), size_t(wanted->size()), 0) != 0)
        return failed(error, attributeReason(kDefaultAcl, errno));
    return true;
}

}  // namespace core
