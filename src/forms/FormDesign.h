#pragma once
// Static description of one application form: its pages and every control on them. One design
// table per form (NewTabDesign.cpp, ...); the engine builds models and views from it.
#include <QString>
#include <QVector>

enum class ControlKind {
    Label,      // static caption or computed caption
    TextBox,
    ComboBox,   // drop-down list
    ListBox,
    Option,     // option (radio) button
    CheckBox,
    Frame,      // frame rectangle with optional caption
    Line,       // rule from (left, top) to (left + width, top + height)
    Rectangle,  // drawn rectangle
    Grid,       // the area grid
    Button,
    Picture,    // drawing surface (the sketch)
    TreeView,
};

enum ControlFlag : unsigned {
    FlagNone = 0,
    FlagMultiLine = 1u << 0,
    FlagLocked = 1u << 1,          // read-only for the user
    FlagDisabled = 1u << 2,        // Enabled = False in the design
    FlagHiddenOnScreen = 1u << 3,  // Visible = False in the design (may still print, see the tag)
    FlagNoTabStop = 1u << 4,
    FlagBorderless = 1u << 5,
    FlagChecked = 1u << 6,         // option/check box set in the design
    FlagBold = 1u << 7,
    FlagUnderline = 1u << 8,
    FlagTransparent = 1u << 9,
    FlagVScroll = 1u << 10,        // multi-line box with a vertical scroll bar
    FlagEditable = 1u << 11,       // combo that can be typed into (otherwise a drop-down list)
    FlagDate = 1u << 12,           // the field holds a date
    FlagPrintsNoText = 1u << 13,   // on paper the control prints nothing of its own text
};

enum class Align { Left, Right, Center };

struct ControlDesign {
    QString array;        // control array name, e.g. "Kn1TxT"; a plain control has index -1
    int index = -1;
    int page = 0;         // index into FormDesign::pages
    ControlKind kind = ControlKind::Label;
    int left = 0, top = 0, width = 0, height = 0;  // twips, relative to the page
    QString caption;      // caption or initial text
    QString label;        // field label (tooltip); the key of the field everywhere
    QString tag;          // print codes, verbatim
    QString fontName;     // empty: the form's default
    double fontSize = 0;  // points; 0: the form's default
    Align align = Align::Left;
    unsigned flags = FlagNone;
    int dictCategory = 0; // general code list filled into a combo (0: none)
    int maxLength = 0;    // typing limit in characters (0: none)
    int backColor = -1;   // 0xRRGGBB, -1: the kind's default
    int foreColor = -1;   // 0xRRGGBB text colour, -1: the kind's default (black)
    QString container;    // array name of the frame the control stands in ("" for the page itself)

    bool has(ControlFlag f) const { return (flags & f) != 0; }
};

struct PageDesign {
    QString key;       // tab key, e.g. "Area_Range"
    QString caption;   // tab caption
    int width = 8250;  // twips
    int height = 9000;
    QString background;  // background style name (gradient) or empty
    QString tag;         // the page's print codes (e.g. the sketch rectangle)
    int sketchLeft = 0, sketchTop = 0, sketchRight = 0, sketchBottom = 0;  // sketch rectangle, 0 = none
    enum class Gradient { None, TopToBottom, LeftToRight };
    Gradient gradient = Gradient::None;  // bands from white to gradientEnd
    int gradientEnd = 0xFFFFFF;          // 0xRRGGBB
    int tabPosition = -1;                // place of the page's tab in the strip (0-based); -1: page order
};

struct FormDesign {
    QString formName;     // "NewTab", ...
    int kind = 0;         // application kind 1..7
    int formCode = 0;     // 1, 21, 22, 23, 5, 4, 3
    QString caption;      // window caption
    int helpContextId = 0;
    QString defaultFontName = QStringLiteral("宋体");
    double defaultFontSize = 10.5;
    QVector<PageDesign> pages;
    QVector<ControlDesign> controls;

    // Index of the control with this array name and index, or -1.
    int find(const QString& array, int index = -1) const;
};
