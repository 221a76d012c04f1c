#pragma once
// What the main window needs of an application form window (one per kind). The form engine's
// windows implement it; the main window creates them through an ApplicationFormFactory.
#include <QString>

class QWidget;
class QMdiArea;
class FormModel;

class ApplicationForm {
public:
    virtual ~ApplicationForm() = default;

    virtual int kind() const = 0;
    virtual QWidget* widget() = 0;     // the MDI child's widget
    virtual FormModel* model() = 0;    // the live state the writers, checks and printing read

    // Clear_Tab(askSave): empties the form; with askSave it first asks the save question.
    // Returns false when the user's save did not complete (nothing was cleared then).
    virtual bool Clear_Tab(bool askSave) = 0;
    // The save question of a closing form; false stops the close.
    virtual bool confirmClose() = 0;
    // Repaint of the sketch page (PRO toggles the corner numbers).
    virtual void repaintSketch() = 0;
    // The edit menu's command: move the focus to the area grid, which runs GridEditCommand.
    virtual void focusAreaGrid() = 0;
    // Text of a cover field KnData(index).
    virtual QString coverText(int index) const = 0;
};

class ApplicationFormFactory {
public:
    virtual ~ApplicationFormFactory() = default;
    // Creates the form of a kind as a child of the MDI area, or nullptr when that kind has no form yet.
    virtual ApplicationForm* create(int kind, QMdiArea* area) = 0;
};
