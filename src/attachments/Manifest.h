#pragma once
// Every operation on an attachment manifest. Each one loads the file, reads or edits it and, when it
// changed something, saves it at once (atomically, the rest of the file byte for byte as it was);
// nothing of a manifest is held between operations. Unless a path is given, an operation works on
// the working manifest of CurrentKind.
//
// A manifest that cannot be loaded shows "XML文件不存在" and the operation changes nothing; a save
// that fails is reported and the operation answers that it failed.
#include <QString>
#include <QVector>

#include <functional>

struct AppState;
namespace core {
class Prompter;
}

namespace attachments {

class XmlDocument;
class XmlNode;

struct EntryInfo {
    QString number;  // fileXh
    QString name;    // fileName
    QString title;   // fileTitle
    QString url;     // fileUrl
    QString note;    // filems
};

struct MaterialInfo {
    QString key;     // fjid
    QString number;  // fjxh
    QString name;    // fjmc (also the sub-folder name)
    QString linked;  // dzjs
    QString note;    // fjms, LF line ends
    QVector<EntryInfo> entries;  // in document order
    bool required() const { return note.startsWith(QLatin1Char('*')); }
    // The note with CR LF line ends, as the dialog shows it.
    QString noteText() const;
};

class Manifest {
public:
    Manifest(AppState& state, core::Prompter& prompter);

    // Runs when a deletion marks the application changed (DocChanged is set here already): the main
    // window switches SAVE on and enables SAVETXT and SAVEXML.
    std::function<void(int kind)> onKindChanged;
    // The caption of the plain messages (the program's title).
    QString applicationTitle = QStringLiteral("Velmora");

    QString workingPath() const;

    // Creates the kind's working folder and copies the template when the working manifest is missing.
    // A new working manifest comes from no storage folder.
    void EnsureManifest();

    // readFjmb: the materials in document order, each with its entries. False (nothing read) when the
    // manifest cannot be loaded.
    bool readMaterials(QVector<MaterialInfo>& materials);
    // One material with its entries. False (and an empty material) when the manifest cannot be loaded
    // or the material is not there.
    bool readMaterial(const QString& key, MaterialInfo& material);

    // saveWjlbUrl: the link of an entry. True when saved (also when nothing matched: nothing to do).
    bool saveWjlbUrl(const QString& key, const QString& number, const QString& url);
    // addWjlb: appends entry `number` with its standard name and title and empty link and description.
    bool addWjlb(const QString& key, const QString& number, const QString& name, const QString& title,
                 MaterialInfo* after = nullptr);
    // RenameFileEntry: title, standard name and description of an entry become `text`.
    bool RenameFileEntry(const QString& key, const QString& number, const QString& text, MaterialInfo* after = nullptr);
    // DeleteFileEntry: removes entry `number` and numbers the later ones one lower; a title of the form
    // 其他新增材料n (and a standard name of that form) follows its entry's new number, a title the
    // user gave stays. Marks the application changed.
    bool DeleteFileEntry(const QString& key, const QString& number);
    // UpdateLinkedCount: the number of linked entries into dzjs; -1 when it failed.
    int UpdateLinkedCount(const QString& key);

    // The attachment manager's changes of links: saveWjlbUrl, and DeleteFileEntry, each followed by
    // UpdateLinkedCount, in one load and one save. The count, or -1 when loading or saving failed.
    //
    // After a successful change (also of addWjlb and RenameFileEntry), `after` gets the material as
    // the file now holds it, empty when it is not there: the dialog shows it without loading again.
    int changeLink(const QString& key, const QString& number, const QString& url, MaterialInfo* after = nullptr);
    int removeEntry(const QString& key, const QString& number, MaterialInfo* after = nullptr);
    bool HasLinkedAttachments();
    // fjms with CR LF line ends.
    QString GetMaterialNote(const QString& key);

    // Size of a linked file in KB, rounded up, as text ("" for no file, a missing file or 0 KB).
    QString GetFileSizeKB(const QString& link, const QString& materialName) const;
    // Sum of the KB sizes of a material's entries, read from the manifest at `path` ("" for 0).
    QString GetMaterialSizeKB(const QString& key, const QString& path);
    // The same for a material already read.
    QString sizeKB(const MaterialInfo& material) const;

    // The "XML文件不存在" message.
    void reportMissing();

private:
    using Edit = std::function<bool(XmlNode& material)>;

    bool load(XmlDocument& doc, const QString& path);
    bool save(XmlDocument& doc, const QString& path);
    // Loads the working manifest and runs editLoaded on it. False when loading or saving failed.
    bool editMaterial(const QString& key, const Edit& edit, int* count = nullptr, MaterialInfo* after = nullptr);
    // Runs `edit` on the material (when found) and saves when `edit` changed something. With `count`,
    // the material's linked entries are counted into dzjs as well (UpdateLinkedCount) and the count
    // goes there. False when saving failed.
    bool editLoaded(XmlDocument& doc, const QString& path, const QString& key, const Edit& edit, int* count,
                    MaterialInfo* after);
    // DeleteFileEntry, with the count of editLoaded.
    bool deleteEntry(const QString& key, const QString& number, int* count, MaterialInfo* after);

    AppState& m_state;
    core::Prompter& m_prompter;
};

// Loads a manifest: false when the path is empty, the file does not load, or its root is not "offer".
// Callers say why in their own words.
bool LoadManifest(XmlDocument& doc, const QString& path);

// Finding things in a loaded manifest (descendant queries, first match).
XmlNode* FindMaterial(const XmlDocument& doc, const QString& key);
XmlNode* FindEntry(XmlNode& material, const QString& number);
QVector<XmlNode*> MaterialsOf(const XmlDocument& doc);  // .//attachments//attachment
QVector<XmlNode*> EntriesOf(const XmlNode& material);   // .//fileList//file
QString ChildText(const XmlNode& node, const QString& name);
void SetChildText(XmlNode& node, const QString& name, const QString& text);
MaterialInfo MaterialOf(const XmlNode& material);  // with its entries
EntryInfo EntryOf(const XmlNode& entry);

// Size in KB of a file, rounded up; 0 for a missing file.
qint64 FileSizeKB(const QString& path);
// The KB sizes (as shown, numeric value) summed, as text ("" for 0): a material's size from its entries'.
QString SumSizeKB(const QVector<QString>& kbTexts);
// GetTotalSizeMB: the KB sizes (as shown, numeric value) summed and rounded up to whole MB.
qint64 GetTotalSizeMB(const QVector<QString>& kbTexts);
// GetSizeLimitMB: 200 for a new grant or a change, 150 for an extension, a retention or a transfer,
// 100 for a geological survey or a cancellation, 0 otherwise.
int GetSizeLimitMB(int kind);

}  // namespace attachments
