/*
 * Builds the toolbar's pictures by tinting built-in icon masks: numbers 1 to ToolbarTag get their
 * on colour, and the ten numbers above that get grey from the mask ten lower. iconMask registers
 * the resources once and caches each icon it reads, under a mutex. ToolTextOverlay is a child of
 * its button, follows the button's resizes through an event filter and paints the caption in light
 * grey over the button's own.
 */
#include "shell/views/ToolButtonLook.h"

#include "shell/ToolbarModel.h"

#include <QEvent>
#include <QMutex>
#include <QPainter>

// The toolbar images live in this static library's resources, which must be registered explicitly.
static void initToolbarResources()
{
    Q_INIT_RESOURCE(shell_views);
}

namespace {

// Numbers 1 to 7 share one colour; 9, 12/13 and 16 have their own; every other number gets the
// default.
QColor onColour(int image)
{
    if (image >= 1 && image <= 7)
        return QColor(0x1d, 0x5c, 0x9e);  // the kind buttons
    switch (image) {
    case 9:
        return QColor(0x1f, 0x7a, 0x3a);  // save
    case 13:
    case 12:
        return QColor(0x55, 0x40, 0x8c);  // printing
    case 16:
        return QColor(0xa3, 0x2a, 0x22);  // exit
    default:
        return QColor(0x2e, 0x49, 0x5e);
    }
}

QPixmap tinted(const QImage& mask, const QColor& colour)
{
    // The conversion gives the painter an alpha channel; SourceIn then keeps each pixel's alpha
    // and replaces its colour, so only the icon's shape takes the colour.
    QImage img = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), colour);
    p.end();
    return QPixmap::fromImage(img);
}

// The built-in icon of an on image, read once.
QImage iconMask(int onImage)
{
    // The comma expression registers the resources on the first call only, because a
    // function-local static is initialised once.
    static const bool registered = (initToolbarResources(), true);
    Q_UNUSED(registered);
    static QMutex mutex;
    static QImage read[ToolbarModel::ToolbarTag + 1];
    if (onImage < 1 || onImage > ToolbarModel::ToolbarTag)
        return QImage();
    const QMutexLocker lock(&mutex);
    QImage& icon = read[onImage];
    if (icon.isNull())
        icon = QImage(QStringLiteral(":/toolbar/%1.png").arg(onImage, 2, 10, QLatin1Char('0')));
    return icon;
}

}  // namespace

void ReadToolbarIcons()
{
    // The returned images are dropped; the calls only fill iconMask's cache.
    for (int image = 1; image <= ToolbarModel::ToolbarTag; ++image)
        iconMask(image);
}

QPixmap toolbarImage(int imageNumber)
{
    if (imageNumber >= 1 && imageNumber <= ToolbarModel::ToolbarTag)
        return tinted(iconMask(imageNumber), onColour(imageNumber));
    // If ToolbarTag is 17, number 20 is mask 10 in grey.
    if (imageNumber > ToolbarModel::ToolbarTag && imageNumber <= ToolbarModel::ToolbarTag + 10)
        return tinted(iconMask(imageNumber - 10), QColor(0xa8, 0xa8, 0xa8));
    return QPixmap();
}

ToolTextOverlay::ToolTextOverlay(const QString& caption, bool dropDown, QWidget* button)
    : QWidget(button), m_caption(caption), m_dropDown(dropDown)
{
    // Mouse events pass through to the button underneath, so a click on the caption still reaches
    // it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnabled(false);
    setAutoFillBackground(true);
    hide();
    button->installEventFilter(this);
    place();
}

bool ToolTextOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void ToolTextOverlay::place()
{
    // The design is in twips, 15 to the pixel at 96 dpi: the button's box relative to itself.
    const QWidget* button = parentWidget();
    // toolTextOverlayGeometry works in twips, so the button's pixel size is multiplied by 15 and
    // the result is divided back.
    const QRect buttonTwips(0, 0, button->width() * 15, button->height() * 15);
    const ToolTextOverlayBox box = toolTextOverlayGeometry(QPoint(0, 0), buttonTwips, m_dropDown, 0);
    // At least as high as the caption's font, keeping the bottom edge of the design.
    const int height = std::max(box.rect.height() / 15, fontMetrics().height());
    const int bottom = (box.rect.top() + box.rect.height()) / 15;
    setGeometry(box.rect.left() / 15, bottom - height, box.rect.width() / 15, height);
}

void ToolTextOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(QColor(0xc0, 0xc0, 0xc0));
    const int captionWidth = fontMetrics().horizontalAdvance(m_caption);
    // With width 80 and a caption 50 px wide, x is 15; the 2 extra pixels keep the last glyph from
    // being clipped.
    const int x = static_cast<int>((width() - captionWidth) * 0.5);
    p.drawText(QRect(x, 0, captionWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}
