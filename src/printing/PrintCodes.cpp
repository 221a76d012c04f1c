/*
 * Turns a control's comma-separated design tag into a PrintCodes record, and applies that record's
 * move codes to a page box. ReadPrintCodes takes the parts in order and tests each one three ways:
 * against upper-case "X" and "XL", then by its first letter, then by its first two letters.
 * Numeric codes are read through codeNumber. A part whose number will not read leaves its field at
 * the default.
 */
#include "printing/PrintCodes.h"

#include "core/NumericTest.h"
#include "core/Rounding.h"

#include <QStringList>

namespace {

// The value of a Z or M code, from its third character; false when it is not a number.
bool codeNumber(const QString& code, double& value)
{
    // For "ZS12.5" the rest is "12.5", read as 12.5.
    const QString rest = code.mid(2);
    if (!core::isNumeric(rest))
        return false;
    value = core::numericValue(rest);
    return true;
}

}  // namespace

PrintCodes ReadPrintCodes(const QString& tag)
{
    PrintCodes codes;
    if (tag.isEmpty())
        return codes;
    const QStringList parts = tag.split(QLatin1Char(','));
    for (const QString& code : parts) {
        if (code.isEmpty())
            continue;
        if (code == QLatin1String("X"))
            codes.underline = true;
        else if (code == QLatin1String("XL"))
            codes.underlineLong = true;
        // Parts are not trimmed, so " D" with a leading blank sets nothing. A valued code given
        // twice keeps its last value.
        const QChar first = code.at(0).toUpper();
        const QString two = code.left(2).toUpper();
        double n = 0;
        if (first == u'D')
            codes.date = true;
        else if (first == u'F')
            codes.spread = true;
        else if (first == u'Y')
            codes.afterBlank = true;
        else if (first == u'P')
            codes.noText = true;
        else if (two == QLatin1String("ZN"))
            codes.fontName = code.mid(2);
        else if (two == QLatin1String("ZS")) {
            // A size of zero or less is skipped, so 0 still means "not given" to hasFontCode.
            if (codeNumber(code, n) && n > 0)
                codes.fontSize = n;
        } else if (two == QLatin1String("ZB"))
            codes.boldReversed = true;
        else if (two == QLatin1String("MT")) {
            if (codeNumber(code, n))
                codes.moveTop = core::wholeNumber(n);
        } else if (two == QLatin1String("MB")) {
            if (codeNumber(code, n))
                codes.moveBottom = core::wholeNumber(n);
        } else if (two == QLatin1String("ML")) {
            if (codeNumber(code, n))
                codes.moveLeft = core::wholeNumber(n);
        } else if (two == QLatin1String("MR")) {
            if (codeNumber(code, n))
                codes.moveRight = core::wholeNumber(n);
        }
    }
    return codes;
}

bool PrintsWhenHidden(const QString& tag) { return tag.contains(QLatin1String("[V]")); }

bool NeverPrinted(const QString& tag) { return tag == QLatin1String("[S]"); }

PageBox MovedBox(const PageBox& box, const PrintCodes& codes)
{
    PageBox moved = box;
    // MT moves the top edge and takes the same amount off the height, so the bottom stays put. Top
    // 100 and height 500 with MT30 give top 130 and height 470, bottom still 600. MB20 then adds
    // to the height only, putting the bottom at 620.
    moved.top += codes.moveTop;
    moved.height -= codes.moveTop;
    moved.height += codes.moveBottom;
    moved.left += codes.moveLeft;
    moved.width -= codes.moveLeft;
    moved.width += codes.moveRight;
    return moved;
}
