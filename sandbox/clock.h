// The sandbox's clock and its time texts: service time stamps, calendar days, and the dates
// and date-times that requests carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brisqa::sandbox {

// Milliseconds since the epoch.
std::int64_t nowMs();
// Moves the sandbox's clock forward (or back) for the whole process, so that tests can let
// hours pass: token expiry, sign-in locks. Zero by default.
void shiftClockMs(std::int64_t ms);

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

} // namespace brisqa::sandbox
