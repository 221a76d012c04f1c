#pragma once
// One page of an application form: the paper form's background, static captions, computed labels,
// rules and frame rectangles are painted; the data controls are child widgets placed by FormView.
#include "forms/views/CaptionText.h"

#include <QFont>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

class FormModel;
struct AppState;

class FormPage : public QWidget {
    Q_OBJECT
public:
    FormPage(FormModel& model, const AppState& state, int page, QWidget* parent = nullptr);
    int page() const { return m_page; }

    // Draws the area sketch into the sketch rectangle (pixels of the page); empty: nothing drawn.
    std::function<void(QPainter&, const QRect&)> sketchRenderer;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    // A caption of the page, the box and font it is drawn in on screen, and its lines laid out there.
    struct Caption {
        int slot;
        QRect design;  // the box of the design, which the caption's background fills
        QRect box;
        QFont font;
        Qt::Alignment align;
        ArrangedCaption drawn;
    };
    const QVector<Caption>& placedCaptions();

    FormModel& m_model;
    const AppState& m_state;
    int m_page;
    QVector<Caption> m_captions;
    QStringList m_captionKey;  // what the captions were placed for
};
