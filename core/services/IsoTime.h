/*
 * Converts between epoch milliseconds and ISO text by splitting a time into whole days and a
 * remainder within the day. The calendar half works on years that start in March, which puts the
 * leap day last and lets plain integer formulas cover leap years. Formatting and parsing share
 * that arithmetic, so the two date functions must stay exact inverses.
 */
#pragma once
// Lobby times travel as ISO-8601 UTC text ("2026-03-01T12:00:00.250Z"); the
// server keeps them as milliseconds since the Unix epoch, and so do the
// records both sides share (core/services/LobbyRecords.h).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace openride::services {

namespace isotime {

// Days since 1970-01-01 of a proleptic Gregorian date, and back
// (the well-known era arithmetic: 400-year eras of 146097 days).
inline std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: y = -1
  // gives era -1 and yoe 399, never a negative yoe.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: 1 March is 0 and 1 January is 306. For 1970-01-01, era 4, yoe 369
  // and doe 135080 add up to 719468, so the result is 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

inline void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months counted from March, so 10 and 11 are January and February, which belong to the next
  // calendar year.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

inline bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace isotime

inline std::string formatIsoTime(std::int64_t epochMs) {
  // Rounds down so that msOfDay is not negative before 1970: -1 gives day -1 and 86399999, printed
  // as 1969-12-31T23:59:59.999Z.
  std::int64_t days = epochMs >= 0 ? epochMs / 86400000 : (epochMs - 86399999) / 86400000;
  std::int64_t msOfDay = epochMs - days * 86400000;
  std::int64_t y;
  unsigned m, d;
  isotime::civilFromDays(days, y, m, d);
  const auto ms = static_cast<unsigned long long>(msOfDay);  // 0 .. 86399999
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02llu:%02llu:%02llu.%03lluZ",
                static_cast<long long>(y), m, d, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                ms % 1000);
  return text;
}

/// Accepts "YYYY-MM-DDTHH:MM:SS" with optional ".fff" and a final "Z".
inline std::optional<std::int64_t> parseIsoTime(std::string_view text) {
  int year, month, day, hour, minute, second, millis = 0;
  // The length test comes before the fixed positions are indexed, and also covers the read of
  // text[19] below.
  if (!isotime::digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' ||
      !isotime::digits(text, 5, 2, month) || text[7] != '-' || !isotime::digits(text, 8, 2, day) ||
      text[10] != 'T' || !isotime::digits(text, 11, 2, hour) || text[13] != ':' ||
      !isotime::digits(text, 14, 2, minute) || text[16] != ':' || !isotime::digits(text, 17, 2, second))
    return std::nullopt;
  std::size_t at = 19;
  if (text[at] == '.') {
    if (!isotime::digits(text, at + 1, 3, millis)) return std::nullopt;
    at += 4;
  }
  // The length is compared first because after a fraction `at` can equal the text's size.
  if (at + 1 != text.size() || text[at] != 'Z') return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  std::int64_t days = isotime::daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // `days` is 64-bit, which keeps the product from overflowing int. 1970-01-02T00:00:01.250Z gives
  // 86400000 + 1000 + 250 = 86401250.
  return ((days * 24 + hour) * 60 + minute) * 60000 + second * 1000 + millis;
}

}  // namespace openride::services
