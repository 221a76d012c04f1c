/*
 * Reads and edits manifest XML. Materials are attachment elements under an attachments element,
 * entries are file elements under a fileList, and each field is the first descendant of that name.
 * Every Manifest operation loads the file anew. Edits go through editMaterial and editLoaded,
 * which run an Edit on the found material, optionally recount dzjs, save only on change and fill
 * `after` from the edited tree. Deletion renumbers the later entries, marks the kind changed and
 * calls onKindChanged. Sizes come from the linked files, resolved through ResolveLink and rounded
 * up to KB and then to MB.
 */
#include "attachments/Manifest.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/StoreRecord.h"
#include "attachments/StoreReport.h"
#include "attachments/XmlTree.h"
#include "core/LeadingNumber.h"
#include "core/Prompter.h"
#include "shell/AppState.h"
#include "shell/FolderUtilities.h"
#include "shell/PathUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace attachments {

namespace {

bool hasAncestorBelow(const XmlNode& node, const QString& name, const XmlNode* top)
{
    // The walk stops at top, so a group element above top does not count. A fileList enclosing the
    // whole material therefore does not make its files entries.
    for (const XmlNode* p = node.parent(); p && p != top; p = p->parent())
        if (p->name() == name)
            return true;
    return false;
}

// Descendants `name` of `top` that lie below a descendant `group` of `top` (".//group//name").
QVector<XmlNode*> groupedDescendants(const XmlNode& top, const QString& group, const QString& name)
{
    QVector<XmlNode*> out;
    for (XmlNode* n : top.descendants(name))
        if (hasAncestorBelow(*n, group, &top))
            out.append(n);
    return out;
}

QString numberText(qint64 n)
{
    return QString::number(n);
}

qint64 sumKB(const QVector<QString>& kbTexts)
{
    qint64 sum = 0;
    for (const QString& t : kbTexts)
        sum += qint64(core::leadingNumber(t));
    return sum;
}

// Counts the entries of the material that hold a link into its dzjs.
int countLinked(XmlNode& material)
{
    // dzjs is rewritten even when the count is unchanged. A material without a dzjs element gets
    // nothing written.
    int count = 0;
    for (const XmlNode* e : EntriesOf(material))
        if (!ChildText(*e, QStringLiteral("fileUrl")).isEmpty())
            ++count;
    SetChildText(material, QStringLiteral("dzjs"), numberText(count));
    return count;
}

// True when an entry of `files` other than `self` and `removed` has `name` as its title or standard
// name, in any letter case.
bool isNameOfAnother(const QVector<XmlNode*>& files, const XmlNode* self, const QSet<const XmlNode*>& removed,
                     const QString& name)
{
    for (const XmlNode* e : files) {
        // Entries removed from the tree are skipped by pointer before anything is read from them.
        if (e == self || removed.contains(e))
            continue;
        for (const QString& field : {QStringLiteral("fileName"), QStringLiteral("fileTitle")})
            if (ChildText(*e, field).compare(name, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// Sets the link of entry `number`; false (no change) when there is no such entry. A stored link that is
// replaced named the entry's own stored copy: the entry keeps it as its record (StoreRecord).
std::function<bool(XmlNode&)> setLink(const AppState& state, const QString& number, const QString& url)
{
    // state is captured by reference, number and url by value. The lambda runs inside
    // editMaterial, before state could go away. A missing entry returns false, so nothing is saved
    // and saveWjlbUrl still answers true.
    return [&state, number, url](XmlNode& m) {
        XmlNode* e = FindEntry(m, number);
        if (!e)
            return false;
        const QString old = ChildText(*e, QStringLiteral("fileUrl"));
        // A copy is recorded only when a stored link is replaced by a different link. Setting the
        // same link again records nothing, and an empty resolution (an unsafe material or stored
        // name) records nothing either.
        if (old != url && IsStoredLink(old)) {
            const QString copy = ResolveLink(state, state.CurrentKind, old, ChildText(m, QStringLiteral("fjmc")));
            if (!copy.isEmpty())
                SetRecordedCopy(*e, QFileInfo(copy).absoluteFilePath());
        }
        SetChildText(*e, QStringLiteral("fileUrl"), url);
        return true;
    };
}

}  // namespace

// ---- queries

bool LoadManifest(XmlDocument& doc, const QString& path)
{
    // root() is read only after the load succeeded.
    return !path.isEmpty() && doc.load(path) && doc.root()->name() == QLatin1String("offer");
}

QVector<XmlNode*> MaterialsOf(const XmlDocument& doc)
{
    // A document without a root has no materials.
    return doc.root() ? groupedDescendants(*doc.root(), QStringLiteral("attachments"), QStringLiteral("attachment"))
                      : QVector<XmlNode*>();
}

XmlNode* FindMaterial(const XmlDocument& doc, const QString& key)
{
    // The first material with the fjid wins; later duplicates are never reached.
    for (XmlNode* m : MaterialsOf(doc))
        if (m->attribute(QStringLiteral("fjid")) == key)
            return m;
    return nullptr;
}

QVector<XmlNode*> EntriesOf(const XmlNode& material)
{
    return groupedDescendants(material, QStringLiteral("fileList"), QStringLiteral("file"));
}

XmlNode* FindEntry(XmlNode& material, const QString& number)
{
    // fileXh is compared as exact text: "3" does not match "03".
    for (XmlNode* e : EntriesOf(material))
        if (ChildText(*e, QStringLiteral("fileXh")) == number)
            return e;
    return nullptr;
}

QString ChildText(const XmlNode& node, const QString& name)
{
    // Searches at any depth, so on a material a name the material itself lacks may be found inside
    // one of its entries.
    const XmlNode* child = node.firstDescendant(name);
    return child ? child->text() : QString();
}

void SetChildText(XmlNode& node, const QString& name, const QString& text)
{
    // A missing element is not created; the text is then dropped.
    if (XmlNode* child = node.firstDescendant(name))
        child->setText(text);
}

MaterialInfo MaterialOf(const XmlNode& m)
{
    MaterialInfo info;
    info.key = m.attribute(QStringLiteral("fjid"));
    info.number = ChildText(m, QStringLiteral("fjxh"));
    info.name = ChildText(m, QStringLiteral("fjmc"));
    info.linked = ChildText(m, QStringLiteral("dzjs"));
    info.note = ChildText(m, QStringLiteral("fjms"));
    for (const XmlNode* e : EntriesOf(m))
        info.entries.append(EntryOf(*e));
    return info;
}

QString MaterialInfo::noteText() const
{
    QString text = note;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

EntryInfo EntryOf(const XmlNode& e)
{
    EntryInfo info;
    info.number = ChildText(e, QStringLiteral("fileXh"));
    info.name = ChildText(e, QStringLiteral("fileName"));
    info.title = ChildText(e, QStringLiteral("fileTitle"));
    info.url = ChildText(e, QStringLiteral("fileUrl"));
    info.note = ChildText(e, QStringLiteral("filems"));
    return info;
}

// ---- sizes and limits

qint64 FileSizeKB(const QString& path)
{
    if (!FileExists(path))
        return 0;
    const qint64 bytes = QFileInfo(path).size();
    // Rounds up: 1 byte gives 1 KB, 1024 gives 1, 1025 gives 2, and an empty file gives 0.
    return (bytes + 1023) / 1024;
}

QString SumSizeKB(const QVector<QString>& kbTexts)
{
    const qint64 sum = sumKB(kbTexts);
    // A total of 0 or less is shown as empty text.
    return sum > 0 ? numberText(sum) : QString();
}

qint64 GetTotalSizeMB(const QVector<QString>& kbTexts)
{
    // Rounds up: 1025 KB gives 2 MB, 0 gives 0.
    return (sumKB(kbTexts) + 1023) / 1024;
}

int GetSizeLimitMB(int kind)
{
    switch (kind) {
    case KindNew:
    case KindChange:
        return 200;
    case KindExtension:
    case KindRetention:
    case KindTransfer:
        return 150;
    case KindGeoSurvey:
    case KindCancel:
        return 100;
    default:
        return 0;
    }
}

// ---- operations

Manifest::Manifest(AppState& state, core::Prompter& prompter) : m_state(state), m_prompter(prompter) {}

QString Manifest::workingPath() const
{
    return WorkingManifestPath(m_state, m_state.CurrentKind);
}

void Manifest::reportMissing()
{
    m_prompter.message(QStringLiteral("XML文件不存在"), applicationTitle, core::MsgIcon::None);
}

bool Manifest::load(XmlDocument& doc, const QString& path)
{
    if (!LoadManifest(doc, path)) {
        reportMissing();
        return false;
    }
    return true;
}

bool Manifest::save(XmlDocument& doc, const QString& path)
{
    QString reason;
    if (doc.save(path, &reason))
        return true;
    m_prompter.message(QStringLiteral("无法保存申报材料清单文件【") + path + QStringLiteral("】,本次修改未能保存...\r\n")
                           + NamedReason(QStringLiteral("申报材料清单"), reason),
                       QStringLiteral("错误"), core::MsgIcon::Critical);
    return false;
}

void Manifest::EnsureManifest()
{
    const int kind = m_state.CurrentKind;
    const QString working = WorkingManifestPath(m_state, kind);
    if (working.isEmpty())
        return;
    // The folder is created even when the working manifest already exists.
    MakeDirs(QFileInfo(working).path());
    if (FileExists(working))
        return;
    QFile templ(ManifestTemplatePath(m_state, kind));
    if (!templ.open(QIODevice::ReadOnly))
        return;  // the load that follows reports it
    const QByteArray bytes = templ.readAll();
    XmlDocument doc;
    // The template is parsed and saved rather than copied byte for byte, so a template that does
    // not parse leaves no working file.
    if (!doc.parse(bytes))
        return;
    if (doc.save(working))
        m_state.AnnexSourceFolder[kind].clear();
}

bool Manifest::readMaterials(QVector<MaterialInfo>& materials)
{
    // Cleared first, so a load failure leaves an empty list.
    materials.clear();
    XmlDocument doc;
    if (!load(doc, workingPath()))
        return false;
    for (const XmlNode* m : MaterialsOf(doc))
        materials.append(MaterialOf(*m));
    return true;
}

bool Manifest::readMaterial(const QString& key, MaterialInfo& material)
{
    material = MaterialInfo();
    XmlDocument doc;
    if (!load(doc, workingPath()))
        return false;
    const XmlNode* m = FindMaterial(doc, key);
    if (!m)
        return false;
    material = MaterialOf(*m);
    return true;
}

bool Manifest::editMaterial(const QString& key, const Edit& edit, int* count, MaterialInfo* after)
{
    XmlDocument doc;
    const QString path = workingPath();
    return load(doc, path) && editLoaded(doc, path, key, edit, count, after);
}

bool Manifest::editLoaded(XmlDocument& doc, const QString& path, const QString& key, const Edit& edit, int* count,
                          MaterialInfo* after)
{
    XmlNode* m = FindMaterial(doc, key);
    // edit runs only when the material is found.
    bool changed = m && edit(*m);
    if (count) {
        *count = m ? countLinked(*m) : 0;
        // With count, a found material is always saved even when edit changed nothing. That is how
        // UpdateLinkedCount, whose edit returns false, still writes dzjs.
        changed = changed || m != nullptr;  // the count is always written, as UpdateLinkedCount does
    }
    // On a failed save, the function returns before `after` is filled, so `after` keeps what it
    // held.
    if (changed && !save(doc, path))
        return false;
    if (after)
        *after = m ? MaterialOf(*m) : MaterialInfo();
    return true;
}

bool Manifest::saveWjlbUrl(const QString& key, const QString& number, const QString& url)
{
    return editMaterial(key, setLink(m_state, number, url));
}

int Manifest::changeLink(const QString& key, const QString& number, const QString& url, MaterialInfo* after)
{
    int count = 0;
    // -1 only when loading or saving failed. A missing entry still yields the material's current
    // count.
    return editMaterial(key, setLink(m_state, number, url), &count, after) ? count : -1;
}

bool Manifest::addWjlb(const QString& key, const QString& number, const QString& name, const QString& title,
                       MaterialInfo* after)
{
    return editMaterial(key, [&](XmlNode& m) {
        XmlNode* list = m.firstDescendant(QStringLiteral("fileList"));
        // A material without a fileList gets one appended.
        if (!list)
            list = m.appendElement(QStringLiteral("fileList"));
        XmlNode* file = list->appendElement(QStringLiteral("file"));
        // Each child gets a title attribute beside its text, in the fixed order fileXh, fileName,
        // fileTitle, fileUrl, filems.
        const struct {
            const char16_t* element;
            const char16_t* title;
            QString value;
        } children[] = {
            {u"fileXh", u"文件序号", number},   {u"fileName", u"文件标准文件名", name},
            {u"fileTitle", u"文件标题", title}, {u"fileUrl", u"文件路径", QString()},
            {u"filems", u"文件描述", QString()},
        };
        for (const auto& c : children) {
            XmlNode* child = file->appendElement(QString::fromUtf16(c.element));
            child->setAttribute(QStringLiteral("title"), QString::fromUtf16(c.title));
            child->setText(c.value);
        }
        // Always true, so a found material is always saved with the new entry. The number is
        // written as given.
        return true;
    }, nullptr, after);
}

bool Manifest::RenameFileEntry(const QString& key, const QString& number, const QString& text, MaterialInfo* after)
{
    return editMaterial(key, [&](XmlNode& m) {
        XmlNode* e = FindEntry(m, number);
        if (!e)
            return false;
        // All three fields take the same text; a field the entry lacks is not created.
        SetChildText(*e, QStringLiteral("fileTitle"), text);
        SetChildText(*e, QStringLiteral("fileName"), text);
        SetChildText(*e, QStringLiteral("filems"), text);
        return true;
    }, nullptr, after);
}

bool Manifest::DeleteFileEntry(const QString& key, const QString& number)
{
    return deleteEntry(key, number, nullptr, nullptr);
}

int Manifest::removeEntry(const QString& key, const QString& number, MaterialInfo* after)
{
    int count = 0;
    return deleteEntry(key, number, &count, after) ? count : -1;
}

bool Manifest::deleteEntry(const QString& key, const QString& number, int* count, MaterialInfo* after)
{
    XmlDocument doc;
    const QString path = workingPath();
    // The loading happens here, so the marking below runs whenever the manifest loaded, whether or
    // not the entry was found or the save succeeded.
    if (!load(doc, path))
        return false;
    const bool saved = editLoaded(doc, path, key, [&](XmlNode& m) {
        // Example: deleting "2" from entries 1, 2, 3, 4 removes 2, makes 3 into 2 and 4 into 3;
        // entry 1 stays.
        const double t = core::leadingNumber(number);
        XmlNode* list = m.firstDescendant(QStringLiteral("fileList"));
        // Only the files under the first fileList take part.
        const QVector<XmlNode*> files = list ? list->descendants(QStringLiteral("file")) : QVector<XmlNode*>();
        QSet<const XmlNode*> removed;  // gone from the tree: never read again
        for (XmlNode* e : files) {
            const QString x = ChildText(*e, QStringLiteral("fileXh"));
            if (x == number) {
                removed.insert(e);
                // Every entry whose fileXh equals number is removed, not only the first.
                e->parent()->removeChild(e);
                continue;
            }
            const double value = core::leadingNumber(x);
            if (value <= t)
                continue;
            // int() truncates, so a fileXh of "3.5" becomes 2.
            const int renumbered = int(value) - 1;
            SetChildText(*e, QStringLiteral("fileXh"), numberText(renumbered));
            // Only the numbered titles the program gave follow the number, and only to a title no other
            // entry has.
            const QString title = AddedEntryTitle(renumbered);
            // Example: after deleting 2, entry 3 titled 其他新增材料3 becomes 其他新增材料2 unless another
            // remaining entry already has that title or name. A title the user gave does not have
            // that form and stays.
            if (isNameOfAnother(files, e, removed, title))
                continue;
            for (const QString& field : {QStringLiteral("fileName"), QStringLiteral("fileTitle")})
                if (IsAddedEntryTitle(ChildText(*e, field)))
                    SetChildText(*e, field, title);
        }
        return true;
    }, count, after);
    const int kind = m_state.CurrentKind;
    // Only kinds from KindNew to KindCount are marked and reported.
    if (kind >= KindNew && kind <= KindCount) {
        m_state.DocChanged[kind] = true;
        if (onKindChanged)
            onKindChanged(kind);
    }
    return saved;
}

int Manifest::UpdateLinkedCount(const QString& key)
{
    int count = 0;
    // The edit changes nothing, but passing count makes editLoaded count the linked entries into
    // dzjs and save.
    return editMaterial(key, [](XmlNode&) { return false; }, &count) ? count : -1;
}

bool Manifest::HasLinkedAttachments()
{
    XmlDocument doc;
    if (!load(doc, workingPath()))
        return false;
    for (const XmlNode* m : MaterialsOf(doc))
        if (core::leadingNumber(ChildText(*m, QStringLiteral("dzjs"))) > 0)
            return true;
    return false;
}

QString Manifest::GetMaterialNote(const QString& key)
{
    XmlDocument doc;
    if (!load(doc, workingPath()))
        return QString();
    const XmlNode* m = FindMaterial(doc, key);
    return m ? MaterialOf(*m).noteText() : QString();
}

QString Manifest::GetFileSizeKB(const QString& link, const QString& materialName) const
{
    const qint64 kb = FileSizeKB(ResolveLink(m_state, m_state.CurrentKind, link, materialName));
    return kb > 0 ? numberText(kb) : QString();
}

QString Manifest::GetMaterialSizeKB(const QString& key, const QString& path)
{
    XmlDocument doc;
    // Not through load(): this message names the path and uses an exclamation icon.
    if (!LoadManifest(doc, path)) {
        m_prompter.message(QStringLiteral("XML文件不存在-") + path, QStringLiteral("提示"), core::MsgIcon::Exclamation);
        return QString();
    }
    const XmlNode* m = FindMaterial(doc, key);
    // Entry links are resolved for CurrentKind through sizeKB, whatever manifest path was given.
    return m ? sizeKB(MaterialOf(*m)) : QString();
}

QString Manifest::sizeKB(const MaterialInfo& material) const
{
    QVector<QString> kb;
    for (const EntryInfo& e : material.entries)
        kb.append(GetFileSizeKB(e.url, material.name));
    return SumSizeKB(kb);
}

}  // namespace attachments
