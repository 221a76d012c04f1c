#pragma once
// The print codes of a form control: its design tag, comma-separated. A code is recognised by its
// first letter in either case (D date, F spread, Y text after the first blank, P no text), the Z and
// M codes by their first two letters (ZN font name, ZS point size, ZB bold reversed; MT, MB, ML, MR
// move an edge of the box by page twips). "X" and "XL" count only in upper case. "[V]" anywhere
// prints a control hidden on screen; a tag of exactly "[S]" never prints a label.
#include <QString>

struct PrintCodes {
    bool date = false;
    bool spread = false;
    bool underline = false;      // X
    bool underlineLong = false;  // XL
    bool afterBlank = false;     // Y
    bool noText = false;         // P...
    bool boldReversed = false;   // ZB
    QString fontName;            // ZN, empty when not given
    double fontSize = 0;         // ZS, 0 when not given
    int moveTop = 0, moveBottom = 0, moveLeft = 0, moveRight = 0;

    bool hasFontCode() const { return !fontName.isEmpty() || fontSize > 0 || boldReversed; }
};

PrintCodes ReadPrintCodes(const QString& tag);
bool PrintsWhenHidden(const QString& tag);  // the tag holds "[V]"
bool NeverPrinted(const QString& tag);      // the tag is exactly "[S]"

// A box of page twips with the margin codes applied (left, top, width, height).
struct PageBox {
    int left = 0, top = 0, width = 0, height = 0;
};
PageBox MovedBox(const PageBox& box, const PrintCodes& codes);
