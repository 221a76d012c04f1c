#pragma once
// ACLs and extended attributes as the system's own tools show them: getfacl and getfattr, of the acl
// and attr packages that scripts/setup.sh installs.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// In a test function: the test is skipped where the file system of `folder` holds no ACLs or user.*
// attributes (or the tools are missing), and fails under CI (CI=true), where they are there.
#define VELMORA_REQUIRE_FILE_ATTRIBUTES(folder)                                             \
    do {                                                                                     \
        if (const QString why_ = ::testing::fileAttributesMissingIn(folder); !why_.isEmpty()) { \
            if (qgetenv("CI") == "true")                                                     \
                QFAIL(qPrintable(why_));                                                     \
            QSKIP(qPrintable(why_));                                                         \
        }                                                                                    \
    } while (false)

namespace testing {

// Why ACLs and user.* attributes cannot be set in `folder` (the tools missing, or its file system
// without them); "" where they can.
QString fileAttributesMissingIn(const QString& folder);

// Runs the shell `script` with `args` as $1, $2, ...; true when it ended with 0.
bool runShell(const QString& script, const QStringList& args);

// What getfacl and getfattr show of `path` and each entry below it (links not followed), by path
// relative to it ("" for `path` itself): its owner, group, flags and ACL (default entries included),
// then each extended attribute it has (the ACLs among them), its value in hex. Empty when the tools
// fail.
QMap<QString, QByteArray> attributesBelow(const QString& path);

// The entries of `path` and below whose attributes differ in `after` from `before`, each with both,
// for a test's message; "" when none does (never when either is empty: the tools failed).
QString attributeDifferences(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after);

}  // namespace testing
