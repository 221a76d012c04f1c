#include "folderreplacement/SetAsideLeftovers.h"

#include "folderreplacement/DiskKind.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/FolderSteps.h"
#include "folderreplacement/ProtectedLinks.h"
#include "core/ShortList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

const QString kShortName = QStringLiteral("存储目录");

// A leftover's name: what it was set aside from, and its number.
struct Leftover {
    QString base;
    int number = 0;
    QString name;
};

// The disk of the folder `parent` keeps an owner per file (one that cannot be opened: it does).
bool keepsOwnersIn(const QString& parent)
{
    const steps::Fd folder(steps::openFolder(parent));
    return !folder.valid() || keepsOwnersPerFile(folder.get());
}

// Another user's entries under the names of a replacement's places in `parent` (links not followed).
QList<OthersEntry> othersAt(const QString& parent)
{
    QList<OthersEntry> found;
    if (!keepsOwnersIn(parent))
        return found;
    QStringList names = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    names.sort();
    for (const QString& name : std::as_const(names)) {
        struct stat st {};
        if (isReplacementPlaceName(name) && ::lstat(QFile::encodeName(parent + QLatin1Char('/') + name).constData(), &st) == 0
            && st.st_uid != ::geteuid())
            found.append(OthersEntry{parent + QLatin1Char('/') + name, st.st_uid});
    }
    return found;
}

QList<Leftover> leftoversAt(const QString& parent)
{
    static const QRegularExpression re(QStringLiteral("^(.+)\\.未整理([1-9][0-9]{0,8})$"));
    QList<Leftover> found;
    const QStringList names =
            QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // (Only the running user's: what another user left under such a name is not ours to tell. On a disk
    // that keeps no owner per file, every file shows the mount's owner: no owner is asked.)
    const uid_t me = ::geteuid();
    const bool owners = keepsOwnersIn(parent);
    for (const QString& name : names) {
        struct stat st {};
        if (const QRegularExpressionMatch match = re.match(name); match.hasMatch()
            && ::lstat(QFile::encodeName(parent + QLatin1Char('/') + name).constData(), &st) == 0 && (!owners || st.st_uid == me))
            found.append(Leftover{match.captured(1), match.captured(2).toInt(), name});
    }
    // In the order they were set aside, folder by folder ("…未整理2" before "…未整理10").
    std::sort(found.begin(), found.end(), [](const Leftover& a, const Leftover& b) {
        return a.base != b.base ? a.base < b.base : a.number < b.number;
    });
    return found;
}

// The storage folder that a file moved into it lies in: of the folders on its way, the first from the
// top that holds a stored manifest or has the stamps of its copies beside it; "" where none does.
QString storageFolderOf(const QString& path)
{
    for (qsizetype slash = path.indexOf(QLatin1Char('/'), 1); slash > 0; slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString folder = path.left(slash);
        if (isStorageFolder(folder) || QFileInfo::exists(folderPlacesFor(folder).stamps))
            return folder;
    }
    return QString();
}

// What a removal moved into a storage folder, folder by folder: the folder named, then the paths below
// it in order.
QStringList movedInParts(const QStringList& movedIn)
{
    QMap<QString, QStringList> below;
    for (const QString& path : movedIn) {
        const QString folder = storageFolderOf(path);
        below[folder] << (folder.isEmpty() ? path : path.mid(folder.size() + 1));
    }
    QStringList parts;
    for (auto it = below.begin(); it != below.end(); ++it) {
        it->sort();
        parts << QStringLiteral("以下文件在保存读取原存储目录之后、删除原存储目录之前写入,已移入存储目录")
                         + (it.key().isEmpty() ? QString() : QStringLiteral("【") + it.key() + QStringLiteral("】"))
                         + QStringLiteral("：\r\n") + shortList(*it, QStringLiteral("文件"));
    }
    return parts;
}

std::mutex listenersMutex;
QList<std::pair<QObject*, std::function<void()>>> listeners;

}  // namespace

