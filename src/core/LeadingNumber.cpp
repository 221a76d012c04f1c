/*
 * Reads the number at the start of a text with a small state machine that copies the sign, digits
 * and point into a C locale string and gathers the exponent separately, then converts the result
 * with std::from_chars.
 */
#include "core/LeadingNumber.h"

#include <charconv>
#include <string>

namespace core {

double leadingNumber(const QString& text)
{
    std::string digits;  // the number as C locale text, skipped characters removed
    // A sign is taken only in Sign and a point only in Sign or Int, so a second sign or point ends
    // the number.
    enum { Sign, Int, Frac, ExpSign, Exp } state = Sign;
    bool anyMantissa = false;
    bool anyExp = false;
    std::string expPart;
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        if (state == Sign && (c == u'+' || c == u'-')) {
            if (c == u'-')
                digits += '-';  // from_chars takes no '+'

            state = Int;
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            if (state == Sign)
                state = Int;
            if (state == Int || state == Frac) {
                digits += char(c);
                anyMantissa = true;
                continue;
            }
            state = Exp;
            expPart += char(c);
            anyExp = true;
            continue;
        }
        if (c == u'.' && (state == Sign || state == Int)) {
            digits += '.';
            state = Frac;
            continue;
        }
        // The marker counts only after a mantissa digit, so "E5" gives 0.
        if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && (state == Int || state == Frac) && anyMantissa) {
            state = ExpSign;
            continue;
        }
        if (state == ExpSign && (c == u'+' || c == u'-')) {
            expPart += char(c);
            state = Exp;
            continue;
        }
        break;
    }
    if (!anyMantissa)
        return 0.0;
    // An exponent without digits is dropped: "2e-" gives 2, while "1.5 D 3" becomes "1.5e3", which
    // is 1500.
    if (anyExp)
        digits += "e" + expPart;
    // If the conversion fails, from_chars leaves this 0.
    double value = 0.0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);  // locale independent
    return value;
}

}  // namespace core
