/*
 * Converts amounts and quantities from doubles to whole cents or thousandths, and numbers to and
 * from decimal text. The functions that return an optional leave it empty when a value does not
 * fit or a text is no number. lineGrossCents builds on the checked sum and product, so it passes
 * their refusal on.
 */
#include "money.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>

namespace brisqa::sandbox {

// 19.99 * 100.0 comes out slightly under 1999, which is why this rounds instead of truncating.
std::int64_t toCents(double value) { return std::llround(value * 100.0); }

namespace {

// value × scale rounded, when it lies within ±limit.
std::optional<std::int64_t> scaled(double value, double scale, std::int64_t limit)
{
    // The comparison is made on the double before any conversion: converting 1e300 (or NaN)
    // to an integer is undefined.
    if (!std::isfinite(value) || std::fabs(value) * scale > static_cast<double>(limit))
        return std::nullopt;
    return std::llround(value * scale);
}

} // namespace

std::optional<std::int64_t> boundedCents(double value) { return scaled(value, 100.0, kMaxCents); }
std::optional<std::int64_t> boundedThousandths(double value) { return scaled(value, 1000.0, kMaxThousandths); }

std::optional<std::int64_t> checkedAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return std::nullopt;
    return out;
}

std::optional<std::int64_t> checkedMul(std::int64_t a, std::int64_t b)
{
    std::int64_t out = 0;
    if (__builtin_mul_overflow(a, b, &out))
        return std::nullopt;
    return out;
}

std::optional<std::int64_t> lineGrossCents(std::int64_t priceCents, std::int64_t thousandths)
{
    const auto product = checkedMul(priceCents, thousandths);
    // The smallest 64-bit value has no positive counterpart to round.
    if (!product || *product == INT64_MIN)
        return std::nullopt;
    // Rounds the magnitude, as division truncates toward zero: 333 cents at 1500 thousandths make
    // 499500, plus 500 is 500000, so 500 cents; the negative price gives -500.
    const auto magnitude = checkedAdd(*product < 0 ? -*product : *product, 500);
    if (!magnitude)
        return std::nullopt;
    return *product < 0 ? -(*magnitude / 1000) : *magnitude / 1000;
}

std::string centsText(std::int64_t cents)
{
    char buffer[32];
    const bool negative = cents < 0;
    // -5 / 100 is 0 and would lose the sign, so the sign is written apart: -5 gives -0.05.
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
    // The e leaves exponents such as 1e+30 as they are, and the n does the same for inf and nan.
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

std::optional<double> parseDecimal(const std::string &text)
{
    if (text.empty() || text.size() > 32)
        return std::nullopt;
    // Only digits and one point pass, after an optional minus: from_chars alone would also take
    // 1e5, inf and nan.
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
    // Refuses a lone minus or point.
    if (!digits)
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace brisqa::sandbox
