#pragma once
// What an application form needs from the rest of the program. Whoever creates a form window hands
// it one FormServices; every hook has a harmless default when it is left empty, so tests and early
// builds run without a main window.
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class FormModel;
class QPainter;

struct FormServices {
    // Fills the form from a stored submission (text file or the exchange document in AppState::XmlDoc).
    // True when the whole file was read.
    std::function<bool(FormModel& model, int kind, const QString& path)> loadSubmission;
    // The toolbar's SAVE command for the form of `kind` (which is CurrentKind when it runs). True only
    // when the save completed (not cancelled, every check passed, the file written).
    std::function<bool(int kind)> runSaveCommand;
    // A toolbar button switched on or off (its look), by key: "SAVE", "WIN", "PRO", "annex", "TEST", ...
    std::function<void(const QString& key, bool on)> setToolButtonState;
    // A menu entry of a toolbar button enabled or disabled, by key: "SAVETXT", "SAVEXML", "TAB".
    std::function<void(const QString& key, bool enabled)> setCommandEnabled;
    // The kind button of a form ("NEW", ...) shown pressed or released.
    std::function<void(const QString& key, bool pressed)> setKindButtonPressed;
    // Status bar text; panel 1 the activity, panel 2 the bound file.
    std::function<void(int panel, const QString& text)> setStatusText;
    // The region picker, shown modally. It reads AppState::PickerAnchorTop/PickerAnchorRight (set by
    // the caller) and writes AppState::PickerResult and AppState::PickedRegionCode; it also returns the
    // picked code ("" when the user did not confirm).
    std::function<QString()> pickRegion;
    // Deletes the working attachment manifest of one kind.
    std::function<void(int kind)> deleteKindManifest;
    // Shows the help page of a help context id.
    std::function<void(int contextId)> showHelp;
    // True when another application form than the calling one is open in the main window.
    std::function<bool()> anotherFormOpen;
    // The area outline of the form's grid (GridToPolygonArrays into AppState::PolyX/PolyY and the four
    // extremes). True with the texts of the four extreme boxes in `extremes` (FormatDms of MinLon,
    // MaxLon, MinLat, MaxLat); false when the grid yields no outline (the boxes keep their text).
    std::function<bool(FormModel& model, QStringList& extremes)> gridOutline;
    // Draws the outline on the sketch page into `rect`, the page's sketch rectangle in pixels of the
    // page; AppState::SketchX1..SketchY2 hold the same rectangle when it is called (RenderAreaSketch,
    // screen mode). Not called while AppState::PrintingSketch is set or the grid has no outline.
    std::function<void(QPainter& painter, const QRect& rect)> renderSketch;
    // The main window's grid edit menu (EDIT_MENU) popped up at a screen position.
    std::function<void(const QPoint& globalPos)> popupEditMenu;

    // Calls with the defaults applied.
    bool doLoadSubmission(FormModel& model, int kind, const QString& path) const
    {
        return loadSubmission ? loadSubmission(model, kind, path) : false;
    }
    bool doRunSaveCommand(int kind) const { return runSaveCommand ? runSaveCommand(kind) : false; }
    void doSetToolButtonState(const QString& key, bool on) const
    {
        if (setToolButtonState)
            setToolButtonState(key, on);
    }
    void doSetCommandEnabled(const QString& key, bool enabled) const
    {
        if (setCommandEnabled)
            setCommandEnabled(key, enabled);
    }
    void doSetKindButtonPressed(const QString& key, bool pressed) const
    {
        if (setKindButtonPressed)
            setKindButtonPressed(key, pressed);
    }
    void doSetStatusText(int panel, const QString& text) const
    {
        if (setStatusText)
            setStatusText(panel, text);
    }
    QString doPickRegion() const { return pickRegion ? pickRegion() : QString(); }
    void doDeleteKindManifest(int kind) const
    {
        if (deleteKindManifest)
            deleteKindManifest(kind);
    }
    void doShowHelp(int contextId) const
    {
        if (showHelp)
            showHelp(contextId);
    }
    bool doAnotherFormOpen() const { return anotherFormOpen ? anotherFormOpen() : false; }
};
