#include "shell/views/WidgetPrompter.h"

#include "core/FileFilter.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The dialogs get case-blind filters (core::caseBlindFilter) and show each entry's label alone.
constexpr QFileDialog::Options kLabelsOnly = QFileDialog::HideNameFilterDetails;

QMessageBox::Icon boxIcon(core::MsgIcon icon)
{
    switch (icon) {
    case core::MsgIcon::Critical:
        return QMessageBox::Critical;
    case core::MsgIcon::Question:
        return QMessageBox::Question;
    case core::MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case core::MsgIcon::Information:
        return QMessageBox::Information;
    case core::MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A text too long for the screen (thousands of file names) would make the box taller than the screen
// and put its buttons out of reach: such a text is shown in a scrollable area no taller than part of
// the screen, the box's own text (QMessageBox::text()) unchanged.
void fitToScreen(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!label || !grid || !screen || grid->indexOf(label) < 0)
        return;
    const QRect available = screen->availableGeometry();
    // The widest a box gets on this screen (as QMessageBox sizes itself), and the height its text may
    // take there, leaving room for the title bar, the margins and the buttons.
    const int widest = available.width() <= 1024 ? available.width() : qMin(available.width() - 480, 1000);
    const int room = qMax(available.height() / 2, available.height() - 240);
    const QFontMetrics metrics(label->font());
    const QRect needed = metrics.boundingRect(QRect(0, 0, qMax(widest, 1), INT_MAX / 4),
                                              Qt::TextWordWrap | Qt::TextWrapAnywhere, box.text());
    if (needed.height() <= room)
        return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
    auto* shown = new QLabel(box.text());
    shown->setTextFormat(label->textFormat());
    shown->setTextInteractionFlags(label->textInteractionFlags());
    shown->setWordWrap(true);
    shown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* area = new QScrollArea(&box);
    area->setObjectName(QStringLiteral("velmora_msgbox_scrolled_text"));
    area->setWidget(shown);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setMinimumSize(widest / 2, room);
    area->setMaximumHeight(room);
    label->hide();
    grid->addWidget(area, row, column, rowSpan, columnSpan);
}

}  // namespace

core::MsgAnswer WidgetPrompter::message(const QString& text, const QString& caption, core::MsgIcon icon,
                                        core::MsgButtons buttons, core::EscapeAnswer escape)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::NoButton, m_parent);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    switch (buttons) {
    case core::MsgButtons::Ok:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.setEscapeButton(ok);
        break;
    case core::MsgButtons::OkCancel:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    case core::MsgButtons::YesNo:
        yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        if (escape == core::EscapeAnswer::Cancel) {
            // Esc and the close box press an unseen button of their own, so they are not a No.
            cancel = box.addButton(QString(), QMessageBox::RejectRole);
            cancel->hide();
            box.setEscapeButton(cancel);
        } else {
            box.setEscapeButton(no);
        }
        break;
    case core::MsgButtons::YesNoCancel:
        yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    }
    box.setDefaultButton(ok ? ok : yes);
    fitToScreen(box);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == yes)
        return core::MsgAnswer::Yes;
    if (clicked && clicked == no)
        return core::MsgAnswer::No;
    if (clicked && clicked == ok)
        return core::MsgAnswer::Ok;
    // Closed otherwise (Esc, the close box): the escape answer the question was asked with.
    return core::closedBoxAnswer(buttons, escape);
}

QString WidgetPrompter::openFile(const core::FileDialogRequest& request)
{
    const QString start = m_memory.startPath(request, core::DialogMemory::Dialog::Open);
    const QString chosen = QFileDialog::getOpenFileName(m_parent, request.caption, start,
                                                        core::caseBlindFilter(request.filter), nullptr, kLabelsOnly);
    m_memory.remember(chosen);
    return chosen;
}

QString WidgetPrompter::saveFile(const core::FileDialogRequest& request)
{
    QFileDialog::Options options = kLabelsOnly;
    if (!request.overwritePrompt)
        options |= QFileDialog::DontConfirmOverwrite;
    const QString start = m_memory.startPath(request, core::DialogMemory::Dialog::Save);
    const QString chosen = QFileDialog::getSaveFileName(m_parent, request.caption, start,
                                                        core::caseBlindFilter(request.filter), nullptr, options);
    m_memory.remember(chosen);
    return chosen;
}

QString WidgetPrompter::pickFolder(const QString& caption, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(m_parent, caption, startFolder);
}
