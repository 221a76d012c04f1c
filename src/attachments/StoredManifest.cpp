#include "attachments/StoredManifest.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
#include "attachments/XmlTree.h"

#include <QFileInfo>

namespace attachments {

QString RootTextName(const XmlDocument& doc)
{
    const XmlNode* root = doc.root();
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

bool IsFileInsideFolder(const QString& path, const QString& folder)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    const QString base = QFileInfo(folder).canonicalFilePath();
    const QString real = file.canonicalFilePath();
    return !base.isEmpty() && real.startsWith(base + QLatin1Char('/'));
}

}  // namespace attachments
