#include "forms/views/InputBoxes.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// QLineEdit keeps two pixels on each side between its text margins and the text.
constexpr int kLineEditInnerMargin = 2;
// Qt puts the baseline of a line of fixed height at four fifths of that height.
constexpr qreal kFixedHeightBaseline = 0.8;
// Characters whose ink stands for a line's full height: the ideographs' top and the bottom of the
// Latin letters that reach below the baseline.
const QString kInkSample = QStringLiteral("国gjpqy");

// The ink of the sample relative to its origin on the baseline, in pixels of the device: the outlines
// of its characters (the font metrics' ink boxes are rounded to whole pixels, and not always outward).
QRectF sampleInk(const QFont& font, const QPaintDevice* device)
{
    QPainterPath path;
    path.addText(0, 0, font, kInkSample);
    const qreal scale = QFontMetricsF(font, const_cast<QPaintDevice*>(device)).ascent() / QFontMetricsF(font).ascent();
    const QRectF r = path.boundingRect();
    return QRectF(r.topLeft() * scale, r.size() * scale);
}

qreal emPixels(const QFont& font, const QPaintDevice* device)
{
    if (font.pointSizeF() > 0)
        return font.pointSizeF() * device->logicalDpiY() / 72.0;
    return QFontInfo(font).pixelSize();
}
}  // namespace

QColor inputEdgeColor()
{
    return QColor(0x60, 0x60, 0x60);
}

void paintInputEdge(QWidget& widget)
{
    QPainter painter(&widget);
    painter.setPen(QPen(inputEdgeColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(widget.rect().adjusted(0, 0, -1, -1));
}

// ---- single-line box ----------------------------------------------------------------------------

BoxLineEdit::BoxLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);  // the edge is drawn by the box itself
}

void BoxLineEdit::setBoxText(const QString& text)
{
    setText(text);
    if (!hasFocus())
        setCursorPosition(0);
}

int BoxLineEdit::textAreaWidth() const
{
    const QMargins m = textMargins();
    return contentsRect().width() - m.left() - m.right() - 2 * kLineEditInnerMargin;
}

void BoxLineEdit::fitDigits(int count)
{
    if (count <= 0)
        return;
    QFont f = font();
    for (;;) {
        const QFontMetricsF fm(f, this);
        qreal digit = 0;
        for (char c = '0'; c <= '9'; ++c)
            digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(c)));
        // The cursor takes one pixel after the last character.
        if (std::ceil(digit * count) + 1 <= textAreaWidth() || f.pointSizeF() <= 1)
            break;
        f.setPointSizeF(std::max(1.0, f.pointSizeF() - 0.5));
    }
    setFont(f);
}

void BoxLineEdit::paintEvent(QPaintEvent* e)
{
    QLineEdit::paintEvent(e);
    paintInputEdge(*this);
}

void BoxLineEdit::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    centreInk();
}

void BoxLineEdit::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        centreInk();
}

void BoxLineEdit::centreInk()
{
    // QLineEdit centres the font's line height (ascent and descent) in its contents less the text
    // margins, on whole pixels, and draws the baseline the font's ascent below that line's top. The
    // top and bottom margins move that line until the characters' ink is centred in the box; they
    // only ever widen the text's area (negative margins), so its clip never cuts the box's ink.
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect box = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    const QFontMetrics fm(font());
    const QRectF ink = sampleInk(font(), this);
    // Where the box is lower than that ink, the characters stand at its top: the ideographs and
    // digits show whole, only what reaches below the baseline is cut.
    const qreal wanted = box.top() + std::max<qreal>(0, (box.height() - ink.height()) / 2) - ink.top();
    int best = 0;
    qreal bestMiss = std::numeric_limits<qreal>::max();
    for (int shift = -2 * fm.height(); shift <= 2 * fm.height(); ++shift) {
        const int top = std::min(shift, 0), bottom = std::min(-shift, 0);
        const int lineTop = box.top() + top + (box.height() - top - bottom - fm.height() + 1) / 2;
        const int baseline = lineTop + fm.ascent();
        const qreal miss = std::abs(baseline - wanted) + (baseline + ink.top() < box.top() ? box.height() : 0);
        if (miss < bestMiss) {
            bestMiss = miss;
            best = shift;
        }
    }
    const QMargins m = textMargins();
    if (m.top() != std::min(best, 0) || m.bottom() != std::min(-best, 0))
        setTextMargins(m.left(), std::min(best, 0), m.right(), std::min(-best, 0));
}

void BoxLineEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A menu or another window taking the focus for a moment does not end the editing.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) {
        deselect();
        setCursorPosition(0);
    }
}

// ---- multi-line box -----------------------------------------------------------------------------

BoxTextEdit::BoxTextEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameStyle(QFrame::Box | QFrame::Plain);  // drawn in the foreground colour, set below
    setLineWidth(1);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, inputEdgeColor());
    setPalette(pal);
    document()->setDocumentMargin(0);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { snapToLines(); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &BoxTextEdit::stepOneLine);
    updateLinePitch();
}

void BoxTextEdit::setBoxText(const QString& text)
{
    setPlainText(text);
    applyLinePitch(false);
}

void BoxTextEdit::resizeEvent(QResizeEvent* e)
{
    QTextEdit::resizeEvent(e);
    updateLinePitch();
}

