/*
 * Keeps the whole text apart from the shown one and re-elides it to the label's inner width
 * whenever the text, the size, the font or the style changes.
 */
#include "attachments/views/ElidedLabel.h"

#include <QEvent>

namespace attachments {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), m_mode(mode)
{
    // Plain text, so the elided string is shown as measured.
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setWholeText(const QString& text)
{
    m_whole = text;
    elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A style sheet's bold font arrives once the label is polished.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void ElidedLabel::elide()
{
    const QString shown = fontMetrics().elidedText(m_whole, m_mode, contentsRect().width());
    setText(shown);
    // A tooltip only when something was cut; an empty one clears it.
    setToolTip(shown == m_whole ? QString() : m_whole);
}

}  // namespace attachments
