#include "money.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace brisqa::sandbox {

std::int64_t toCents(double value) { return std::llround(value * 100.0); }

std::string centsText(std::int64_t cents)
{
    char buffer[32];
    const bool negative = cents < 0;
    const std::int64_t a = negative ? -cents : cents;
    std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", negative ? "-" : "", static_cast<long long>(a / 100),
                  static_cast<long long>(a % 100));
    return buffer;
}

std::string decimalText(double value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

std::optional<double> parseDecimal(const std::string &text)
{
    if (text.empty() || text.size() > 32)
        return std::nullopt;
    std::size_t i = text[0] == '-' ? 1 : 0;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace brisqa::sandbox
