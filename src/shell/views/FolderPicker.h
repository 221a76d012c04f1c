#pragma once
// SELPATH, the folder picker: the current folder (label1), the folder list (Dir1), the drive list
// (Drive1) and the buttons "确 认" and "退 出". The caller sets PickerResult = 1; OK sets PickedFolder
// to the folder shown and PickerResult to 0. It opens at PickedFolder, or at the process's current
// folder when that is not a folder.
#include <QDialog>

struct AppState;
class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTreeView;
namespace core {
class Prompter;
}

class FolderPicker : public QDialog {
    Q_OBJECT

public:
    FolderPicker(AppState& state, core::Prompter& prompter, QWidget* parent = nullptr);

    QLineEdit* label() const { return m_label; }
    QTreeView* folders() const { return m_dir; }
    QComboBox* drives() const { return m_drive; }
    QString currentFolder() const { return m_path; }

    // Dir1's path changed (a folder opened in the list, or a drive change moved it).
    void setFolder(const QString& path);
    // Drive1 changed; a drive that cannot be read gives "驱动器选择错误..." and changes nothing else.
    void Drive1_Change(const QString& drive);
    void Command1_Click(int index);

private:
    AppState& m_state;
    core::Prompter& m_prompter;
    QFileSystemModel* m_model;
    QLineEdit* m_label;
    QTreeView* m_dir;
    QComboBox* m_drive;
    QPushButton* m_buttons[2];
    QString m_path;
    bool m_loadDone = false;
};
