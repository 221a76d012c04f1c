#pragma once
// The pages of an application form as widgets: the tab strip Tab1 choosing the page, the host Pic1
// with one page shown at a time, the scroll bars HScroll1 and VScroll1 with one scroll position
// per page, and every control of the design bound to its FormModel entry. Positions are the
// design's twips, scaled to pixels.
#include "core/TwipScale.h"

#include <QHash>
#include <QPoint>
#include <QVector>
#include <QWidget>

#include <functional>

class FormModel;
class FormController;
class FormPage;
struct AppState;
class QScrollBar;
class QTabBar;

class FormView : public QWidget {
    Q_OBJECT
public:
    FormView(FormModel& model, FormController& controller, const AppState& state, QWidget* parent = nullptr);

    TwipScale scale() const { return TwipScale::of(this); }
    int currentPage() const { return m_curPage; }
    // The tab strip's click: shows the page of that tab key and restores its scroll position.
    void selectPage(int page);
    // The pages to their margin and the cover shown (the form's load).
    void resetPages();

    QTabBar* tabStrip() const { return m_tab; }
    QWidget* host() const { return m_host; }
    QScrollBar* horizontalBar() const { return m_hbar; }
    QScrollBar* verticalBar() const { return m_vbar; }
    FormPage* pageWidget(int page) const { return m_pages.value(page); }
    QPoint pageOffset(int page) const { return m_offset.value(page); }  // twips, (100, 100) unscrolled

    // The widget bound to a control slot (nullptr for painted controls).
    QWidget* controlWidget(int slot) const { return m_widgets.value(slot); }
    // Puts another widget in a control's place (the area grid's editor, for instance); the view
    // keeps its place, enabled and visible state.
    void setControlWidget(int slot, QWidget* widget);

    // Repaints a page (the sketch page after the grid changed).
    void repaintPage(int page);
    void setSketchRenderer(std::function<void(QPainter&, const QRect&)> renderer);

signals:
    // A button of the design that the view does not handle itself (coordinate file, block count).
    void buttonClicked(int slot);

protected:
    void resizeEvent(QResizeEvent*) override;
    // The wheel over a page (and over its fields that do not scroll themselves) scrolls the page's
    // vertical bar; with Shift, or a sideways wheel, the horizontal bar.
    void wheelEvent(QWheelEvent*) override;

private:
    void buildControls();
    QWidget* createWidget(int slot);
    void placeWidget(int slot, QWidget* w);
    void refreshState();
    void refreshValue(int slot);
    void onScroll();
    void layoutHost();
    void placePage(int page);
    void regionButton(QWidget* button);
    void fillTree(QWidget* tree);

    FormModel& m_model;
    FormController& m_controller;
    const AppState& m_state;
    QTabBar* m_tab = nullptr;
    QWidget* m_host = nullptr;
    QScrollBar* m_hbar = nullptr;
    QScrollBar* m_vbar = nullptr;
    QVector<FormPage*> m_pages;
    QVector<QPoint> m_offset;  // per page, twips
    QVector<int> m_tabPage;    // page of each tab
    QHash<int, QWidget*> m_widgets;
    int m_curPage = 0;
    bool m_suppressScroll = false;
    bool m_syncing = false;
};
