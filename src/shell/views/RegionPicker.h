#pragma once
// XZQ_SELECT, the region picker: a small modal tool window with the chosen region (Text1), the region
// tree (TreeView1) and the OK button (Command1). The caller sets PickerAnchorTop/PickerAnchorRight
// (twips, screen), PickerResult = 0 and PickedRegionCode = ""; OK sets PickedRegionCode to the six-digit
// code and PickerResult to 1.
#include "core/TwipScale.h"
#include "shell/RegionTree.h"

#include <QDialog>

struct AppState;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace core {
class Prompter;
}

class RegionPicker : public QDialog {
    Q_OBJECT

public:
    // Lookups default to the dictionary of `state` (counties and full names).
    RegionPicker(AppState& state, core::Prompter& prompter, QWidget* parent = nullptr, RegionLookups lookups = {});

    QTreeWidget* tree() const { return m_tree; }
    QLineEdit* text() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }
    QTreeWidgetItem* item(const QString& key) const;

    // The window's actions, as the tree and the button trigger them.
    void NodeClick(QTreeWidgetItem* item);
    void Expand(QTreeWidgetItem* item);
    void Command1_Click();

    // Where the window goes: right edge at the anchor's x, top at its y (both twips), moved back onto
    // the available screen area when it would stand partly outside it.
    static QRect placement(const QSize& windowSize, int anchorTopTwips, int anchorRightTwips, const QRect& screenArea,
                           const TwipScale& scale);

private:
    void fillChildren(QTreeWidgetItem* parent, const QString& key);

    AppState& m_state;
    core::Prompter& m_prompter;
    RegionTree m_regions;
    QLineEdit* m_text;
    QTreeWidget* m_tree;
    QPushButton* m_ok;
};
