/*
 * Records ACLs and extended attributes by running getfacl and getfattr through sh, and compares
 * two such records for a test's message. fileAttributesMissingIn checks that the four tools exist,
 * then probes a temporary folder by setting one ACL entry and one user.* attribute on it. runShell
 * passes paths as $1, $2, … so they never become part of the script text. attributesBelow splits
 * the tools' combined output into blocks keyed by relative name, and attributeDifferences reports
 * the names whose blocks differ.
 */
#include "AttributeTools.h"

#include "TestFiles.h"

#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testing {

namespace {

// The blocks of a tool's output ("# file: name" and the lines that follow, up to an empty line), by
// name relative to the folder the tool ran in ("." is "").
void addBlocks(const QByteArray& output, QMap<QString, QByteArray>* blocks)
{
    // The name carries over from line to line: every other line goes to the block of the latest
    // header, and lines before any header go under "".
    QString name;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("# file: ")) {
            // mid(8) skips the eight bytes of "# file: ".
            name = QString::fromUtf8(line.mid(8));
            if (name == QLatin1String("."))
                name.clear();
            continue;
        }
        // getfacl and getfattr both print a header for the same entry, so one entry's block holds
        // its getfacl lines first and then its getfattr lines.
        if (line.isEmpty())
            continue;
        (*blocks)[name] += line + '\n';
    }
}

}  // namespace

QString fileAttributesMissingIn(const QString& folder)
{
    for (const QString& tool : {QStringLiteral("getfacl"), QStringLiteral("setfacl"), QStringLiteral("getfattr"),
                                QStringLiteral("setfattr")})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool + QStringLiteral(" is missing (scripts/setup.sh installs the acl and attr packages)");
    // The probe folder, with the ACL and attribute set on it, is removed when `probe` goes out of
    // scope.
    QTemporaryDir probe(folder + QStringLiteral("/attributes-probe-XXXXXX"));
    if (!probe.isValid())
        return QStringLiteral("no folder can be made in ") + folder;
    // Both an access entry and, with -d, a default entry are set for nobody; if either fails, ACLs
    // count as unsupported.
    if (!runShell(QStringLiteral("setfacl -m u:nobody:--- \"$1\" && setfacl -d -m u:nobody:--- \"$1\""), {probe.path()}))
        return QStringLiteral("the file system of ") + folder + QStringLiteral(" holds no ACLs");
    if (!runShell(QStringLiteral("setfattr -n user.probe -v 1 \"$1\""), {probe.path()}))
        return QStringLiteral("the file system of ") + folder + QStringLiteral(" holds no user.* attributes");
    return QString();
}

bool runShell(const QString& script, const QStringList& args)
{
    int exitCode = -1;
    // The "sh" after the script becomes $0, so the first of `args` is $1.
    const QByteArray out = runTool(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + args,
                                   &exitCode);
    // A null output fails just as a nonzero exit does.
    return !out.isNull() && exitCode == 0;
}

QMap<QString, QByteArray> attributesBelow(const QString& path)
{
    QMap<QString, QByteArray> blocks;
    const QFileInfo info(path);
    // A symlink to a folder is treated as a file, so with -P its own attributes are read, not its
    // target's.
    const bool folder = info.isDir() && !info.isSymLink();
    // A folder is read from inside, as "."; a file is read from its parent, by its name. Either
    // way the keys come out relative to `path`.
    const QString at = folder ? path : info.path();
    const QString name = folder ? QStringLiteral(".") : info.fileName();
    // (One shell for both tools: each block starts with the name it shows.)
    int exitCode = -1;
    const QByteArray shown = runTool(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && getfacl -R -P \"$2\" && echo && getfattr -R -P -d -m - -e hex \"$2\""),
         QStringLiteral("sh"), at, name},
        &exitCode);
    // Any failure gives an empty map, which attributeDifferences reports as a tool failure.
    if (shown.isNull() || exitCode != 0)
        return {};
    addBlocks(shown, &blocks);
    // For /tmp/a.txt the block arrives as "a.txt" and moves to "", as "." of a folder already did.
    if (!folder && blocks.contains(name))  // a file by itself: under ""
        blocks.insert(QString(), blocks.take(name));
    return blocks;
}

QString attributeDifferences(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    // An empty record means a failed run, so no comparison is attempted.
    if (before.isEmpty() || after.isEmpty())
        return QStringLiteral("getfacl or getfattr failed");
    // The union of names catches entries present on one side only; value() gives an empty array
    // for the missing side, which differs from any real block.
    QSet<QString> names(before.keyBegin(), before.keyEnd());
    for (auto it = after.keyBegin(); it != after.keyEnd(); ++it)
        names.insert(*it);
    QStringList sorted = names.values();
    // Sorting keeps the message in a stable order from run to run.
    sorted.sort();
    QString text;
    for (const QString& name : std::as_const(sorted)) {
        if (before.value(name) == after.value(name))
            continue;
        text += QStringLiteral("\n[") + name + QStringLiteral("] before:\n") + QString::fromUtf8(before.value(name))
                + QStringLiteral("after:\n") + QString::fromUtf8(after.value(name));
    }
    return text;
}

}  // namespace testing
