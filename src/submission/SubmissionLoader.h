#pragma once
// Loading a stored submission (text file or the exchange document in AppState::XmlDoc) into an
// application form. One design for all seven forms; each kind supplies its kind marker, the order in
// which its text boxes and combos are searched for a field label, and whether it has a coordinate
// system, a grid and an application type.
//
// The file is read and checked completely before the form is touched: a refused or damaged file
// leaves the form exactly as it was.
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

struct AppState;
struct FormRules;
class FormModel;
namespace core {
class Prompter;
}

struct LoaderProfile {
    int kind = 0;
    QString marker;                        // the kind marker required on line 2
    QStringList textArrays;                // text box arrays searched for a label, in order
    QVector<QPair<QString, int>> combos;   // combo arrays (index -1: every element) searched after them
    bool hasGrid = false;                  // "坐标系统" and "区域范围" are the form's own lines
    bool appTypeLine = false;              // "申请类型=" is the writer's own line, no field's
};

// The profile of the form of a kind (1..7).
LoaderProfile LoaderProfileForKind(int kind);

// Fills `model` from the file at `path`, as the form of `kind`. A path whose extension is not "TXT"
// (any case) is read from state.XmlDoc, which the kind detection left there (the file itself is read
// only when state.XmlDoc is empty). True when the file was read (a coordinate block with fewer
// rows than its header announces is loaded with those there are, one with more without the rows
// beyond the count, and the user is told either way); false when the
// file is missing, not of the form's kind, or ends before a coordinate block's header - the form is
// then untouched.
bool LoadSubmissionFile(AppState& state, FormModel& model, int kind, const QString& path, core::Prompter& prompter);
bool LoadSubmissionFile(AppState& state, FormModel& model, const LoaderProfile& profile, const QString& path,
                        core::Prompter& prompter);

// Shows the entry of `code` in the combo at `slot`: a mineral combo gets "<code> <name>" from the
// mineral dictionary, any other combo selects its first entry in which the code stands at the start
// or after a blank and is followed by "." or a blank.
void SelectComboByCode(const AppState& state, FormModel& model, int slot, const QString& code);

// Resets the form's grid to its empty layout and fills it from state.RegionText when that is not
// empty.
void RebuildAreaGrid(const AppState& state, FormModel& model);
// Fills the grid's data rows from state.RegionText ("L" LF, then "x,y," lines).
void FillAreaGridFromRegionText(const AppState& state, FormModel& model);

// The clearing of a form before a load: the clearing of the kind's own rules (its Clear_Tab(0));
// for a kind without a form, its text boxes emptied, its combos without selection and its grid reset.
void ClearFormForLoad(FormModel& model, const LoaderProfile& profile);