void BoxTextEdit::changeEvent(QEvent* e)
{
    QTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        updateLinePitch();
    else if (e->type() == QEvent::PaletteChange && palette().color(QPalette::WindowText) != inputEdgeColor()) {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, inputEdgeColor());
        setPalette(pal);
    }
}

void BoxTextEdit::insertFromMimeData(const QMimeData* source)
{
    // Pasted lines come as new paragraphs of their own format: give them the box's pitch.
    QTextEdit::insertFromMimeData(source);
    applyLinePitch(true);
}

void BoxTextEdit::updateLinePitch()
{
    const QFontMetricsF fm(font(), viewport());
    const qreal height = viewport()->height();
    const qreal em = emPixels(font(), viewport());
    // A box with room for two lines or more at the font's own spacing shows those. A lower one shows
    // as many as its height holds in ems, as far as their ink stays a pixel apart and off the edges
    // (the screen font's characters reach lower than the paper's). The lines share the height
    // evenly, so the box shows whole lines and no part of a further one.
    const QRectF ink = sampleInk(font(), viewport());
    const int atSpacing = int(std::floor(height / std::max<qreal>(fm.lineSpacing(), 1)));
    m_lines = atSpacing >= 2 ? atSpacing : std::max(1, int(std::floor(height / std::max<qreal>(em, 1))));
    while (atSpacing < 2 && m_lines > 1 && height / m_lines < ink.height() + 2)
        --m_lines;
    m_pitch = std::max<qreal>(1, height / m_lines);
    // The ink of those lines, centred in the box.
    const qreal inkTopInLine = kFixedHeightBaseline * m_pitch + ink.top();
    const qreal inkSpan = (m_lines - 1) * m_pitch + ink.height();
    m_topMargin = std::max<qreal>(0, (height - inkSpan) / 2 - inkTopInLine);
    applyLinePitch(false);
    snapToLines();
}

void BoxTextEdit::snapToLines()
{
    QScrollBar* bar = verticalScrollBar();
    if (m_snapping || m_pitch <= 0)
        return;
    const int value = bar->value();
    // Scrolled by n lines, the box shows lines n.. in the places of the first lines unscrolled.
    const qreal at = value / m_pitch, tolerance = 0.5 / m_pitch;
    const int above = int(std::floor(at + tolerance)), below = int(std::ceil(at - tolerance));
    int first = above;
    if (above != below) {
        // Between two whole-line positions: the one in the direction of the scroll, unless only the
        // other one shows the cursor's line whole (the box scrolled to show it).
        first = value >= m_lastScroll ? below : above;
        if (hasFocus()) {
            const QTextCursor cursor = textCursor();
            const QTextBlock block = cursor.block();
            const QTextLine line = block.layout()->lineForTextPosition(cursor.positionInBlock());
            const qreal top = document()->documentLayout()->blockBoundingRect(block).top()
                              + (line.isValid() ? line.lineNumber() : 0) * m_pitch;
            const int shown = int(std::lround((top - m_topMargin) / m_pitch));
            const bool inAbove = shown >= above && shown < above + m_lines;
            const bool inBelow = shown >= below && shown < below + m_lines;
            if (inAbove != inBelow)
                first = inAbove ? above : below;
        }
    }
    first = std::clamp(first, 0, lastFirstLine());
    const int snapped = int(std::lround(first * m_pitch));
    if (snapped != value) {
        m_snapping = true;
        bar->setValue(snapped);
        m_snapping = false;
    }
    m_lastScroll = bar->value();
}

void BoxTextEdit::stepOneLine(int action)
{
    // The scroll bar's own step is not a line: between two whole-line positions the snapping would
    // take it back to the line the caret keeps in view, or on past a line. An arrow goes from the
    // first line shown to the next or the previous one.
    const bool down = action == QAbstractSlider::SliderSingleStepAdd;
    if ((!down && action != QAbstractSlider::SliderSingleStepSub) || m_pitch <= 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    const int first = std::clamp(int(std::lround(bar->value() / m_pitch)) + (down ? 1 : -1), 0, lastFirstLine());
    bar->setSliderPosition(int(std::lround(first * m_pitch)));
}

int BoxTextEdit::lastFirstLine() const
{
    const int lines = int(std::lround((document()->size().height() - m_topMargin) / m_pitch));
    return std::max(0, lines - m_lines);
}

void BoxTextEdit::applyLinePitch(bool undoable)
{
    // The layout changes, the text does not: no change of the text is reported.
    const QSignalBlocker quiet(this);
    QTextDocument* doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    if (!undoable)
        doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    if (undoable)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    if (frame.topMargin() != m_topMargin || frame.leftMargin() != 1 || frame.rightMargin() != 1
        || frame.bottomMargin() != 0) {
        frame.setTopMargin(m_topMargin);
        frame.setBottomMargin(0);
        frame.setLeftMargin(1);
        frame.setRightMargin(1);
        doc->rootFrame()->setFrameFormat(frame);
    }
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        if (f.lineHeightType() == QTextBlockFormat::FixedHeight && f.lineHeight() == m_pitch)
            continue;
        QTextBlockFormat pitch;
        pitch.setLineHeight(m_pitch, QTextBlockFormat::FixedHeight);
        QTextCursor at(b);
        at.mergeBlockFormat(pitch);
    }
    cursor.endEditBlock();
    if (!undoable)
        doc->setUndoRedoEnabled(undo);
}
