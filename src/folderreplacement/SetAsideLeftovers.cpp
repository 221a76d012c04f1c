#include "folderreplacement/SetAsideLeftovers.h"

#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/ProtectedLinks.h"
#include "core/ShortList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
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

QList<Leftover> leftoversAt(const QString& parent)
{
    static const QRegularExpression re(QStringLiteral("^(.+)\\.未整理([1-9][0-9]{0,8})$"));
    QList<Leftover> found;
    const QStringList names =
            QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // (Only the running user's: what another user left under such a name is not ours to tell.)
    const uid_t me = ::geteuid();
    for (const QString& name : names) {
        struct stat st {};
        if (const QRegularExpressionMatch match = re.match(name); match.hasMatch()
            && ::lstat(QFile::encodeName(parent + QLatin1Char('/') + name).constData(), &st) == 0 && st.st_uid == me)
            found.append(Leftover{match.captured(1), match.captured(2).toInt(), name});
    }
    // In the order they were set aside, folder by folder ("…未整理2" before "…未整理10").
    std::sort(found.begin(), found.end(), [](const Leftover& a, const Leftover& b) {
        return a.base != b.base ? a.base < b.base : a.number < b.number;
    });
    return found;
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

QString setAsideMessage(const QStringList& paths)
{
    QStringList named;
    QSet<QString> seen;
    for (const QString& path : paths)
        if (!seen.contains(path)) {
            seen.insert(path);
            named << path;
        }
    if (named.isEmpty())
        return QString();
    return QStringLiteral("整理存储目录时以下文件或目录无法确认,已改名保留,请查看后自行处理：\r\n") + shortList(named);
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
