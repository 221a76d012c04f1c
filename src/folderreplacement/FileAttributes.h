#pragma once
// The extended attributes of a file or folder, its ACLs among them: the access ACL and a folder's
// default ACL are the attributes system.posix_acl_access and system.posix_acl_default, read and set
// here as raw values like any other. A copy, or a folder made in place of another, ends with exactly
// the attributes of the original: read them from the original, then, once the copy has its owner
// and mode, apply them to it.
//
// Every call to the system's attribute functions is in this module only.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace core {

struct FileAttributes {
    QMap<QByteArray, QByteArray> values;  // by name ("user.note", "system.posix_acl_access"), raw
    friend bool operator==(const FileAttributes&, const FileAttributes&) = default;
};

// Reads the attributes of the open file or folder `fd`. A file system without extended attributes
// gives none. A trusted.* or security.* attribute this user may not read is left out, its name in
// `skipped`; any other that cannot be read: false, with the reason.
bool readFileAttributes(int fd, FileAttributes* attributes, QStringList* skipped = nullptr, QString* error = nullptr);

// Gives the open file or folder `fd` exactly `attributes`: what it has besides them is removed (such
// as the ACL entries a file or folder inherits from its folder's default ACL when it is made), what
// differs is set, the ACLs last. Call it after the mode is set: a change of mode rewrites the access
// ACL's mask, and setting the access ACL sets the mode's bits for owner, group and others.
// A trusted.* or security.* attribute this user may not set or remove (refused as without permission
// or support) is passed over, its name in `skipped`. Any other attribute (an ACL, user.*) that cannot
// be set or removed: false, with the reason; what was changed before stays changed.
bool applyFileAttributes(int fd, const FileAttributes& attributes, QStringList* skipped = nullptr, QString* error = nullptr);

// Gives the open folder `fd` the default ACL of `attributes` (none where they have none) and leaves
// its other attributes as they are: what is made in it from now on inherits what it would in the
// folder they were read from. False, with the reason, when it cannot be set or removed.
bool applyDefaultAcl(int fd, const FileAttributes& attributes, QString* error = nullptr);

}  // namespace core