QStringList leftoversBeside(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    // (A link that is not to be followed is taken for what it is: an entry beside which leftovers of
    // its name may lie.)
    const QFileInfo entry(folder);
    FolderPlaces places;
    if (entry.isSymLink() && !mayFollowLink(folder)) {
        places.parent = QFileInfo(entry.absolutePath()).canonicalFilePath();
        places.name = entry.fileName();
    } else {
        places = folderPlacesFor(folder);
    }
    const QList<Leftover> found = leftoversAt(places.parent);
    QStringList paths;
    // The folder's own first, then those under the short name.
    const QStringList bases = places.name == kShortName ? QStringList{kShortName} : QStringList{places.name, kShortName};
    for (const QString& base : bases)
        for (const Leftover& leftover : found)
            if (leftover.base == base)
                paths << places.parent + QLatin1Char('/') + leftover.name;
    return paths;
}

QStringList leftoversIn(const QString& parent)
{
    const QString real = QFileInfo(parent).canonicalFilePath();
    if (real.isEmpty())
        return {};
    QStringList paths;
    for (const Leftover& leftover : leftoversAt(real))
        paths << real + QLatin1Char('/') + leftover.name;
    // A storage folder here that is a link is put right beside the folder it leads to, and what could
    // not be settled there was set aside there; a link to anything else, or one not to be followed
    // (ProtectedLinks.h), is not followed.
    const QFileInfoList links = QDir(real).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : links) {
        if (!entry.isSymLink())
            continue;
        const FolderPlaces places = folderPlacesFor(entry.filePath());
        if (places.parent != real && isStorageFolderPlace(places) && mayFollowLink(entry.filePath()))
            paths << leftoversBeside(entry.filePath());
    }
    return paths;
}

QList<OthersEntry> othersLeftoversIn(const QString& parent)
{
    const QString real = QFileInfo(parent).canonicalFilePath();
    if (real.isEmpty())
        return {};
    QList<OthersEntry> found = othersAt(real);
    QSet<QString> named;
    for (const OthersEntry& other : std::as_const(found))
        named.insert(other.path);
    // (Beside the storage folders its links lead to, as leftoversIn: that folder's places only.)
    const QFileInfoList links = QDir(real).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : links) {
        if (!entry.isSymLink())
            continue;
        const FolderPlaces places = folderPlacesFor(entry.filePath());
        if (places.parent == real || !isStorageFolderPlace(places) || !mayFollowLink(entry.filePath()))
            continue;
        const QString own = places.parent + QStringLiteral("/.velmora-") + replacementHashOf(places.name) + QLatin1Char('.');
        for (const OthersEntry& other : othersAt(places.parent))
            if (other.path.startsWith(own) && !named.contains(other.path)) {
                named.insert(other.path);
                found.append(other);
            }
    }
    return found;
}

QString setAsideMessage(const QStringList& paths, const QList<OthersEntry>& others)
{
    return setAsideMessage(paths, {}, others);
}

QString setAsideMessage(const QStringList& paths, const QStringList& movedIn, const QList<OthersEntry>& others)
{
    QSet<QString> seen;
    auto onceEach = [&seen](const QStringList& all) {
        QStringList named;
        for (const QString& path : all)
            if (!seen.contains(path)) {
                seen.insert(path);
                named << path;
            }
        return named;
    };
    const QStringList aside = onceEach(paths);
    const QStringList moved = onceEach(movedIn);
    // What was set aside first: however many files were moved in, it is never cut off the list.
    QStringList parts;
    if (!aside.isEmpty())
        parts << QStringLiteral("整理存储目录时以下文件或目录无法确认,已改名保留,请查看后自行处理：\r\n") + shortList(aside);
    parts << movedInParts(moved);
    if (!others.isEmpty())
        parts << QStringLiteral("整理存储目录时以下文件或文件夹无法移开,在其删除前无法整理或保存该存储目录：\r\n")
                     + othersEntriesReason(others);
    return parts.join(QStringLiteral("\r\n"));
}

void tellSetAsideThrough(QObject* receiver, std::function<void()> tell)
{
    const std::lock_guard<std::mutex> lock(listenersMutex);
    listeners.append({receiver, std::move(tell)});
}

void stopTellingSetAside(QObject* receiver)
{
    const std::lock_guard<std::mutex> lock(listenersMutex);
    listeners.removeIf([receiver](const auto& listener) { return listener.first == receiver; });
}

void removalSetAside()
{
    // (Under the lock: a receiver is not destroyed while a call to it is queued.)
    const std::lock_guard<std::mutex> lock(listenersMutex);
    for (const auto& [receiver, tell] : std::as_const(listeners))
        QMetaObject::invokeMethod(receiver, tell, Qt::QueuedConnection);
}

}  // namespace core
