/*
 * Converts between text, amounts and encoded bytes through free functions that share no state.
 * Amounts go from parseNumber through toCents, are handled as whole cents, and return to text
 * through cents, which uses padLeft for its two decimals.
 */
#include "text.h"

#include <cmath>
#include <cstdint>

namespace satemu {

std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string digitsOf(const std::string &s)
{
    std::string out;
    for (char c : s)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

// A text longer than width loses its leading characters: "12345" at width 3 becomes "345".
std::string padLeft(const std::string &s, std::size_t width, char fill)
{
    return s.size() >= width ? s.substr(s.size() - width) : std::string(width - s.size(), fill) + s;
}

double parseNumber(const std::string &s)
{
    // std::stod accepts a leading number and ignores the rest, so "12abc" gives 12. It throws for
    // text without a number and for values out of range, and both end as 0.
    try {
        return std::stod(trim(s));
    } catch (...) {
        return 0.0;
    }
}

// Rounding matters because 19.99 * 100 falls just below 1999 in binary, and truncation would lose
// a cent.
long long toCents(double v) { return std::llround(v * 100.0); }

std::string cents(long long c)
{
    // The sign is set aside first: for -50 the quotient is 0 and the remainder -50, which padLeft
    // would cut to "50", losing the minus. This way the result is "-0.50".
    const bool negative = c < 0;
    if (negative)
        c = -c;
    std::string s = std::to_string(c / 100) + "." + padLeft(std::to_string(c % 100), 2);
    return negative ? "-" + s : s;
}

// Apostrophes pass unchanged, so attribute values built from this need double quotes. Text already
// escaped is escaped again.
std::string escape(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string base64(const std::string &in)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts to unsigned char keep bytes above 127 from being sign-extended over their
        // neighbours in the 24-bit group.
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += table[v >> 6 & 63];
        out += table[v & 63];
    }
    // One leftover byte gives two characters and "==", two give three and "=": "M" becomes "TQ==",
    // "Ma" becomes "TWE=".
    if (i + 1 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16;
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += table[v >> 6 & 63];
        out += '=';
    }
    return out;
}

std::string pseudoSignature(const std::string &content, std::size_t bytes)
{
    // The content is folded into one 64-bit value, which then seeds a generator that supplies one
    // output byte per step.
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : content) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    std::string out;
    out.reserve(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        h += 0x9E3779B97F4A7C15ULL; // splitmix64
        std::uint64_t z = h;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        out += char(z ^ (z >> 31));
    }
    return out;
}

LocalTime localTime(std::time_t t)
{
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    char d[16], h[16], ym[16];
    std::strftime(d, sizeof d, "%Y%m%d", &tm);
    std::strftime(h, sizeof h, "%H%M%S", &tm);
    std::strftime(ym, sizeof ym, "%y%m", &tm);
    return {d, h, ym};
}

} // namespace satemu
