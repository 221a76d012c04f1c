#pragma once
// The area sketch: the outline rings (PolyX, PolyY) drawn north up, scaled uniformly and centred
// into the sketch rectangle (SketchX1..SketchY2), optionally with the corner numbers. The same
// routine serves the screen page and the paper through a small canvas interface.
#include <QPoint>
#include <QRect>
#include <QString>

struct AppState;
class QPainter;

class SketchCanvas {
public:
    virtual ~SketchCanvas() = default;
    virtual void clear() = 0;
    virtual void line(const QPoint& from, const QPoint& to) = 0;
    // Text with its top left corner at `topLeft`.
    virtual void text(const QPoint& topLeft, const QString& text) = 0;
    virtual double fontSize() const = 0;  // points
    virtual void setFontSize(double points) = 0;
    // Canvas units per twip (1 on a printer set to 1440 dpi, pixels per twip on screen).
    virtual double unitsPerTwip() const = 0;
};

// A canvas on a QPainter; `unitsPerTwip` says how the painter's units relate to twips.
class PainterSketchCanvas : public SketchCanvas {
public:
    PainterSketchCanvas(QPainter& painter, double unitsPerTwip, const QRect& clearRect);
    void clear() override;
    void line(const QPoint& from, const QPoint& to) override;
    void text(const QPoint& topLeft, const QString& text) override;
    double fontSize() const override;
    void setFontSize(double points) override;
    double unitsPerTwip() const override { return m_unitsPerTwip; }

private:
    QPainter& m_painter;
    double m_unitsPerTwip;
    QRect m_clearRect;
};

enum SketchMode : unsigned char { SketchScreen = 1, SketchPaper = 2 };

// Draws state.PolyX/PolyY into state.SketchX1..SketchY2 (canvas units) and leaves those four
// holding the fitted rectangle, as the caller of the next drawing expects to set them afresh.
void RenderAreaSketch(SketchCanvas& canvas, unsigned char mode, AppState& state);

// Reads "(x1,y1)-(x2,y2)" from a page's print codes; false when the text holds no rectangle.
bool ReadSketchRectangle(const QString& tag, int& x1, int& y1, int& x2, int& y2);
