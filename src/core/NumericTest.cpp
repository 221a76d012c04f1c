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

// The value of a numeric text; false when the text is not a number or its value is too large for a
// double.
bool parse(const QString& text, double& value)
{
    std::string s;
    if (!normalise(text, s))
        return false;
    if (s.front() == '.')
        s.insert(s.begin(), '0');
    value = 0.0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    if (result.ec == std::errc::result_out_of_range && s.find("e-") != std::string::npos) {
        value = 0.0;  // too small for a double: it reads as zero
        return true;
    }
    return result.ec == std::errc();
}

}  // namespace

bool isNumeric(const QString& text)
{
    double value;
    return parse(text, value);
}

double numericValue(const QString& text)
{
    double value = 0.0;
    return parse(text, value) ? value : 0.0;
}

}  // namespace core
