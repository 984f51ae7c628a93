// Money held in cents, and the decimal texts of amounts and quantities.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brisqa::sandbox {

// The largest amount, either way, that the sandbox takes in: a billion reais. Anything the
// counter sends is checked against it before it becomes cents, so that every later sum of a
// cashier's day stays far inside 64 bits.
constexpr std::int64_t kMaxCents = 100'000'000'000;
// The largest quantity of one line: a million units (or kilograms), in thousandths.
constexpr std::int64_t kMaxThousandths = 1'000'000'000;

// An amount in cents (rounded to the nearest cent). Only for values already known to be in
// range (stored rows, the demo data); outside input goes through boundedCents.
std::int64_t toCents(double value);
// The cents of an amount within ±kMaxCents, to the nearest cent; nothing for any other value
// (not finite, 1e300, 9.2e16).
std::optional<std::int64_t> boundedCents(double value);
// A quantity in thousandths within ±kMaxThousandths, to the nearest thousandth; nothing otherwise.
std::optional<std::int64_t> boundedThousandths(double value);
// Sums and products of cents that answer nothing instead of overflowing.
std::optional<std::int64_t> checkedAdd(std::int64_t a, std::int64_t b);
std::optional<std::int64_t> checkedMul(std::int64_t a, std::int64_t b);
// A unit price times a quantity in thousandths, to the nearest cent, half away from zero (the
// rounding of the counter's own arithmetic); nothing when it would overflow.
std::optional<std::int64_t> lineGrossCents(std::int64_t priceCents, std::int64_t thousandths);
// 1250 → "12.50".
std::string centsText(std::int64_t cents);
// Shortest decimal text with a fractional part: 2 → "2.0", 0.35 → "0.35".
std::string decimalText(double value);
// Reads decimal text with "." ("3.5", "-2", "10.00"); nothing when it is not one.
std::optional<double> parseDecimal(const std::string &text);

} // namespace brisqa::sandbox
