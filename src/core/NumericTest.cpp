#include "core/NumericTest.h"

#include <charconv>
#include <string>

namespace core {

namespace {

// Reads the text into C locale number text; false when it is not a number as a whole.
bool normalise(const QString& text, std::string& out)
{
    qsizetype i = 0, n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    while (n > i && text.at(n - 1) == QLatin1Char(' '))
        --n;
    if (i >= n)
        return false;
    out.clear();
    if (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')) {
        if (text.at(i) == QLatin1Char('-'))
            out += '-';
        ++i;
    }
    bool digitsBefore = false, digitsAfter = false, point = false;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            out += char(c);
            (point ? digitsAfter : digitsBefore) = true;
        } else if (c == u',' && !point && digitsBefore) {
            // grouping separator: allowed between digits of the whole part
            if (i + 1 >= n || !(text.at(i + 1).unicode() >= u'0' && text.at(i + 1).unicode() <= u'9'))
                return false;
        } else if (c == u'.' && !point) {
            point = true;
            out += '.';
        } else {
            break;
        }
    }
    if (!digitsBefore && !digitsAfter)
        return false;
    if (i < n) {
        const char16_t c = text.at(i).unicode();
        if (c != u'e' && c != u'E' && c != u'd' && c != u'D')
            return false;
        out += 'e';
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
            out += char(text.at(i).unicode());
            ++i;
        }
        bool expDigits = false;
        for (; i < n; ++i) {
            const char16_t d = text.at(i).unicode();
            if (d < u'0' || d > u'9')
                return false;
            out += char(d);
            expDigits = true;
        }
        if (!expDigits)
            return false;
    }
    return true;
}

}  // namespace

bool isNumeric(const QString& text)
{
    std::string s;
    return normalise(text, s);
}

double numericValue(const QString& text)
{
    std::string s;
    if (!normalise(text, s))
        return 0.0;
    double v = 0.0;
    const char* b = s.data();
    if (*b == '.')
        s.insert(s.begin(), '0'), b = s.data();
    std::from_chars(b, b + s.size(), v);
    return v;
}

}  // namespace core
