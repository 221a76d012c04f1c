/*
 * Reads and checks stored manifests. RootTextName takes the root's text name, and FindUnsafeName
 * walks the root name, each material name and each entry's names, stopping at the first one
 * IsSafeNameComponent rejects. ReadStoredManifest opens the folder's stored manifest without
 * following a link, caps its size and accepts it only when it parses and all its names pass.
 * IsFileInsideFolder confines a path to a folder after links are resolved.
 */
#include "attachments/StoredManifest.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
#include "attachments/XmlTree.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace attachments {

QString RootTextName(const XmlDocument& doc)
{
    const XmlNode* root = doc.root();
    // The text name is found by position, not by attribute name: for a root with a="x" b="y" it is
    // "y".
    return root && root->attributes().size() >= 2 ? root->attributes().at(1).second : QString();
}

bool FindUnsafeName(const XmlDocument& doc, bool withRoot, QString* name)
{
    auto found = [name](const QString& what) {
        if (name)
            *name = what;
        return true;
    };
    const QString root = RootTextName(doc);
    // The root is tested alone and with ".txt" added, as both forms become file names.
    if (withRoot && (!IsSafeNameComponent(root) || !IsSafeNameComponent(root + QStringLiteral(".txt"))))
        return found(root);
    for (XmlNode* m : MaterialsOf(doc)) {
        const QString material = ChildText(*m, QStringLiteral("fjmc"));
        if (!IsSafeNameComponent(material))
            return found(material);
        for (XmlNode* e : EntriesOf(*m)) {
            const QString file = ChildText(*e, QStringLiteral("fileName"));
            if (!IsSafeNameComponent(file))
                return found(file);
            const QString url = ChildText(*e, QStringLiteral("fileUrl"));
            // Only a stored link turns into a path in the folder, so other links are not checked
            // here.
            if (IsStoredLink(url) && !IsSafeNameComponent(StoredNameOf(url)))
                return found(url);
        }
    }
    return false;
}

QString UnsafeNameMessage(const QString& manifestPath, const QString& name)
{
    return QStringLiteral("申报材料清单【") + manifestPath + QStringLiteral("】中的名称【") + name
           + QStringLiteral("】不能用作文件或目录名称,无法使用该清单...");
}

bool ReadStoredManifest(const QString& folder, XmlDocument& doc)
{
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + StoredManifestName);
    // O_NOFOLLOW makes a link under the manifest's name fail to open, and O_NONBLOCK keeps the
    // open from waiting on a FIFO; the fstat below then refuses anything that is not a regular
    // file.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    QFile file;
    // When QFile does not take the descriptor, it is closed here. Once it does, AutoCloseHandle
    // makes QFile close it, also on the early returns below.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > StoredManifestLimit)
        return false;
    // (Read no further than the limit: the file may grow meanwhile.)
    const QByteArray bytes = file.read(StoredManifestLimit + 1);
    // Reading one byte past the limit shows a file that grew beyond it after the fstat.
    if (bytes.size() > StoredManifestLimit || !doc.parse(bytes) || !doc.root()
        || doc.root()->name() != QLatin1String("offer"))
        return false;
    // The root's text name is not checked on this path.
    return !FindUnsafeName(doc, false, nullptr);
}

bool IsFileInsideFolder(const QString& path, const QString& folder)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    const QString base = QFileInfo(folder).canonicalFilePath();
    const QString real = file.canonicalFilePath();
    // The appended '/' keeps a sibling such as "/a/bc" from passing for base "/a/b". A folder that
    // does not resolve gives an empty base, and so false.
    return !base.isEmpty() && real.startsWith(base + QLatin1Char('/'));
}

}  // namespace attachments
