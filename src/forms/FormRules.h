#pragma once
// The rules that belong to one application form: which controls feed which computed values, the
// presets of its clearing, its texts on the toolbar and status bar. Every form supplies one
// FormRules next to its design table; the shared engine (FormController) reads only these entries
// and never a form's control indexes of its own.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

struct ControlRef {
    QString array;
    int index = -1;
    bool isSet() const { return !array.isEmpty(); }
};

// The rules tables name controls by their array's name and index.
inline ControlRef controlRef(const char* array, int index) { return {QString::fromUtf8(array), index}; }

// targets shows the sum of the sources (leading numbers, single precision, general number format).
struct SumRule {
    QVector<ControlRef> sources;
    ControlRef target;
};

// target shows MonthsBetween(from, to), with `prefix` before it and `suffix` after it.
struct MonthsRule {
    ControlRef from, to, target;
    QString prefix, suffix;
};

// target shows the text of source.
struct MirrorRule {
    ControlRef source, target;
};

// A fill date later than `after` selects `option` and disables `frame`; any other fill date enables
// the frame and leaves the choice alone. With a condition combo the choice is forced only while that
// combo shows its entry `conditionIndex`, and the rule also runs when that combo is chosen.
struct FillDateRule {
    ControlRef date;
    ControlRef option;
    ControlRef frame;
    QDate after;
    ControlRef conditionCombo;
    int conditionIndex = -1;
};

// The choice of a type list writes itself into a content box: first the word of the form's kind
// (when its option is selected and the content lacks it, in front: "word、content"), then the type's
// name (the entry's text after its first ". "; appended as "content、name" when missing).
struct KindWord {
    ControlRef option;
    QString word;
};
struct ChangeContentRule {
    ControlRef combo;
    ControlRef content;
    QVector<KindWord> kindWords;
};

// List index 0 of `nature` clears and disables `dependent`; any other index enables it.
struct UnitNatureRule {
    ControlRef nature;
    ControlRef dependent;
};

// Text written into a box by the clearing, in the given assignments: the first sets the text, each
// following one appends CR LF and its part.
struct PresetRule {
    ControlRef box;
    QStringList assignments;
};

struct MineralPickerRule {
    ControlRef combo;  // the typed-into mineral combo
    ControlRef list;   // the search result list
    ControlRef tree;   // the class tree shown instead of the combo's own list
};

// A combo whose items are a fixed list, filled at load in place of a dictionary category.
struct FixedListRule {
    ControlRef combo;
    QStringList items;
};

struct RegionButtonRule {
    ControlRef button;
    ControlRef field;
};

// One page of the print job: the page-choice box that selects it and what it prints.
struct PrintStep {
    enum class What {
        Page,             // the form page `page` through the page renderer
        PageWithSketch,   // the same, with the area sketch drawn into the page's sketch rectangle
        Explanation,      // the explanation page `page`
        CoordinateTable,  // the corner-coordinate table of the form's area grid
    };
    int box = 0;          // page-choice box 0..11
    What what = What::Page;
    int page = -1;        // page index in the form's design (not used by the table)
    bool hidesScreenSketch = false;  // the screen sketch is suspended while this page prints
};

// Which page-choice boxes a form offers and the order its pages print in.
struct PrintPlan {
    QVector<PrintStep> steps;    // in print order
    QVector<int> tickedBoxes;    // enabled and ticked when the page choice opens
    QVector<int> untickedBoxes;  // enabled but left unticked
    // Line pitch of the explanation page's wrapped labels, in heights of one line of text.
    double explanationSpacing = 1.0;
    // The corner-coordinate table's title, and the option whose selection means the 1980 Xi'an
    // coordinate system (its note reads "(1980西安坐标系)", else "(1954北京坐标系)"; no option, no note).
    QString tableTitle = QStringLiteral("勘 查 登 记 拐 点 坐 标 表");
    ControlRef xianCoordinateOption;
};

struct FormRules {
    QString kindButton;    // toolbar kind button key
    QString loadingStatus; // status panel 1 while a stored file is loaded
    QString editingStatus; // status panel 1 while the form is active

    // Text arrays emptied by the clearing, in this order; combo arrays cleared after them.
    QStringList clearedTextArrays;
    QStringList clearedComboArrays;
    // Arrays whose every change marks the application changed.
    QStringList changeArrays;
    // Arrays whose change marks the application changed only while the box is enabled.
    QStringList enabledChangeArrays;
    // Option arrays whose selection marks the application changed (one group per array).
    QStringList optionArrays;
    // Text box arrays that follow the field keys (Up/Down/Enter moves, Esc/Enter swallowed).
    QStringList keyArrays;
    // Text box arrays whose Up/Down/Enter move the focus while every key still reaches the box.
    QStringList keyMoveArrays;
    // Combo arrays in which typed characters are discarded (the mouse and the arrow keys still choose).
    QStringList typingDiscardedComboArrays;

    QVector<SumRule> sums;
    QVector<MonthsRule> months;
    QVector<MirrorRule> mirrors;
    std::optional<FillDateRule> fillDate;
    std::optional<ChangeContentRule> changeContent;
    std::optional<UnitNatureRule> unitNature;
    QVector<PresetRule> presets;
    std::optional<MineralPickerRule> mineralPicker;
    std::optional<RegionButtonRule> regionButton;
    QVector<FixedListRule> fixedLists;

    // The extreme-coordinate boxes under the sketch: minimum and maximum longitude, minimum and
    // maximum latitude. Written by the sketch page's repaint.
    QVector<ControlRef> extremeBoxes;
    // The boxes the block calculation writes: basic, quarter and small blocks.
    QVector<ControlRef> blockCountBoxes;
    bool resetsGrid = false;
    bool deletesManifestOnClose = true;

    // Toolbar looks the form sets: PRO at load and activation; a form with attachments lights annex at
    // activation and greys it at closing, one without greys it at activation and leaves it at closing.
    bool proOn = true;
    bool hasAnnex = true;

    PrintPlan printPlan;
};

// The rules of the new-grant form.
const FormRules& NewTabRules();
// The rules of the new-grant form's pages alone (no kind button, status texts or print plan); the
// change family's forms carry the same pages and start from them.
FormRules NewTabPageRules();
// The rules of the geological-survey, transfer and cancellation forms.
const FormRules& DrawAreaRules();
const FormRules& CessTabRules();
const FormRules& DelTabRules();
