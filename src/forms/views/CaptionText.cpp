#include "forms/views/CaptionText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

void drawCaption(QPainter& painter, const QRect& box, const QString& text, const QFont& font, Qt::Alignment align)
{
    if (text.isEmpty())
        return;
    QString shown = text;
    shown.replace(QLatin1Char(' '), QChar(0x2002));  // en space: half an em, as in the forms' fonts
    shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    QFont f(font);
    painter.setFont(f);
    const QFontMetricsF fm(f, painter.device());
    const qreal em = f.pointSizeF() * painter.device()->logicalDpiY() / 72.0;
    QTextLayout layout(shown, f, painter.device());
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = box.top();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, box.width()));
        // Centre the font's own line box on the em-high line of the form.
        line.setPosition(QPointF(box.left(), y - (line.height() - em) / 2));
        y += em;
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(0, 0));
}
