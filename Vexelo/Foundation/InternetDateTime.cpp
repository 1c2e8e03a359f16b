/*
 * Writes and reads date-time text by way of Unix time and the civil day conversions. Writing
 * clamps the instant and splits whole milliseconds into day and time of day. Reading moves a
 * cursor strictly left to right, checks each field as it comes, and gives nothing at the first
 * mismatch.
 */
#include "Vexelo/Foundation/InternetDateTime.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

namespace vexelo {

namespace {

bool isLeapYear(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; the parser checks it before calling.
unsigned daysInMonth(std::int64_t y, unsigned m) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// The first and last millisecond of the years 1 to 9999, in Unix time.
const double earliestMilliseconds = static_cast<double>(daysFromCivil(1, 1, 1)) * 86400000.0;
// One millisecond before year 10000 begins, which is 9999-12-31T23:59:59.999, so the year always
// fits four digits.
const double latestMilliseconds =
    static_cast<double>(daysFromCivil(10000, 1, 1)) * 86400000.0 - 1.0;

// Reads the text from the front. A failed take or digits leaves the position where it was, and the
// position never passes the end, so the remaining length cannot wrap below zero.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_at == m_text.size(); }
    bool peek(char c) const { return m_at < m_text.size() && m_text[m_at] == c; }
    bool take(char c) {
        if (!peek(c)) return false;
        ++m_at;
        return true;
    }
    // Exactly `count` decimal digits.
    std::optional<unsigned> digits(std::size_t count) {
        if (m_text.size() - m_at < count) return std::nullopt;
        unsigned value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = m_text[m_at + i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        m_at += count;
        return value;
    }
    // One or more digits as a fraction of one.
    std::optional<double> fraction() {
        double value = 0;
        double scale = 0.1;
        const std::size_t start = m_at;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') {
            // Each digit weighs a tenth of the one before: "25" gives 2 * 0.1 + 5 * 0.01 = 0.25.
            value += (m_text[m_at] - '0') * scale;
            scale /= 10;
            ++m_at;
        }
        if (m_at == start) return std::nullopt;
        return value;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

}  // namespace

std::string internetDateTimeText(Date date, InternetDateTimeFraction fraction) {
    // Rounds toward the past, also before 1970, so the text never names a later millisecond than
    // the date.
    double milliseconds = std::floor(date.timeIntervalSince1970() * 1000.0);
    // A NaN would pass both range comparisons below unchanged and make the integer cast undefined.
    // Infinities need no such case, since the clamps catch them.
    if (std::isnan(milliseconds)) milliseconds = Date::unixTimeOfReferenceDate * 1000.0;
    if (milliseconds < earliestMilliseconds) milliseconds = earliestMilliseconds;
    if (milliseconds > latestMilliseconds) milliseconds = latestMilliseconds;
    // In range now: well within a 64-bit integer.
    const auto total = static_cast<std::int64_t>(milliseconds);
    std::int64_t days = total / 86400000;
    std::int64_t inDay = total % 86400000;
    // The remainder takes the sign of the total, so instants before 1970 borrow a day: -1 ms
    // becomes day -1 with 86399999 ms, written 1969-12-31T23:59:59.999Z.
    if (inDay < 0) {
        inDay += 86400000;
        --days;
    }
    const CivilDate civil = civilFromDays(days);
    const std::int64_t seconds = inDay / 1000;
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", civil.year, civil.month,
                                   civil.day, seconds / 3600, seconds / 60 % 60, seconds % 60);
    if (fraction == InternetDateTimeFraction::milliseconds)
        text += fmt::format(".{:03}", inDay % 1000);
    text += 'Z';
    return text;
}

std::optional<Date> parseInternetDateTime(std::string_view text,
                                          InternetDateTimeFraction fraction) {
    Cursor c(text);
    const auto year = c.digits(4);
    if (!year || !c.take('-')) return std::nullopt;
    const auto month = c.digits(2);
    if (!month || *month < 1 || *month > 12 || !c.take('-')) return std::nullopt;
    const auto day = c.digits(2);
    // The day is checked against its own month and year, so 2023-02-29 is refused while 2024-02-29
    // passes.
    if (!day || *day < 1 || *day > daysInMonth(*year, *month) || !c.take('T')) return std::nullopt;
    const auto hour = c.digits(2);
    if (!hour || *hour > 23 || !c.take(':')) return std::nullopt;
    const auto minute = c.digits(2);
    if (!minute || *minute > 59 || !c.take(':')) return std::nullopt;
    const auto second = c.digits(2);
    // A leap second written as :60 is refused.
    if (!second || *second > 59) return std::nullopt;
    double subsecond = 0;
    if (fraction == InternetDateTimeFraction::milliseconds) {
        if (!c.take('.')) return std::nullopt;
        const auto parsed = c.fraction();
        if (!parsed) return std::nullopt;
        subsecond = *parsed;
    } else if (c.peek('.')) {
        return std::nullopt;
    }
    std::int64_t offsetSeconds = 0;
    if (!c.take('Z')) {
        // The sign is remembered apart from the hours, because in "-00:30" the hours are zero and
        // could not carry it; that zone gives -1800 seconds.
        const bool east = c.peek('+');
        if (!c.take('+') && !c.take('-')) return std::nullopt;
        const auto offsetHours = c.digits(2);
        if (!offsetHours || *offsetHours > 23 || !c.take(':')) return std::nullopt;
        const auto offsetMinutes = c.digits(2);
        if (!offsetMinutes || *offsetMinutes > 59) return std::nullopt;
        offsetSeconds =
            (east ? 1 : -1) * static_cast<std::int64_t>(*offsetHours * 3600 + *offsetMinutes * 60);
    }
    // Text left over after the zone, even a space, makes the whole string invalid.
    if (!c.atEnd()) return std::nullopt;
    // Local time is ahead of UTC in the east, so the offset is subtracted: 14:00+02:00 is 12:00
    // UTC.
    const std::int64_t unixSeconds = daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 +
                                     *minute * 60 + *second - offsetSeconds;
    return Date::fromUnixTime(static_cast<double>(unixSeconds) + subsecond);
}

}  // namespace vexelo
