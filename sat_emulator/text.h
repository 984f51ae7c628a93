#pragma once

// Small text helpers of the emulator: trimming and digits, numbers and cents, XML escaping,
// base64 and signature-like bytes, and the device's local time.

#include <cstddef>
#include <ctime>
#include <string>

namespace satemu {

std::string trim(const std::string &s);
std::string digitsOf(const std::string &s);
std::string padLeft(const std::string &s, std::size_t width, char fill = '0');
// The number in a text, 0 when there is none.
double parseNumber(const std::string &s);

// Cents as an integer, so totals add up without binary noise.
long long toCents(double v);
// 1250 → "12.50".
std::string cents(long long c);

// Text made safe inside XML content and attribute values.
std::string escape(const std::string &s);
std::string base64(const std::string &in);
// Bytes that look like a signature: derived from the content, so the same document always
// gets the same value.
std::string pseudoSignature(const std::string &content, std::size_t bytes);

struct LocalTime {
    std::string date;      // AAAAMMDD
    std::string time;      // HHMMSS
    std::string yearMonth; // AAMM
};

LocalTime localTime(std::time_t t);

} // namespace satemu
