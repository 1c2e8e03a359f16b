#pragma once

#include <compare>
#include <cstdint>

#include "Vexelo/Foundation/Hashing.h"

namespace vexelo {

// A point in time as seconds since 2001-01-01 00:00:00 UTC.
struct Date {
    static constexpr double unixTimeOfReferenceDate = 978307200.0;

    double timeIntervalSinceReferenceDate = 0;

    static Date now();
    static Date fromUnixTime(double secondsSince1970) {
        return Date{secondsSince1970 - unixTimeOfReferenceDate};
    }
    double timeIntervalSince1970() const {
        return timeIntervalSinceReferenceDate + unixTimeOfReferenceDate;
    }

    auto operator<=>(const Date&) const = default;
    bool operator==(const Date&) const = default;
    void hashInto(Hasher& h) const { h.combine(timeIntervalSinceReferenceDate); }
};

// A day of the proleptic Gregorian calendar, and its distance in days from 1970-01-01.
struct CivilDate {
    std::int64_t year;
    unsigned month;  // 1…12
    unsigned day;    // 1…31
};

std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);
CivilDate civilFromDays(std::int64_t days);

}  // namespace vexelo
