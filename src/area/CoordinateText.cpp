/*
 * Parses one coordinate text into a double. Surrounding blanks are cut, and the sign and digits
 * are copied into a plain C-locale string, while any other character rejects the text.
 * std::from_chars in fixed format then reads that string, so the result never depends on the
 * locale.
 */
#include "area/CoordinateText.h"

#include <charconv>
#include <string>

std::optional<double> ReadCoordinate(const QString& text)
{
    qsizetype i = 0, n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    while (n > i && text.at(n - 1) == QLatin1Char(' '))
        --n;
    std::string number;  // sign, digits and point in C locale form
    number.reserve(size_t(n - i) + 1);
    // A '+' is dropped rather than copied, because std::from_chars rejects a leading plus.
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        if (text.at(i) == QLatin1Char('-'))
            number += '-';
        ++i;
    }
    bool point = false, digits = false, wholeDigits = false;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            // Records whether a nonzero digit stands before the point, which lets an out-of-range
            // result be told apart as overflow or underflow below.
            if (!point && c != u'0')
                wholeDigits = true;
            digits = true;
            number += char(c);
        } else if (c == u'.' && !point) {
            point = true;
            number += '.';
        } else {
            return std::nullopt;
        }
    }
    // A sign or a point alone, or an empty text, is no coordinate.
    if (!digits)
        return std::nullopt;
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range)
        return wholeDigits ? std::nullopt : std::optional<double>(0.0);  // too large, or too small to differ from 0
    // The parse must consume the whole built string.
    if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        return std::nullopt;
    return value;
}
