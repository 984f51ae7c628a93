/*
 * Converts times, money, decimals and secrets to text, and reads several of them back. Instants
 * are milliseconds since 1970 in UTC; one private formatter writes the stamps, while parseDateTime
 * reads fixed positions and rebuilds the number by calendar arithmetic, without the machine's time
 * zone. The date and decimal readers return an empty optional for text that does not fit, whereas
 * failing random or key derivation calls throw. A password hash carries its own parameters, so
 * checking one needs only the password and the stored text.
 */
#include "support.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace brisqa::sandbox {

namespace {

// Written into each new hash and read back from there by verifyPassword, so changing it affects
// new hashes only. Below 1000, verifyPassword would refuse them.
constexpr int kIterations = 120000;

std::string hex(const unsigned char *data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first, so the byte 10 becomes "0a" and every byte gives exactly two
        // characters.
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
    }
    return out;
}

std::string randomHex(std::size_t bytes)
{
    std::vector<unsigned char> buffer(bytes);
    // The buffer starts zeroed, so going on after a failure would yield a predictable value;
    // throwing prevents that.
    if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    return hex(buffer.data(), bytes);
}

std::string pbkdf2(const std::string &password, const std::string &salt, int iterations)
{
    // 32 bytes is one SHA-256 block; a longer output would run all the iterations again for each
    // further block.
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), sizeof out, out)
        != 1)
        throw std::runtime_error("password hash failed");
    return hex(out, sizeof out);
}

std::string format(std::int64_t ms, bool utc)
{
    // Rounds down also before 1970, so the milliseconds stay within 0 to 999: -1 ms gives second
    // -1 and 999 ms, where plain division would give second 0 and -1 ms.
    std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    int millis = static_cast<int>(ms - static_cast<std::int64_t>(seconds) * 1000);
    std::tm parts{};
    if (utc)
        gmtime_r(&seconds, &parts);
    else
        localtime_r(&seconds, &parts);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    std::string text = buffer;
    if (utc)
        return text + "Z";
    // tm_gmtoff is in seconds east of UTC. An offset of -10800 becomes -180 minutes; the sign is
    // written apart from the absolute value, giving "-03:00".
    long offset = parts.tm_gmtoff / 60;
    char zone[8];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 60,
                  std::labs(offset) % 60);
    return text + zone;
}

bool digitsAt(const std::string &s, std::size_t pos, std::size_t count, int &out)
{
    // Checking the length first lets callers probe past the end of the text. In that case out is
    // left untouched.
    if (pos + count > s.size())
        return false;
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day within the March-based year, from 0: 1 January gives (153 * 10 + 2) / 5 + 1 - 1 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days. For 1970-01-01 the era is 4 and doe is 135080, so
    // 584388 + 135080 - 719468 = 0.
    return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool validDate(int y, int m, int d)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table below.
    if (y < 1900 || y > 2200 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= lengths[m - 1] + (m == 2 && leap ? 1 : 0);
}

} // namespace

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string localStamp(std::int64_t ms) { return format(ms, false); }
std::string utcStamp(std::int64_t ms) { return format(ms, true); }
// The first ten characters are the date because the stamp starts with a four-digit year.
std::string localDay(std::int64_t ms) { return format(ms, false).substr(0, 10); }

