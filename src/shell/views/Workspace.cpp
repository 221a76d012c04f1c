/*
 * Paints the MDI area's background first, then the stored picture unscaled at the viewport's top
 * left, underneath the child windows.
 */
#include "shell/views/Workspace.h"

#include <QPainter>

Workspace::Workspace(QWidget* parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("Workspace"));
    setBackground(palette().brush(QPalette::Dark));
}

void Workspace::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    viewport()->update();
}

void Workspace::paintEvent(QPaintEvent* event)
{
    QMdiArea::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter p(viewport());
    p.drawPixmap(0, 0, m_picture);
}
