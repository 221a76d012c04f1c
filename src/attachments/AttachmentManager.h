#pragma once
// The attachment manager (FrmFjgl) without its widgets: the material grid and the entry grid as
// rows of texts, the labels, the description box, and every click. The dialog shows this state and
// forwards the user's actions; tests drive it directly. Everything shown comes from the working
// manifest, and every change is saved there at once. A click loads the manifest once: what a change
// saved is shown as it was saved, without reading the file again.
#include <QString>
#include <QVector>

#include <array>
#include <functional>

struct AppState;
namespace core {
class Prompter;
}

namespace attachments {

class Manifest;
class StorageFolder;
struct MaterialInfo;

// Back colour of a material row: the window's, RGB(204,204,255) for a material with linked files
// when the dialog opens, RGB(234,234,255) right after a file was chosen for it.
enum class RowShade { Window, Linked, JustLinked };

struct MaterialRow {
    std::array<QString, 5> cells;  // 编码 (with "*" when required), 材料名称, 报件数, 文件(KB), key
    RowShade shade = RowShade::Window;
};

struct EntryRow {
    std::array<QString, 7> cells;  // 编码, standard name, 报件名称, 报件路径, ">>>", 文件(KB), description
};

class AttachmentManager {
public:
    AttachmentManager(AppState& state, core::Prompter& prompter, Manifest& manifest, StorageFolder& storage);

    // "打印清单": shows the material list.
    std::function<void()> showMaterialList;

    // Texts of the dialog.
    QString caption;
    QString project, applicant, date, folder;
    QString total = QStringLiteral("0");
    QString limit;
    QString tips;          // 附件说明
    QString entryTooltip;  // tooltip of the entry grid
    bool addEnabled = true;
    bool deleteEnabled = true;

    QVector<MaterialRow> materials;
    QVector<EntryRow> entries;
    int materialRow = -1;  // current material (index into materials)
    int entryRow = -1;     // current entry (index into entries)
    int editRow = -1;      // entry whose title is being edited
    bool isLoaded = false;

    // The dialog's load: labels, limit, the material grid with sizes, the first material selected.
    void load();
    // readFjmb into the material grid; the materials as read, with their entries.
    QVector<MaterialInfo> readFjmb();
    void MarkLinkedMaterials();
    // Material click (and the grid's current row changing after the load).
    void selectMaterial(int row);
    // The entry grid from the material as the manifest holds it.
    void FillFileGrid(const MaterialInfo& material);
    // Entry click on a cell (column 0..6).
    void clickEntry(int row, int column);
    void ChooseAttachmentFile();
    // Title editing of "其他材料" entries: true when the editor may open for the cell.
    bool startTitleEdit(int row, int column);
    void commitTitleEdit(const QString& text);
    void cancelTitleEdit();
    void addEntry();     // 增加文件
    void deleteEntry();  // 删除文件
    void clearLink();    // 清除附件
    void save();         // 保 存
    void printList();    // 打印清单

    // The sizes of the material grid (column 3) summed, in whole MB rounded up.
    qint64 GetTotalSizeMB() const;
    // The material of the current row is "其他材料".
    bool currentIsOtherMaterial() const;

private:
    QString currentKey() const;
    // The current material as the manifest holds it (one load).
    MaterialInfo readCurrent();
    // The material click's work on the current row, for the material as read or saved: the entry grid,
    // the note, the first entry, the add and delete buttons.
    void showMaterial(const MaterialInfo& material);
    // Count, size and total of the current material after its links changed, and the material shown
    // again: as `saved` when the change was saved (`count` >= 0), else as the file holds it.
    void refreshCurrentMaterial(bool justLinked, int count, const MaterialInfo& saved);
    void selectEntry(int row);

    AppState& m_state;
    core::Prompter& m_prompter;
    Manifest& m_manifest;
    StorageFolder& m_storage;
};

// The file filter of the document choice: the documents the label names, and every file.
QString AttachmentFileFilter();

// The fixed instructions of the dialog's 操作说明 box, one line each, each ending with CR LF.
QString AttachmentInstructions();

}  // namespace attachments
