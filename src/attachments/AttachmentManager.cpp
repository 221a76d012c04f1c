/*
 * Keeps the attachment dialog's state over the working manifest. load() copies the labels from
 * AppState, builds one material row per material through readFjmb, shades the rows that already
 * have links, fills the sizes and shows the first material. Clicks go through selectMaterial,
 * showMaterial and clickEntry, which rebuild the entry rows from a MaterialInfo. Each change
 * (link, clear, rename, add, delete) calls a Manifest method that hands back the saved material;
 * on success that copy is shown, otherwise the material is read again. refreshCurrentMaterial then
 * recomputes the material row's count, size and shade, and the total.
 */
#include "attachments/AttachmentManager.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/EntryNames.h"
#include "attachments/Manifest.h"
#include "attachments/StorageFolder.h"
#include "core/LeadingNumber.h"
#include "core/Prompter.h"
#include "shell/AppState.h"
#include "shell/PathUtilities.h"
#include "shell/TextUtilities.h"

namespace attachments {

namespace {

// Text of the entry grid's column 4; a click on that column opens the file choice in clickEntry.
const QString kChoose = QStringLiteral(">>>");

// The entry rows of a material, each with the size of its linked file.
QVector<EntryRow> entryRows(const MaterialInfo& material, const Manifest& manifest)
{
    QVector<EntryRow> rows;
    for (const EntryInfo& e : material.entries) {
        EntryRow row;
        // Cells follow EntryRow's order: column 5 is the manifest's size for the linked url under
        // the material's name, and column 6 is the note that clickEntry copies into tips.
        row.cells = {e.number, e.name, e.title, e.url, kChoose, manifest.GetFileSizeKB(e.url, material.name), e.note};
        rows.append(row);
    }
    return rows;
}

// The size of a material: the sizes of its entries summed.
QString sizeOf(const QVector<EntryRow>& rows)
{
    // Column 5 of each entry, summed by SumSizeKB; refreshCurrentMaterial stores the result in the
    // material row's column 3.
    QVector<QString> kb;
    for (const EntryRow& r : rows)
        kb.append(r.cells[5]);
    return SumSizeKB(kb);
}

}  // namespace

QString AttachmentFileFilter()
{
    return QStringLiteral("申报材料(*.doc,*.jpeg,*.pdf) (*.doc *.jpg *.jpeg *.pdf);;所有文件(*.*) (*)");
}

QString AttachmentInstructions()
{
    static const char16_t* const lines[] = {
        u"1.点击“申报材料列表”，“附件说明”显示指定材料总体要求；",
        u"2.点击“电子报件列表”中“报件名称”，“附件说明”显示指定报件的详细要求；",
        u"3.点击“电子报件列表”中“选文件”，应选择指定报件的附件文件；",
        u"4.一个报件仅能选择一个附件文件，如果有多页，请自行处理为一个附件文件；",
        u"5.除“其他材料”外，报件名称不允许修改；",
        u"6.对于“其他材料”，允许增加多个报件，并且允许修改报件名称；",
        u"7.“清除附件”：解除指定申报材料的当前报件附件文件链接，非文件删除；",
        u"8.完成申报附件链接后，点击“保存”，系统自动将全部链接的附件文件，拷贝到指定目录下（存储路径），并修改文件名称为标准名称；",
        u"9.完成“保存”（且申请书内容检查无误）后，可根据提示，将存储路径下所有目录及文件刻盘上报；",
        u"10.“附件说明”中带“*”表示必选，其他可根据项目实际情况选择。",
    };
    // Each line gets CR LF, so the text also ends with one.
    QString text;
    for (const char16_t* line : lines)
        text += QString::fromUtf16(line) + QStringLiteral("\r\n");
    return text;
}

AttachmentManager::AttachmentManager(AppState& state, core::Prompter& prompter, Manifest& manifest,
                                     StorageFolder& storage)
    : m_state(state), m_prompter(prompter), m_manifest(manifest), m_storage(storage)
{
}

QString AttachmentManager::currentKey() const
{
    // Column 4 of the current material row holds its key; with no valid materialRow (-1 before
    // load, or an empty list) the result is empty.
    return materialRow >= 0 && materialRow < materials.size() ? materials[materialRow].cells[4] : QString();
}

bool AttachmentManager::currentIsOtherMaterial() const
{
    return materialRow >= 0 && materialRow < materials.size() && materials[materialRow].cells[1] == OtherMaterialName;
}

qint64 AttachmentManager::GetTotalSizeMB() const
{
    // Column 3 of every material row; the qualified call below reaches the free function rather
    // than this member of the same name.
    QVector<QString> kb;
    for (const MaterialRow& r : materials)
        kb.append(r.cells[3]);
    return attachments::GetTotalSizeMB(kb);
}

void AttachmentManager::load()
{
    // isLoaded stays false until the end of load and becomes true even when no material was read.
    isLoaded = false;
    caption = QStringLiteral("申报资料管理－【") + m_state.AnnexKindWord + QStringLiteral("】");
    project = m_state.AnnexProject;
    applicant = m_state.AnnexApplicant;
    date = m_state.AnnexDate;
    folder = m_state.AnnexFolder;
    materials.clear();
    entries.clear();
    // No current row until a material is shown, so currentKey and the row guards see nothing
    // selected.
    materialRow = entryRow = -1;

    // readFjmb rebuilds materials and also returns what it read, so the sizes and the first
    // material's entries need no second read.
    const QVector<MaterialInfo> read = readFjmb();
    MarkLinkedMaterials();
    editRow = -1;
    // The limit for the current kind is stored back in AppState and shown in the limit label.
    m_state.AnnexLimitMB = GetSizeLimitMB(m_state.CurrentKind);
    limit = QStringLiteral(" 限制:") + QString::number(m_state.AnnexLimitMB) + QStringLiteral("M");
    // readFjmb appends one row per MaterialInfo, so read[r] belongs to materials[r].
    if (!materials.isEmpty()) {
        // The sizes and the first material's entries come from what readFjmb read.
        for (int r = 0; r < materials.size(); ++r)
            materials[r].cells[3] = m_manifest.sizeKB(read[r]);
        total = QString::number(GetTotalSizeMB());
        // materialRow is set before showMaterial because showMaterial enables add and delete from
        // the current row.
        materialRow = 0;
        showMaterial(read.first());
    }
    isLoaded = true;
}

QVector<MaterialInfo> AttachmentManager::readFjmb()
{
    // A missing working manifest is created before it is read.
    if (!FileExists(m_manifest.workingPath()))
        m_manifest.EnsureManifest();
    QVector<MaterialInfo> infos;
    materials.clear();
    // On a failed read materials stays empty and the grid shows nothing.
    if (!m_manifest.readMaterials(infos))
        return infos;
    for (const MaterialInfo& info : infos) {
        MaterialRow row;
        // The code column gets "*" for a required material; the size column is left for load to
        // fill.
        row.cells[0] = info.number + (info.required() ? QStringLiteral("*") : QString());
        row.cells[1] = info.name;
        row.cells[2] = info.linked;
        row.cells[4] = info.key;
        materials.append(row);
    }
    return infos;
}

void AttachmentManager::MarkLinkedMaterials()
{
    for (MaterialRow& r : materials)
        if (core::leadingNumber(r.cells[2]) > 0)
            r.shade = RowShade::Linked;
}

MaterialInfo AttachmentManager::readCurrent()
{
    MaterialInfo material;
    m_manifest.readMaterial(currentKey(), material);
    return material;
}

void AttachmentManager::selectMaterial(int row)
{
    // Clicks outside the list leave the current material as it was.
    if (row < 0 || row >= materials.size())
        return;
    materialRow = row;
    showMaterial(readCurrent());
}

void AttachmentManager::showMaterial(const MaterialInfo& material)
{
    FillFileGrid(material);
    tips = material.noteText();
    entryRow = entries.isEmpty() ? -1 : 0;
    // Column 0 neither sets a tooltip nor changes tips, so this only clears the tooltip and keeps
    // the material's note; with no entries entryRow is -1 and nothing else happens.
    clickEntry(entryRow, 0);
    // Entries may be added or deleted only under 其他材料.
    addEnabled = deleteEnabled = currentIsOtherMaterial();
}

void AttachmentManager::FillFileGrid(const MaterialInfo& material)
{
    entries = entryRows(material, m_manifest);
}

void AttachmentManager::selectEntry(int row)
{
    // A row out of range falls back to the first entry, not the last: a kept index 5 in a list now
    // 3 long becomes 0; an empty list gives -1.
    entryRow = row >= 0 && row < entries.size() ? row : (entries.isEmpty() ? -1 : 0);
}

void AttachmentManager::clickEntry(int row, int column)
{
    // Cleared first, so only a click on column 3 leaves a tooltip.
    entryTooltip.clear();
    if (row < 0 || row >= entries.size())
        return;
    entryRow = row;
    if (column == 4) {
        ChooseAttachmentFile();
        return;
    }
    if (column == 3)
        entryTooltip = entries[row].cells[3];
    // Columns 2, 3 and 5 show the entry's description; columns 0, 1 and 6 leave tips as they were.
    if (column == 2 || column == 3 || column == 5)
        tips = entries[row].cells[6];
}

void AttachmentManager::ChooseAttachmentFile()
{
    if (entryRow < 0 || entryRow >= entries.size())
        return;
    core::FileDialogRequest request;
    request.filter = AttachmentFileFilter();
    const QString path = m_prompter.openFile(request);
    // A cancelled choice (empty path) changes nothing.
    if (path.isEmpty())
        return;
    // The entry's number is the leading number of its code cell, written as a whole number, e.g.
    // "12".
    const QString number = QString::number(qint64(core::leadingNumber(entries[entryRow].cells[0])));
    MaterialInfo saved;
    const int count = m_manifest.changeLink(currentKey(), number, path, &saved);
    // A negative count means the link was not saved: the entries are read again, the entry stays
    // current, and the material row's count, size and shade are left untouched.
    if (count < 0) {
        FillFileGrid(readCurrent());  // the grid shows what the file holds
        selectEntry(entryRow);
        return;
    }
    refreshCurrentMaterial(true, count, saved);
}

void AttachmentManager::refreshCurrentMaterial(bool justLinked, int count, const MaterialInfo& saved)
{
    if (materialRow < 0)
        return;
    // Remembered because showMaterial moves the cursor to the first entry.
    const int keep = entryRow;
    showMaterial(count >= 0 ? saved : readCurrent());
    MaterialRow& row = materials[materialRow];
    if (count >= 0)
        row.cells[2] = QString::number(count);
    row.cells[3] = sizeOf(entries);
    total = QString::number(GetTotalSizeMB());
    // With links, a fresh choice marks the row JustLinked while any other change keeps its shade;
    // with no links left the row goes back to the window colour.
    if (core::leadingNumber(row.cells[2]) > 0) {
        if (justLinked)
            row.shade = RowShade::JustLinked;
    } else {
        row.shade = RowShade::Window;
    }
    // After a choice the cursor stays on the first entry set by showMaterial; otherwise the
    // remembered entry is selected again, or the first one if it no longer exists.
    if (!justLinked)
        selectEntry(keep);
}

bool AttachmentManager::startTitleEdit(int row, int column)
{
    // Only column 2 (the title) of a 其他材料 entry may be edited.
    if (column != 2 || row < 0 || row >= entries.size() || !currentIsOtherMaterial())
        return false;
    editRow = row;
    entryRow = row;
    return true;
}

void AttachmentManager::cancelTitleEdit()
{
    editRow = -1;
}

void AttachmentManager::commitTitleEdit(const QString& text)
{
    // Without an open edit, the current entry is renamed.
    const int target = editRow >= 0 ? editRow : entryRow;
    // Cleared before any check, so a refused or empty title still ends the edit.
    editRow = -1;
    if (target < 0 || target >= entries.size())
        return;
    const QString title = SafeFileName(text);
    if (title.isEmpty() || title == entries[target].cells[2])
        return;  // a blank name changes nothing
    if (!IsSafeNameComponent(title)) {
        m_prompter.message(QStringLiteral("报件名称【") + title + QStringLiteral("】不能用作文件名称,请重新输入..."),
                           QStringLiteral("提示"), core::MsgIcon::Exclamation);
        return;
    }
    // The title becomes the name of the stored document: one that could not be stored, opened on
    // Windows or listed is refused here, not at the store.
    const TitleFault fault = StoredTitleFault(title, ReservedExtension(entries[target].cells[3]));
    if (fault != TitleFault::None) {
        m_prompter.message(TitleFaultMessage(fault, title), QStringLiteral("提示"), core::MsgIcon::Exclamation);
        return;
    }
    // Checked case-insensitively against every other entry's standard name and title: "Report"
    // against "report" is refused.
    for (int r = 0; r < entries.size(); ++r) {
        if (r == target)
            continue;
        if (entries[r].cells[1].compare(title, Qt::CaseInsensitive) == 0
            || entries[r].cells[2].compare(title, Qt::CaseInsensitive) == 0) {
            m_prompter.message(QStringLiteral("报件名称【") + title + QStringLiteral("】已经存在,请重新输入..."),
                               QStringLiteral("提示"), core::MsgIcon::Exclamation);
            return;
        }
    }
    const QString number = QString::number(qint64(core::leadingNumber(entries[target].cells[0])));
    MaterialInfo saved;
    // The renamed material as saved is shown, or the file's content when the rename failed.
    FillFileGrid(m_manifest.RenameFileEntry(currentKey(), number, title, &saved) ? saved : readCurrent());
    selectEntry(target);
}

void AttachmentManager::addEntry()
{
    if (materialRow < 0)
        return;
    // One past the entry count, used as the new entry's number and name: with 3 entries it becomes
    // 4.
    const int n = int(entries.size()) + 1;
    // A rename may have taken 其他新增材料n already: the new entry gets a name no entry has.
    QStringList taken;
    for (const EntryRow& e : std::as_const(entries))
        taken << e.cells[1] << e.cells[2];
    const QString title = NewEntryTitle(n, taken);
    MaterialInfo saved;
    // The same title is passed for both name arguments.
    FillFileGrid(m_manifest.addWjlb(currentKey(), QString::number(n), title, title, &saved) ? saved : readCurrent());
    // The last row is selected, which is the new entry when it was saved.
    selectEntry(int(entries.size()) - 1);
}

void AttachmentManager::deleteEntry()
{
    if (materialRow < 0 || entryRow < 0 || entryRow >= entries.size())
        return;
    if (!m_prompter.askYesNo(QStringLiteral("是否确定删除？删除后无法恢复！")))
        return;
    const QString number = QString::number(qint64(core::leadingNumber(entries[entryRow].cells[0])));
    // Where the cursor lands once one row is gone: deleting index 3 of 4 gives 2, index 1 of 4
    // keeps 1, the only entry gives -1, which selectEntry turns into the first row or none.
    const int keep = qMin(entryRow, int(entries.size()) - 2);
    MaterialInfo saved;
    const int count = m_manifest.removeEntry(currentKey(), number, &saved);
    // Set before the refresh, which restores entryRow after showMaterial resets it.
    entryRow = keep;
    refreshCurrentMaterial(false, count, saved);
}

void AttachmentManager::clearLink()
{
    if (entryRow < 0 || entryRow >= entries.size())
        return;
    const EntryRow& row = entries[entryRow];
    // An empty path column means no file is linked, so there is nothing to clear.
    if (row.cells[3].isEmpty()) {
        m_prompter.message(QStringLiteral("[") + row.cells[1] + QStringLiteral("]尚未链接附件，请重新选择..."),
                           QStringLiteral("提示"), core::MsgIcon::Information);
        return;
    }
    if (!m_prompter.askYesNo(QStringLiteral("是否清除附件？")))
        return;
    const QString number = QString::number(qint64(core::leadingNumber(row.cells[0])));
    MaterialInfo saved;
    // An empty path removes the link.
    const int count = m_manifest.changeLink(currentKey(), number, QString(), &saved);
    refreshCurrentMaterial(false, count, saved);
}

void AttachmentManager::save()
{
    m_storage.SaveAttachments();
    // Documents the store moved are shown where they are now.
    if (m_storage.movedDocuments() && materialRow >= 0) {
        // Remembered because showMaterial moves the cursor to the first entry.
        const int keep = entryRow;
        showMaterial(readCurrent());
        selectEntry(keep);
    }
}

void AttachmentManager::printList()
{
    // Does nothing when the dialog has not connected the callback.
    if (showMaterialList)
        showMaterialList();
}

}  // namespace attachments
