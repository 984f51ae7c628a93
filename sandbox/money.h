// Money held in cents, and the decimal texts of amounts and quantities.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brisqa::sandbox {

// An amount in cents (rounded to the nearest cent).
std::int64_t toCents(double value);
// 1250 → "12.50".
std::string centsText(std::int64_t cents);
// Shortest decimal text with a fractional part: 2 → "2.0", 0.35 → "0.35".
std::string decimalText(double value);
// Reads decimal text with "." ("3.5", "-2", "10.00"); nothing when it is not one.
std::optional<double> parseDecimal(const std::string &text);

} // namespace brisqa::sandbox
