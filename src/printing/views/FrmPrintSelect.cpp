/*
 * Builds a fixed-size modal dialog over a PageChoice and keeps the two in step. Ticking a box
 * writes straight into the choice. A select button changes the choice and then showChoice redraws
 * every box and button from it. The forms frame places its boxes from FormBoxes two to a row. The
 * sheets frame stacks the SheetBoxes boxes. The print and setup callbacks are copied into the
 * buttons' handlers and may be empty. Which frames are enabled is read once, at construction.
 */
#include "printing/views/FrmPrintSelect.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Boxes of the forms frame in their places, two columns.
constexpr int FormBoxes[] = {0, 1, 2, 3, 10, 4, 5, 11, 6};
}  // namespace

FrmPrintSelect::FrmPrintSelect(PageChoice choice, std::function<void(const PageChoice&)> print,
                               std::function<void()> setup, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_choice(choice)
{
    setWindowTitle(QStringLiteral("打印申请表单"));
    setModal(true);

    for (int i = 0; i < PageChoiceBoxes; ++i) {
        m_boxes[i] = new QCheckBox(PageChoice::caption(i), this);
        // Only this box's own tick changes. Enabling and the select buttons refresh when a select
        // button next runs showChoice.
        connect(m_boxes[i], &QCheckBox::toggled, this, [this, i](bool on) { m_choice.setTicked(i, on); });
    }
    const QString selectCaptions[] = {QStringLiteral("全 选"), QStringLiteral("全不选"), QStringLiteral("全 选"),
                                      QStringLiteral("全不选")};
    for (int i = 0; i < 4; ++i) {
        m_select[i] = new QPushButton(selectCaptions[i], this);
        // Buttons 0 and 1 sit in the forms frame, 2 and 3 in the sheets frame; index i is passed
        // straight to pressSelectButton.
        connect(m_select[i], &QPushButton::clicked, this, [this, i] {
            m_choice.pressSelectButton(i);
            showChoice();
        });
    }

    auto* forms = new QGroupBox(QStringLiteral(" 申请表单 "), this);
    auto* formsGrid = new QGridLayout(forms);
    int place = 0;
    for (const int box : FormBoxes) {
        // Nine boxes fill rows 0 to 4, with the last one alone in column 0 of row 4.
        formsGrid->addWidget(m_boxes[box], place / 2, place % 2);
        ++place;
    }
    auto* formsButtons = new QHBoxLayout;
    formsButtons->addWidget(m_select[0]);
    formsButtons->addWidget(m_select[1]);
    // place is 9 here, so the select buttons take row 5 across both columns.
    formsGrid->addLayout(formsButtons, place / 2 + 1, 0, 1, 2);

    auto* sheets = new QGroupBox(QStringLiteral(" 区块图表 "), this);
    auto* sheetsLayout = new QVBoxLayout(sheets);
    for (const int box : SheetBoxes)
        sheetsLayout->addWidget(m_boxes[box]);
    sheetsLayout->addStretch();
    auto* sheetsButtons = new QHBoxLayout;
    sheetsButtons->addWidget(m_select[2]);
    sheetsButtons->addWidget(m_select[3]);
    sheetsLayout->addLayout(sheetsButtons);

    m_print = new QPushButton(QStringLiteral("打 印"), this);
    m_cancel = new QPushButton(QStringLiteral("取 消"), this);
    m_setup = new QPushButton(QStringLiteral("打印机设置"), this);
    // The dialog stays open after printing, so the user can choose other pages and print again.
    connect(m_print, &QPushButton::clicked, this, [this, print] {
        if (print)
            print(m_choice);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_setup, &QPushButton::clicked, this, [setup] {
        if (setup)
            setup();
    });

    auto* frames = new QHBoxLayout;
    frames->addWidget(forms);
    frames->addWidget(sheets);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_setup);
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    forms->setEnabled(m_choice.formsFrameEnabled());
    sheets->setEnabled(m_choice.sheetsFrameEnabled());
    showChoice();

    // Centred over the window it belongs to.
    if (parent) {
        // adjustSize runs first, so width() and height() give the real fixed size for centring.
        adjustSize();
        const QRect owner = parent->window()->geometry();
        move(owner.x() + (owner.width() - width()) / 2, owner.y() + (owner.height() - height()) / 2);
    }
}

void FrmPrintSelect::showChoice()
{
    for (int i = 0; i < PageChoiceBoxes; ++i) {
        // Blocked, so setChecked does not fire toggled and write the same tick back into the
        // choice through setTicked.
        const QSignalBlocker quiet(m_boxes[i]);
        m_boxes[i]->setChecked(m_choice.ticked(i));
        m_boxes[i]->setEnabled(m_choice.enabled(i));
    }
    for (int i = 0; i < 4; ++i)
        m_select[i]->setEnabled(m_choice.selectButtonEnabled(i));
}
