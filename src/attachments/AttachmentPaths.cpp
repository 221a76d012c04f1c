/*
 * Names and path rules shared by the attachment code: the prefix that marks a stored link, the
 * stored manifest and list names, checks on single name components, and splitting of paths.
 * ResolveLink turns a stored link into a path under the kind's source folder or the annex folder,
 * and passes any other link through unchanged.
 */
#include "attachments/AttachmentPaths.h"

#include "shell/AppState.h"
#include "shell/SubmissionOpener.h"

#include <QFile>
#include <QRegularExpression>

namespace attachments {

// Stored links start with Local: followed by two backslashes; the rest is the stored file name.
const QString StoredLinkPrefix = QStringLiteral("Local:\\\\");
const QString StoredManifestName = QStringLiteral("VLMRN.xck");
const QString MaterialListName = QStringLiteral("材料清单.txt");
const QString OtherMaterialName = QStringLiteral("其他材料");

bool IsSafeNameComponent(const QString& name)
{
    // Refuses empty, "." and "..", control characters, DEL, slash, backslash and colon; anything
    // else passes.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == '/' || u == '\\' || u == ':')
            return false;
    }
    return true;
}

bool FitsFileNameLimit(const QString& name)
{
    // The limit counts bytes in the local file name encoding, not characters.
    return QFile::encodeName(name).size() <= 255;
}

bool IsStoredLink(const QString& link)
{
    return link.startsWith(StoredLinkPrefix);
}

QString StoredNameOf(const QString& link)
{
    return IsStoredLink(link) ? link.mid(StoredLinkPrefix.size()) : QString();
}

QString GetPathTail(const QString& text, const QString& separator)
{
    // The last match, ignoring case: "a\b\c.pdf" with "\" gives "c.pdf"; an empty or absent
    // separator returns the whole text.
    const qsizetype at = separator.isEmpty() ? -1 : text.lastIndexOf(separator, -1, Qt::CaseInsensitive);
    return at < 0 ? text : text.mid(at + separator.size());
}

QString GetPathFolder(const QString& path)
{
    // Either slash counts; the folder keeps its trailing separator, and a path without one gives
    // an empty folder.
    const qsizetype at = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return at < 0 ? QString() : path.left(at + 1);
}

QString WorkingManifestPath(const AppState& state, int kind)
{
    return SubmissionOpener::workingManifestPath(state, kind);
}

QString ManifestTemplatePath(const AppState& state, int kind)
{
    if (kind < KindNew || kind > KindCount)
        return QString();
    return state.programPath(QStringLiteral("xmlmb/") + state.KindKey[kind] + QStringLiteral(".xml"));
}

QString StoredLinkFolder(const AppState& state, int kind)
{
    // A kind's own source folder wins over the annex folder.
    if (kind >= KindNew && kind <= KindCount && !state.AnnexSourceFolder[kind].isEmpty())
        return state.AnnexSourceFolder[kind];
    return state.AnnexFolder;
}

QString ResolveLink(const AppState& state, int kind, const QString& link, const QString& materialName)
{
    if (link.isEmpty())
        return QString();
    if (!IsStoredLink(link))
        return link;
    const QString name = StoredNameOf(link);
    const QString folder = StoredLinkFolder(state, kind);
    // Empty when there is no folder or when either name fails IsSafeNameComponent.
    if (folder.isEmpty() || !IsSafeNameComponent(materialName) || !IsSafeNameComponent(name))
        return QString();
    return folder + QLatin1Char('/') + materialName + QLatin1Char('/') + name;
}

QString AddedEntryTitle(int number)
{
    return QStringLiteral("其他新增材料") + QString::number(number);
}

bool IsAddedEntryTitle(const QString& title)
{
    // Matches only the whole title, digits required after the prefix.
    static const QRegularExpression re(QStringLiteral("^其他新增材料[0-9]+$"));
    return re.match(title).hasMatch();
}

}  // namespace attachments
