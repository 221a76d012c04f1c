#pragma once
// The page choice (打印申请表单): twelve boxes in the frames " 申请表单 " and " 区块图表 ", their
// select buttons, 打 印, 取 消 and the printer setup. A thin view over PageChoice; 打 印 runs the
// print job and leaves the dialog open.
#include "printing/PageChoice.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QPushButton;

class FrmPrintSelect : public QDialog {
    Q_OBJECT
public:
    // `print` runs for 打 印 with the choice as it stands; `setup` is the printer setup button.
    FrmPrintSelect(PageChoice choice, std::function<void(const PageChoice&)> print, std::function<void()> setup,
                   QWidget* parent = nullptr);

    PageChoice& choice() { return m_choice; }
    QCheckBox* box(int index) { return m_boxes[index]; }
    QPushButton* selectButton(int index) { return m_select[index]; }
    QPushButton* printButton() { return m_print; }
    QPushButton* cancelButton() { return m_cancel; }
    QPushButton* setupButton() { return m_setup; }

private:
    void showChoice();

    PageChoice m_choice;
    std::array<QCheckBox*, PageChoiceBoxes> m_boxes{};
    std::array<QPushButton*, 4> m_select{};
    QPushButton* m_print = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_setup = nullptr;
};
