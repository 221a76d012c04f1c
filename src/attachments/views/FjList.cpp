/*
 * Shows a material list as a fixed-size modal window: an inner sheet draws one page from the list
 * design, filled with that page's texts, and buttons below print or close. ListSheet refills its
 * FormModel through MaterialList::fillModel on each setPage and repaints. FjList keeps the current
 * page, clamps every request to the list's page count and updates the page label, which exists
 * only for a list of more than one page.
 */
#include "attachments/views/FjList.h"

#include "attachments/MaterialList.h"
#include "attachments/MaterialListPrinter.h"
#include "attachments/MaterialListDesign.h"
#include "forms/FormModel.h"
#include "core/TwipScale.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace attachments {

namespace {

// The list page as on screen: labels, rules and the table frame of the design, texts from the model.
// The page number the paper has under the table shows beside the window's page buttons instead.
class ListSheet : public QWidget {
public:
    // The model starts from a fresh MaterialListDesign and holds no page texts until setPage,
    // which the FjList constructor calls through showPage(0).
    ListSheet(const MaterialList& list, QWidget* parent) : QWidget(parent), m_list(list), m_model(MaterialListDesign())
    {
        setAutoFillBackground(true);
    }
    void setPage(int page)
    {
        m_list.fillModel(m_model, page);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Design coordinates are in twips; the scale turns them into pixels for this widget.
        const TwipScale s = TwipScale::of(this);
        const FormDesign& d = m_model.design();
        // The model's control count bounds the loop while the design's controls are indexed, and
        // m_model.text(i) is read by the same index, so the two must line up.
        for (int i = 0; i < m_model.controlCount(); ++i) {
            const ControlDesign& c = d.controls[i];
            switch (c.kind) {
            case ControlKind::Line:
                // Drawn from the top-left corner to (left + width, top + height); a height of 0
                // gives a horizontal rule.
                p.drawLine(s.px(c.left), s.px(c.top), s.px(c.left + c.width), s.px(c.top + c.height));
                break;
            case ControlKind::Rectangle:
                p.drawRect(s.rect(c.left, c.top, c.width, c.height));
                break;
            case ControlKind::Label: {
                // A label of the PageLab array is skipped entirely, caption and model text alike.
                if (c.array == QStringLiteral("PageLab"))
                    break;
                // A fixed caption wins; only a label without one takes its text from the model for
                // this page.
                const QString text = c.caption.isEmpty() ? m_model.text(i) : c.caption;
                // Name and size fall back to the design's defaults when the control leaves them
                // empty or not positive.
                QFont f(c.fontName.isEmpty() ? d.defaultFontName : c.fontName);
                f.setPointSizeF(c.fontSize > 0 ? c.fontSize : d.defaultFontSize);
                f.setBold(c.has(FlagBold));
                p.setFont(f);
                // Any alignment but Center or Right is drawn left; vertical centring is always
                // added.
                const Qt::Alignment h = c.align == Align::Center ? Qt::AlignHCenter
                                        : c.align == Align::Right ? Qt::AlignRight
                                                                  : Qt::AlignLeft;
                p.drawText(s.rect(c.left, c.top, c.width, c.height), int(h | Qt::AlignVCenter), text);
                break;
            }
            default:
                break;
            }
        }
    }

private:
    const MaterialList& m_list;
    FormModel m_model;
};

}  // namespace

FjList::FjList(MaterialList& list, MaterialListPrinter* printer, QWidget* parent)
    : QDialog(parent), m_list(list), m_printer(printer)
{
    const TwipScale s = TwipScale::of(this);
    setWindowTitle(QStringLiteral("申请材料清单"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Inside the window, room for the page (30 twips from each side) and the buttons below it (they
    // end at 10515).
    setFixedSize(s.px(30 + 8205 + 30), s.px(10515 + 90));
    // Centred across and placed a third of the way down the free area: with 900 free pixels and a
    // 600-pixel window, the top is (900 - 600) / 3 = 100 below it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        move(free.left() + (free.width() - width()) / 2, free.top() + (free.height() - height()) / 3);
    }

    auto* sheet = new ListSheet(list, this);
    // The sheet spans 30 to 10065 twips down, leaving the button row at 10200 clear.
    sheet->setGeometry(s.rect(30, 30, 8205, 10035));
    m_sheet = sheet;

    QFont buttonFont(QStringLiteral("宋体"));
    buttonFont.setPointSizeF(9);
    auto* print = new QPushButton(QStringLiteral("打 印"), this);
    print->setFont(buttonFont);
    print->setGeometry(s.rect(5340, 10200, 1050, 315));
    auto* quit = new QPushButton(QStringLiteral("退 出"), this);
    quit->setFont(buttonFont);
    quit->setGeometry(s.rect(6840, 10200, 990, 315));
    connect(print, &QPushButton::clicked, this, [this] {
        // With no printer given, the print button does nothing.
        if (m_printer)
            m_printer->print(m_list);
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);

    // The page buttons and the page label exist only for more than one page; showPage finds the
    // label by its object name and skips it when absent.
    if (list.pageCount() > 1) {
        auto* previous = new QPushButton(QStringLiteral("上一页"), this);
        previous->setFont(buttonFont);
        previous->setGeometry(s.rect(300, 10200, 990, 315));
        auto* next = new QPushButton(QStringLiteral("下一页"), this);
        next->setFont(buttonFont);
        next->setGeometry(s.rect(1380, 10200, 990, 315));
        auto* where = new QLabel(this);
        where->setObjectName(QStringLiteral("pageLabel"));
        where->setGeometry(s.rect(2460, 10200, 1800, 315));
        // No end check here: showPage clamps the request.
        connect(previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
        connect(next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    }
    showPage(0);
}

void FjList::showPage(int page)
{
    // With 3 pages, showPage(5) shows index 2 and showPage(-1) index 0.
    m_page = qBound(0, page, m_list.pageCount() - 1);
    // The cast holds because m_sheet is set only in the constructor, to the ListSheet made there.
    static_cast<ListSheet*>(m_sheet)->setPage(m_page);
    // Shown from 1: index 1 of 3 pages gives 第2页/共3页.
    if (auto* where = findChild<QLabel*>(QStringLiteral("pageLabel")))
        where->setText(QStringLiteral("第%1页/共%2页").arg(m_page + 1).arg(m_list.pageCount()));
}

}  // namespace attachments
