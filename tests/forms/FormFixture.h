/*
 * Builds a new-grant form (the NewTab design and rules) wired to a FormController whose service
 * hooks only record what they are asked, so a test can drive the controller and then inspect what
 * it would have told the shell. Recorder::services returns hooks that log each call as a text line
 * in calls and keep the latest value for each key in its maps. Save, load and region-picker
 * outcomes are read from Recorder fields when the hook runs, so a test sets saveResult, loadResult
 * or region before triggering the action. NewTabFixture declares state, prompter and rec before
 * model and ctl, so they are constructed first and the controller gets references to built
 * objects.
 */
#pragma once
// A NewTab model with its controller, a scripted prompter and recording service hooks.
#include "forms/FormController.h"
#include "forms/NewTabDesign.h"
#include "area/AreaGrid.h"
#include "shell/AppState.h"
#include "ScriptedPrompter.h"

#include <QStringList>

struct Recorder {
    QStringList calls;  // "button SAVE on", "command TAB off", "kind NEW down", "status 1 text", ...
    QMap<QString, bool> buttons;
    QMap<QString, bool> commands;
    QMap<QString, bool> kindButtons;
    QMap<int, QString> status;
    bool saveResult = true;
    int saves = 0;
    bool loadResult = true;
    QStringList loads;
    QList<int> manifestsDeleted;
    bool anotherForm = false;
    QString region;  // code the picker returns ("" = cancelled)

    // The returned hooks capture this recorder and state by reference, so both must outlive the
    // controller that holds the hooks; NewTabFixture keeps all three as members.
    FormServices services(AppState& state)
    {
        FormServices s;
        s.setToolButtonState = [this](const QString& k, bool on) {
            buttons[k] = on;
            calls << QStringLiteral("button %1 %2").arg(k, on ? "on" : "off");
        };
        s.setCommandEnabled = [this](const QString& k, bool on) {
            commands[k] = on;
            calls << QStringLiteral("command %1 %2").arg(k, on ? "on" : "off");
        };
        s.setKindButtonPressed = [this](const QString& k, bool on) {
            kindButtons[k] = on;
            calls << QStringLiteral("kind %1 %2").arg(k, on ? "down" : "up");
        };
        s.setStatusText = [this](int p, const QString& t) {
            status[p] = t;
            calls << QStringLiteral("status %1 %2").arg(p).arg(t);
        };
        // A save clears the kind's changed flag only when saveResult is true, so setting
        // saveResult to false models a failed save that leaves the document marked changed; saves
        // counts every attempt either way.
        s.runSaveCommand = [this, &state](int kind) {
            ++saves;
            calls << QStringLiteral("save %1").arg(kind);
            if (saveResult)
                state.DocChanged[kind] = false;
            return saveResult;
        };
        // The path is recorded and KnData(0) is filled with 载入的项目 even when loadResult is false,
        // so a failed load still alters the model.
        s.loadSubmission = [this](FormModel& m, int, const QString& path) {
            loads << path;
            m.setText("KnData", 0, QStringLiteral("载入的项目"));
            return loadResult;
        };
        s.deleteKindManifest = [this](int kind) { manifestsDeleted << kind; };
        s.anotherFormOpen = [this] { return anotherForm; };
        s.showHelp = [this](int id) { calls << QStringLiteral("help %1").arg(id); };
        // An empty region models a cancelled picker: PickerResult becomes 0 and the empty code is
        // stored, while any other code sets PickerResult to 1.
        s.pickRegion = [this, &state] {
            state.PickerResult = region.isEmpty() ? 0 : 1;
            state.PickedRegionCode = region;
            return region;
        };
        return s;
    }
};

struct NewTabFixture {
    AppState state;
    testing::ScriptedPrompter prompter;
    Recorder rec;
    FormModel model{NewTabDesign()};
    FormController ctl{model, state, prompter, rec.services(state), NewTabRules()};

    NewTabFixture()
    {
        // Entries are (category, code, name), as KindFixture builds them: categories 18, 1 and 2
        // each get two codes.
        state.GeneralCodes = {{18, 1, QStringLiteral("国有单位")}, {18, 2, QStringLiteral("其他单位")},
                              {1, 10, QStringLiteral("国有")},     {1, 20, QStringLiteral("集体")},
                              {2, 1, QStringLiteral("普查")},      {2, 2, QStringLiteral("详查")}};
        state.MineralClasses = {{1, QStringLiteral("能源矿产")}, {2, QStringLiteral("金属矿产")}};
        // Mineral codes are (class, code, name); class 1 has two minerals and class 2 three, both
        // classes listed above.
        state.MineralCodes = {{1, 101, QStringLiteral("煤")},     {1, 102, QStringLiteral("石煤")},
                              {2, 201, QStringLiteral("铁")},     {2, 202, QStringLiteral("锰")},
                              {2, 203, QStringLiteral("硫铁矿")}};
    }
    // The default index -1 is passed unchanged to model.slot; text and type both resolve their
    // control through this helper.
    int slot(const char* array, int index = -1) const { return model.slot(QString::fromUtf8(array), index); }
    QString text(const char* array, int index = -1) const { return model.text(slot(array, index)); }
    void type(const char* array, int index, const QString& t) { model.setText(slot(array, index), t); }
    // Reads the flag of kind 1, the entry that runSaveCommand clears when a save of kind 1
    // succeeds.
    bool changed() const { return state.DocChanged[1]; }
};
