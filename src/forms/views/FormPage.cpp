#include "forms/views/FormPage.h"

#include "forms/FormModel.h"
#include "forms/views/CaptionText.h"
#include "forms/views/DesignColor.h"
#include "core/TwipScale.h"
#include "shell/AppState.h"
#include "shell/PaintGradient.h"

#include <QApplication>
#include <QPainter>

FormPage::FormPage(FormModel& model, const AppState& state, int page, QWidget* parent)
    : QWidget(parent), m_model(model), m_state(state), m_page(page)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(true);
}

void FormPage::mouseMoveEvent(QMouseEvent*)
{
    // Any movement over a page puts the program's pointer back to the arrow.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void FormPage::paintEvent(QPaintEvent*)
{
    const FormDesign& d = m_model.design();
    const PageDesign& p = d.pages[m_page];
    const TwipScale s = TwipScale::of(this);
    QPainter painter(this);

    if (p.gradient != PageDesign::Gradient::None) {
        const QColor end = designColor(p.gradientEnd);
        const auto bands = GradientBands(QSizeF(p.width, p.height), 255, 255, 255, end.red(), end.green(), end.blue(),
                                         p.gradient == PageDesign::Gradient::TopToBottom);
        for (const auto& b : bands) {
            const QRect r = b.rect.toRect();  // band edges are whole twips
            painter.fillRect(s.rect(r.left(), r.top(), r.width(), r.height()), b.color);
        }
    }

    if (p.sketchRight > p.sketchLeft && !m_state.PrintingSketch && sketchRenderer) {
        painter.save();
        sketchRenderer(painter, s.rect(p.sketchLeft, p.sketchTop, p.sketchRight - p.sketchLeft,
                                       p.sketchBottom - p.sketchTop));
        painter.restore();
    }

    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    for (int slot = 0; slot < m_model.controlCount(); ++slot) {
        const ControlDesign& c = m_model.controlDesign(slot);
        if (c.page != m_page || !m_model.visible(slot))
            continue;
        switch (c.kind) {
        case ControlKind::Line:
            painter.drawLine(s.px(c.left), s.px(c.top), s.px(c.left + c.width), s.px(c.top + c.height));
            break;
        case ControlKind::Rectangle:
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(s.rect(c.left, c.top, c.width, c.height));
            break;
        case ControlKind::Label: {
            const QRect r = s.rect(c.left, c.top, c.width, c.height);
            if (c.backColor >= 0 && !c.has(FlagTransparent))
                painter.fillRect(r, designColor(c.backColor));
            QFont f(c.fontName.isEmpty() ? d.defaultFontName : c.fontName);
            f.setPointSizeF(c.fontSize > 0 ? c.fontSize : d.defaultFontSize);
            f.setBold(c.has(FlagBold));
            f.setUnderline(c.has(FlagUnderline));
            // A disabled label is drawn grey whatever its own colour.
            const QColor ink = !m_model.enabled(slot) ? palette().color(QPalette::Disabled, QPalette::WindowText)
                               : c.foreColor >= 0     ? designColor(c.foreColor)
                                                      : palette().color(QPalette::WindowText);
            painter.save();
            painter.setPen(ink);
            const Qt::Alignment align = c.align == Align::Center ? Qt::AlignHCenter
                                        : c.align == Align::Right ? Qt::AlignRight
                                                                  : Qt::AlignLeft;
            drawCaption(painter, r, m_model.text(slot), f, align);
            painter.restore();
            break;
        }
        default:
            break;
        }
    }
}