std::optional<std::int64_t> parseDateTime(const std::string &text, int offsetMinutesWithoutZone)
{
    int y, mo, d, h = 0, mi = 0, s = 0;
    // The order of the tests matters: the length is known before the separators are indexed, and
    // y, mo and d are set before validDate reads them.
    if (!digitsAt(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !digitsAt(text, 5, 2, mo)
        || text[7] != '-' || !digitsAt(text, 8, 2, d) || !validDate(y, mo, d))
        return std::nullopt;
    std::size_t pos = 10;
    double fraction = 0;
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
        if (!digitsAt(text, pos + 1, 2, h) || text.size() < pos + 6 || text[pos + 3] != ':'
            || !digitsAt(text, pos + 4, 2, mi))
            return std::nullopt;
        // Skips the separator and "HH:mm"; seconds are optional, and a fraction is accepted only
        // after seconds.
        pos += 6;
        if (pos < text.size() && text[pos] == ':') {
            if (!digitsAt(text, pos + 1, 2, s))
                return std::nullopt;
            pos += 3;
            if (pos < text.size() && text[pos] == '.') {
                std::size_t start = ++pos;
                double scale = 0.1;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    fraction += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                }
                // A point must be followed by at least one digit.
                if (pos == start)
                    return std::nullopt;
            }
        }
        if (h > 23 || mi > 59 || s > 59)
            return std::nullopt;
    }
    int offset = offsetMinutesWithoutZone;
    // Whatever remains must be exactly one zone, "Z" or a sign with "hh:mm"; other trailing text
    // refuses the whole input.
    if (pos < text.size()) {
        if (text[pos] == 'Z' && pos + 1 == text.size()) {
            offset = 0;
        } else if ((text[pos] == '+' || text[pos] == '-') && text.size() == pos + 6 && text[pos + 3] == ':') {
            int oh, om;
            if (!digitsAt(text, pos + 1, 2, oh) || !digitsAt(text, pos + 4, 2, om))
                return std::nullopt;
            offset = (oh * 60 + om) * (text[pos] == '-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    // The offset is subtracted to reach UTC: 12:30 at -03:00 has offset -180, which adds 10800
    // seconds and gives 15:30.
    std::int64_t seconds = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400
                           + h * 3600 + mi * 60 + s - static_cast<std::int64_t>(offset) * 60;
    // Rounding may reach a full second: a fraction of .9996 adds 1000 ms and so carries into the
    // next second.
    return seconds * 1000 + static_cast<std::int64_t>(std::llround(fraction * 1000));
}

std::optional<std::string> dayOf(const std::string &text)
{
    // The offset 0 has no effect on the result: without a zone only the validity of the text
    // matters, and the written date is returned.
    const auto ms = parseDateTime(text, 0);
    if (!ms)
        return std::nullopt;
    // A text with a zone names an instant: its day is the local day of that instant.
    const bool zoned = text.back() == 'Z' || (text.size() > 16 && (text[text.size() - 6] == '+' || text[text.size() - 6] == '-'));
    // The length test above keeps a bare date from counting as zoned, since its sixth character
    // from the end is the hyphen after the year.
    return zoned ? localDay(*ms) : text.substr(0, 10);
}

// Rounds instead of truncating, because 0.29 * 100 falls just under 29 in binary floating point
// and would lose a cent.
std::int64_t toCents(double value) { return std::llround(value * 100.0); }

std::string centsText(std::int64_t cents)
{
    char buffer[32];
    // The sign is handled apart because -5 / 100 is 0, which would drop it; -5 gives "-0.05".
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
    // A point or an exponent already marks the text as non-integer, and the "n" catches "inf" and
    // "nan"; only plain integers get the suffix.
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

std::optional<double> parseDecimal(const std::string &text)
{
    if (text.empty() || text.size() > 32)
        return std::nullopt;
    // This scan is stricter than from_chars, which would also take exponents, "inf" and "nan". It
    // also refuses a leading "+", spaces and a second point.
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
    // Refuses "-", "." and "-.", which pass the scan without holding a number.
    if (!digits)
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string hashPassword(const std::string &password)
{
    // The salt is used as its 32 hexadecimal characters, not decoded to bytes; verifyPassword
    // passes the same text back.
    const std::string salt = randomHex(16);
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + salt + "$" + pbkdf2(password, salt, kIterations);
}

bool verifyPassword(const std::string &password, const std::string &stored)
{
    const auto a = stored.find('$');
    const auto b = stored.find('$', a + 1);
    const auto c = stored.find('$', b + 1);
    // Checked only after all three searches: if one finds nothing, npos + 1 wraps to 0 and the
    // next search merely starts over.
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos
        || stored.substr(0, a) != "pbkdf2-sha256")
        return false;
    int iterations = 0;
    const std::string count = stored.substr(a + 1, b - a - 1);
    auto [ptr, ec] = std::from_chars(count.data(), count.data() + count.size(), iterations);
    if (ec != std::errc() || iterations < 1000)
        return false;
    // Uses the stored iteration count rather than the current constant, so hashes made with
    // another count still verify.
    return sameText(pbkdf2(password, stored.substr(b + 1, c - b - 1), iterations), stored.substr(c + 1));
}

std::string newToken() { return randomHex(32); }

std::string sha256Hex(const std::string &text)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    // Set by EVP_Digest to the digest's real length, 32 bytes for SHA-256, which gives 64
    // characters.
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), out, &size, EVP_sha256(), nullptr);
    return hex(out, size);
}

bool sameText(const std::string &a, const std::string &b)
{
    // The sizes must match first, since CRYPTO_memcmp reads the same number of bytes from both
    // texts.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string escapeMarkup(const std::string &text)
{
    std::string out;
    // A single pass over the input, so the ampersands of inserted entities are not escaped again.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

} // namespace brisqa::sandbox
