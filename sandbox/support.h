// Small helpers of the sandbox: clock and time texts, decimal texts, password hashing, tokens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brisqa::sandbox {

// Milliseconds since the epoch.
std::int64_t nowMs();

// Service time stamp in the machine's local time with its offset: 2024-05-01T12:30:15.250-03:00.
std::string localStamp(std::int64_t ms);
// UTC ISO 8601 with "Z": 2024-05-01T15:30:15.250Z.
std::string utcStamp(std::int64_t ms);
// The local calendar day of an instant: 2024-05-01.
std::string localDay(std::int64_t ms);

// Reads "yyyy-MM-dd[ T]HH:mm[:ss[.fff…]][Z|±hh:mm]" (or a bare date). Without a zone the text is
// read at the given offset from UTC (in minutes). Nothing when the text is not such a date.
std::optional<std::int64_t> parseDateTime(const std::string &text, int offsetMinutesWithoutZone);
// The calendar day of such a text: the written date ("2024-05-01 00:00:00.000" → "2024-05-01"),
// or the local day of the instant when the text has a zone; nothing when it is not a date.
std::optional<std::string> dayOf(const std::string &text);

// Money held in cents.
std::int64_t toCents(double value);
// 12.5 → "12.50".
std::string centsText(std::int64_t cents);
// Shortest decimal text with a fractional part: 2 → "2.0", 0.35 → "0.35".
std::string decimalText(double value);
// Reads decimal text with "." ("3.5", "-2", "10.00"); nothing when it is not one.
std::optional<double> parseDecimal(const std::string &text);

// Salted slow hash of a password, self-describing ("pbkdf2-sha256$iterations$salt$hash").
std::string hashPassword(const std::string &password);
bool verifyPassword(const std::string &password, const std::string &stored);
// A fresh random token (64 hexadecimal characters) and the digest under which it is stored.
std::string newToken();
std::string sha256Hex(const std::string &text);
// Text made safe inside XML or HTML content and attribute values.
std::string escapeMarkup(const std::string &text);
// Constant-time comparison of two texts.
bool sameText(const std::string &a, const std::string &b);

} // namespace brisqa::sandbox
