/*
 * Paints one form page in this order: an optional gradient background, the sketch through a
 * supplied renderer, then each visible line, rectangle and label of the page in slot order.
 * placedCaptions lays the labels out once and caches them under a key of the screen resolution and
 * the visible label texts. It narrows boxes where captions overlap and keeps the arranged lines
 * for repaints. paintEvent relies on it returning exactly one entry per visible label, in the slot
 * order it walks itself.
 */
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
    // Tracking makes mouseMoveEvent fire without a button held, so the cursor reset happens on
    // plain hovering.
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

const QVector<FormPage::Caption>& FormPage::placedCaptions()
{
    // The same captions with the same texts on the same screen are placed as before.
    QStringList key{QString::number(logicalDpiX()), QString::number(logicalDpiY())};
    for (int slot = 0; slot < m_model.controlCount(); ++slot) {
        const ControlDesign& c = m_model.controlDesign(slot);
        if (c.page == m_page && c.kind == ControlKind::Label && m_model.visible(slot))
            key << QString::number(slot) << m_model.text(slot);
    }
    if (key == m_captionKey)
        return m_captions;
    m_captionKey = key;
    m_captions.clear();

    const FormDesign& d = m_model.design();
    const TwipScale s = TwipScale::of(this);
    for (int slot = 0; slot < m_model.controlCount(); ++slot) {
        const ControlDesign& c = m_model.controlDesign(slot);
        if (c.page != m_page || !m_model.visible(slot) || c.kind != ControlKind::Label)
            continue;
        QFont f(c.fontName.isEmpty() ? d.defaultFontName : c.fontName);
        f.setPointSizeF(c.fontSize > 0 ? c.fontSize : d.defaultFontSize);
        f.setBold(c.has(FlagBold));
        f.setUnderline(c.has(FlagUnderline));
        const Qt::Alignment align = c.align == Align::Center ? Qt::AlignHCenter
                                    : c.align == Align::Right ? Qt::AlignRight
                                                              : Qt::AlignLeft;
        const QRect box = s.rect(c.left, c.top, c.width, c.height);
        // The design and drawn boxes start equal; only box and font are changed below, while
        // design keeps the area the background fills.
        m_captions.append({slot, box, box, f, align, {}});
    }

    // A caption laid over another one's first line (a note's bold heading over the run of blanks left
    // for it) is drawn inside that run as the screen sets it; of two captions whose characters would
    // still touch, the upper one stays above the lower one's box.
    QVector<QRectF> inks(m_captions.size());
    QVector<bool> placed(m_captions.size(), false);
    // Lays a caption out on first use and returns the union of its line rectangles; clearing
    // placed[i] makes the next call lay it out again after its box or font changed.
    auto inkOf = [this, &inks, &placed](int i) {
        if (!placed[i]) {
            Caption& c = m_captions[i];
            c.drawn = arrangeCaption(c.box, m_model.text(c.slot), c.font, c.align, this);
            QRectF ink;
            for (const CaptionLine& line : c.drawn.lines)
                ink = ink.united(line.ink);
            inks[i] = ink;
            placed[i] = true;
        }
        return inks[i];
    };
    // Each pair is looked at once, the earlier slot as under and the later one as over.
    for (int i = 0; i < m_captions.size(); ++i)
        for (int j = i + 1; j < m_captions.size(); ++j) {
            Caption& under = m_captions[i];
            Caption& over = m_captions[j];
            if (!under.design.intersects(over.design))
                continue;
            // Equal design tops mark a heading set over another caption's first line: only a
            // left-aligned later caption is moved into the earlier one's run of blanks, with its
            // font possibly made smaller.
            if (under.design.top() == over.design.top()) {
                if (over.align == Qt::AlignLeft) {
                    over.box = boxOverBlanks(under.box, m_model.text(under.slot), under.font, under.align, this,
                                             over.box, m_model.text(over.slot), &over.font);
                    placed[j] = false;
                }
            } else if (inkOf(i).intersects(inkOf(j))) {
                const int upper = under.design.top() < over.design.top() ? i : j;
                const int lower = upper == i ? j : i;
                // The upper box ends one pixel above the lower box's top but never above its own
                // top: upper top 100 and lower top 120 give a bottom of 119; a lower top of 100 or
                // less leaves the bottom at 100.
                m_captions[upper].box.setBottom(std::max(m_captions[upper].box.top(), m_captions[lower].box.top() - 1));
                placed[upper] = false;
            }
        }
    // Laid out once for the boxes and fonts they keep: a repaint only draws the lines again.
    for (int i = 0; i < m_captions.size(); ++i)
        if (!placed[i]) {
            Caption& c = m_captions[i];
            c.drawn = arrangeCaption(c.box, m_model.text(c.slot), c.font, c.align, this);
        }
    return m_captions;
}

void FormPage::paintEvent(QPaintEvent*)
{
    const FormDesign& d = m_model.design();
    const PageDesign& p = d.pages[m_page];
    const TwipScale s = TwipScale::of(this);
    QPainter painter(this);

    // The bands run from white to the page's end colour over the page size in twips, each band
    // scaled to pixels on its own.
    if (p.gradient != PageDesign::Gradient::None) {
        const QColor end = designColor(p.gradientEnd);
        const auto bands = GradientBands(QSizeF(p.width, p.height), 255, 255, 255, end.red(), end.green(), end.blue(),
                                         p.gradient == PageDesign::Gradient::TopToBottom);
        for (const auto& b : bands) {
            const QRect r = b.rect.toRect();  // band edges are whole twips
            painter.fillRect(s.rect(r.left(), r.top(), r.width(), r.height()), b.color);
        }
    }

    // Skipped without a sketch rectangle, while a sketch is being printed, or without a renderer;
    // save and restore keep the renderer's painter changes away from the captions.
    if (p.sketchRight > p.sketchLeft && !m_state.PrintingSketch && sketchRenderer) {
        painter.save();
        sketchRenderer(painter, s.rect(p.sketchLeft, p.sketchTop, p.sketchRight - p.sketchLeft,
                                       p.sketchBottom - p.sketchTop));
        painter.restore();
    }

    const QVector<Caption>& captions = placedCaptions();
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    // Advances through placedCaptions alongside the slot loop, both taking visible labels of this
    // page in slot order, which the assert checks.
    int caption = 0;
    // The captions were laid out for this page's resolution; drawn on another, they are laid out for it.
    const QPaintDevice* device = painter.device();
    const bool sameScreen = device->logicalDpiX() == logicalDpiX() && device->logicalDpiY() == logicalDpiY();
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
            const Caption& at = captions[caption++];
            Q_ASSERT(at.slot == slot);
            // A negative backColor means no background; the fill covers the design box, not the
            // possibly narrowed drawing box.
            if (c.backColor >= 0 && !c.has(FlagTransparent))
                painter.fillRect(at.design, designColor(c.backColor));
            // A disabled label is drawn grey whatever its own colour.
            const QColor ink = !m_model.enabled(slot) ? palette().color(QPalette::Disabled, QPalette::WindowText)
                               : c.foreColor >= 0     ? designColor(c.foreColor)
                                                      : palette().color(QPalette::WindowText);
            painter.save();
            painter.setPen(ink);
            if (sameScreen)
                drawArrangedCaption(painter, at.drawn);
            else
                drawCaption(painter, at.box, m_model.text(slot), at.font, at.align);
            painter.restore();
            break;
        }
        default:
            break;
        }
    }
}
