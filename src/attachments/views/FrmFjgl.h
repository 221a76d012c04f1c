#pragma once
// The attachment manager's dialog: shows an AttachmentManager and forwards every click to it. The
// entry titles of "其他材料" are edited in place by a delegate that makes the text fit for a file name.
#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace attachments {

class AttachmentManager;
class ElidedLabel;

class FrmFjgl : public QDialog {
    Q_OBJECT
public:
    FrmFjgl(AttachmentManager& manager, QWidget* parent = nullptr);

    // F1 shows the dialog's help page (context 3401).
    std::function<void(int contextId)> showHelp;

    QTableWidget* materialGrid() const { return m_materials; }
    QTableWidget* entryGrid() const { return m_entries; }

    // Shows the manager's state again.
    void refresh();
    // The title editor of the current entry, as a double click or Enter on its title opens it.
    void editTitle(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillMaterials();
    void fillEntries();
    void commitTitle(const QString& text);

    AttachmentManager& m_manager;
    ElidedLabel* m_project = nullptr;
    ElidedLabel* m_applicant = nullptr;
    QLabel* m_date = nullptr;
    ElidedLabel* m_folder = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_limit = nullptr;
    QTableWidget* m_materials = nullptr;
    QTableWidget* m_entries = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPlainTextEdit* m_tips = nullptr;
    bool m_filling = false;
    // The material row that the current mouse press (or a key) made current and so selected already:
    // the click that follows on it selects nothing again.
    int m_selectedRow = -1;

    friend class TitleDelegate;
};

}  // namespace attachments
