#pragma once
// What the toolbar commands need of the main window itself: its child forms, its closing, its help
// and error-list windows. The main window implements it; tests use a recording fake.
#include <QString>

class CommandHost {
public:
    virtual ~CommandHost() = default;

    // Creates and shows the form of a kind (its load and activation follow).
    virtual void openKindForm(int kind) = 0;
    // Restores an open form of a kind to its normal window state and gives it the focus.
    virtual void focusKindForm(int kind) = 0;
    // Makes an open form of a kind run its activation again (after PendingPath was set).
    virtual void reactivateKindForm(int kind) = 0;
    // Clear_Tab(askSave = true) of the form of a kind; false when the user's save did not complete.
    virtual bool clearKindForm(int kind) = 0;
    // Repaint of the sketch page of the form of a kind.
    virtual void repaintKindSketch(int kind) = 0;
    // The edit menu: the focus goes to the area grid of the form of a kind.
    virtual void focusKindAreaGrid(int kind) = 0;
    // Text of the cover field KnData(index) of the form of a kind.
    virtual QString kindCoverText(int kind, int index) const = 0;

    virtual void closeMainWindow() = 0;
    virtual void showHelpIndex() = 0;
    // Shows the error list the full check returned in a window of the program, titled by the name of
    // the error list file (which may not have been written).
    virtual void showErrorList(const QString& list, const QString& path) = 0;
};
