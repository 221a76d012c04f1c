#include "forms/views/InputBoxes.h"

#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

namespace {
// QLineEdit keeps two pixels on each side between its text margins and the text.
constexpr int kLineEditInnerMargin = 2;
// Qt puts the baseline of a line of fixed height at four fifths of that height.
constexpr qreal kFixedHeightBaseline = 0.8;
// A character whose ink stands for the ideographs' full height.
const QString kInkSample = QStringLiteral("国");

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
    // The lines the box holds at its font, one em each; as far apart as the font's own spacing
    // allows while all of them stay whole.
    m_lines = std::max(1, int(std::floor(height / std::max<qreal>(em, 1))));
    m_pitch = std::min(fm.lineSpacing(), height / m_lines);
    // The ideographs' ink of those lines, centred in the box.
    const QRectF ink = fm.tightBoundingRect(kInkSample);
    const qreal inkTopInLine = kFixedHeightBaseline * m_pitch + ink.top();
    const qreal inkSpan = (m_lines - 1) * m_pitch + ink.height();
    m_topMargin = std::max<qreal>(0, (height - inkSpan) / 2 - inkTopInLine);
    applyLinePitch(false);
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
