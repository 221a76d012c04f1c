#pragma once
// The input boxes of the form pages as the screen shows them: every box has a plain dark edge that
// stands out from any page colour (the style's own frames are hardly visible on the grey pages), a
// box that is not being edited shows its value from its first character, a single-line box has its
// characters' ink centred in its height (the screen fonts' line height is taller than many of the
// boxes, which would cut the letters that reach below the baseline), and a multi-line box shows whole
// lines only. A multi-line box with room for two lines or more at the font's own line spacing uses
// that spacing; a lower box shows as many lines as its height holds in ems, a little closer. The
// paper keeps its own layout.
#include <QLineEdit>
#include <QTextEdit>

class QComboBox;

// The colour of the boxes' edge: at least 3:1 against white and against the greyest page.
QColor inputEdgeColor();
// Draws the one-pixel edge along the border of the widget's rectangle.
void paintInputEdge(QWidget& widget);

// Single-line box.
class BoxLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit BoxLineEdit(QWidget* parent = nullptr);
    // Shows a value set from outside; unless the box is being edited, from its first character.
    void setBoxText(const QString& text);
    // Makes the font smaller in half-point steps until `count` digits fit the box whole.
    void fitDigits(int count);
    // The width the text has inside the box, in pixels.
    int textAreaWidth() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void centreInk();
};

// Multi-line box of plain text.
class BoxTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit BoxTextEdit(QWidget* parent = nullptr);
    // Shows a value set from outside (its lines keep the box's line pitch).
    void setBoxText(const QString& text);
    // The distance of two lines in pixels, and the number of whole lines the box shows.
    qreal linePitch() const { return m_pitch; }
    int visibleLines() const { return m_lines; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void updateLinePitch();
    void applyLinePitch(bool undoable);
    // Scrolls by whole lines: the first line shown stands where the first line does unscrolled.
    void snapToLines();
    // Makes a step of the scroll bar's arrows one whole line.
    void stepOneLine(int action);
    // The first line shown when the box is scrolled to its end.
    int lastFirstLine() const;
    qreal m_pitch = 0;
    qreal m_topMargin = 0;
    int m_lines = 1;
    int m_lastScroll = 0;
    bool m_snapping = false;
};
