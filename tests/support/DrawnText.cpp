/*
 * Captures the text a widget draws by rendering it onto a paint device whose engine records each
 * text item and drops every other drawing call. Each record holds the item's font, its baseline
 * origin in widget pixels, and its clip. drawnTexts joins pieces that follow one another on one
 * baseline into lines. drawnGlyphs splits each piece into characters and places each character's
 * ink box using font advances and glyph outlines, cached per font and character. The device
 * reports the widget's size and logical DPI, so fonts are sized as on the widget itself.
 */
#include "DrawnText.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>
#include <QWidget>

namespace {

// One drawTextItem call.
struct Run {
    QString text;
    QFont font;
    QPointF origin;  // on the baseline, in device pixels
    // In device pixels: the system clip's bounding box, narrowed by the painter's own clip where
    // it has one.
    QRectF clip;
};

// A paint engine that keeps the text it is given and ignores everything else.
class TextEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from turning text into paths for this engine, so text
    // arrives through drawTextItem.
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QVector<Run> runs;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    Type type() const override { return User; }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QPainter* painter = this->painter();
        const QTransform toDevice = painter->deviceTransform();
        // The painter's clip is in its own coordinates, so it is mapped to device pixels before
        // being intersected.
        QRectF clip = systemClip().boundingRect();
        if (painter->hasClipping())
            clip = clip.intersected(toDevice.mapRect(painter->clipBoundingRect()));
        // The device transform turns `p` from painter coordinates into widget pixels, which
        // includes the offsets of child widgets.
        runs.append({item.text(), item.font(), toDevice.map(p), clip});
    }
};

class TextDevice : public QPaintDevice {
public:
    TextDevice(QSize size, int dpiX, int dpiY) : m_size(size), m_dpiX(dpiX), m_dpiY(dpiY) {}
    // mutable because paintEngine() is const yet must hand out a writable engine.
    mutable TextEngine engine;
    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Millimetres are pixels × 25.4 / dpi in integer arithmetic: 960 px at 96 dpi gives
        // 960·254/960 = 254.
        case PdmWidthMM: return m_size.width() * 254 / (10 * m_dpiX);
        case PdmHeightMM: return m_size.height() * 254 / (10 * m_dpiY);
        case PdmDpiX: case PdmPhysicalDpiX: return m_dpiX;
        case PdmDpiY: case PdmPhysicalDpiY: return m_dpiY;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        // The ratio of 1 scaled by Qt's fixed factor, consistent with PdmDevicePixelRatio above.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    int m_dpiX, m_dpiY;
};

// The ink of one character relative to its origin on the baseline, in pixels of the device: the
// outline of its glyph, which the font metrics' ink boxes would round out to whole pixels.
QRectF characterInk(QChar c, const QFont& font, const QPaintDevice* device)
{
    QPainterPath path;
    path.addText(0, 0, font, QString(c));
    // addText lays out the glyph at the font's default resolution; the ratio of ascents rescales
    // it to the device's DPI. An ascent of 12 on the device against 10 by default gives 1.2.
    const qreal scale = QFontMetricsF(font, const_cast<QPaintDevice*>(device)).ascent() / QFontMetricsF(font).ascent();
    const QRectF r = path.boundingRect();
    return QRectF(r.topLeft() * scale, r.size() * scale);
}

}  // namespace

QStringList drawnTexts(QWidget& widget)
{
    TextDevice device(widget.size(), widget.logicalDpiX(), widget.logicalDpiY());
    widget.render(&device);
    QStringList texts;
    const Run* last = nullptr;
    for (const Run& run : device.engine.runs) {
        // A piece joins the previous text only on the same baseline, in the same clip, and not to
        // its left; anything else starts a new text.
        if (last && last->origin.y() == run.origin.y() && last->clip == run.clip && run.origin.x() >= last->origin.x())
            texts.last() += run.text;
        else
            texts << run.text;
        // The pointer stays valid because `runs` is not changed during the loop.
        last = &run;
    }
    return texts;
}

QVector<DrawnGlyph> drawnGlyphs(QWidget& widget)
{
    TextDevice device(widget.size(), widget.logicalDpiX(), widget.logicalDpiY());
    widget.render(&device);
    // Outlines are cached by font key plus character, so each glyph's path is built once per font.
    QHash<QString, QRectF> inks;
    QVector<DrawnGlyph> glyphs;
    for (int r = 0; r < device.engine.runs.size(); ++r) {
        const Run& run = device.engine.runs[r];
        const QFontMetricsF fm(run.font, &device);
        for (int i = 0; i < run.text.size(); ++i) {
            const QChar c = run.text[i];
            if (c.isSpace() || c.isNull())
                continue;
            const QString key = run.font.key() + c;
            auto at = inks.find(key);
            if (at == inks.end())
                at = inks.insert(key, characterInk(c, run.font, &device));
            // A character whose outline is empty leaves no ink and is skipped.
            if (at->isEmpty())
                continue;
            // The character's origin is the run's origin moved right by the advance of all text
            // before it in the run, so spacing within that prefix is counted.
            const QPointF origin(run.origin.x() + fm.horizontalAdvance(run.text.left(i)), run.origin.y());
            glyphs.append({c, run.text, r, run.font, at->translated(origin), run.clip, run.origin.y()});
        }
    }
    return glyphs;
}
