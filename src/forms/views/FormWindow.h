#pragma once
// The window of an application form: the pages (FormView) over the form's model, driven by its
// FormController. Implements the main window's ApplicationForm.
#include "forms/FormController.h"
#include "forms/FormModel.h"
#include "shell/views/ApplicationForm.h"

#include <QHash>
#include <QWidget>

#include <functional>

class FormView;
class QMdiSubWindow;

class FormWindow : public QWidget, public ApplicationForm {
    Q_OBJECT
public:
    FormWindow(const FormDesign& design, const FormRules& rules, AppState& state, core::Prompter& prompter,
               FormServices services, QWidget* parent = nullptr);
    ~FormWindow() override;

    // Puts the window into the main window's area (size, cascade place, minimum size) and runs the
    // form's Load; the area's activation then runs Activate.
    QMdiSubWindow* attach(QMdiArea* area);

    // ApplicationForm
    int kind() const override { return m_controller->kind(); }
    QWidget* widget() override { return this; }
    FormModel* model() override { return m_model; }
    bool Clear_Tab(bool askSave) override;
    bool confirmClose() override;
    void repaintSketch() override;
    void focusAreaGrid() override;
    QString coverText(int index) const override;

    // Activation: the toolbar and a pending stored submission. The area's activation calls it; the
    // opener of stored submissions calls it again for a window that is already active.
    void Activate();

    // The coordinate page's pieces of the area subsystem: the grid editor put in the grid's place,
    // and the handlers of the design's buttons that the form does not handle itself ("ReadC",
    // "CalcM").
    // `focus` moves the focus into the editor for the edit menu's command (default: setFocus).
    void setAreaGridWidget(QWidget* editor, std::function<void()> focus = {});
    void setButtonHandler(const QString& array, std::function<void()> handler);

    FormController& controller() { return *m_controller; }
    FormView& view() { return *m_view; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    AppState& m_state;
    FormModel* m_model = nullptr;
    FormController* m_controller = nullptr;
    FormView* m_view = nullptr;
    QMdiArea* m_area = nullptr;
    bool m_unloaded = false;
    QHash<QString, std::function<void()>> m_buttonHandlers;
    std::function<void()> m_gridFocus;
};
