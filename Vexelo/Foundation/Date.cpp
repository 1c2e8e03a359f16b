/*
 * Converts between calendar dates and day counts with integer arithmetic alone, and reads the
 * system clock. Both conversions count years from 1 March, so the leap day falls last, and work in
 * 400-year eras of 146097 days.
 */
#include "Vexelo/Foundation/Date.h"

#include <chrono>

namespace vexelo {

Date Date::now() {
    using namespace std::chrono;
    auto since1970 = duration<double>(system_clock::now().time_since_epoch()).count();
    return fromUnixTime(since1970);
}

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February belong to the previous March-based year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 days separate 0000-03-01 from 1970-01-01, so 1970-01-01 gives 4 * 146097 + 135080 -
    // 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate civilFromDays(std::int64_t z) {
    z += 719468;
    // Division truncates toward zero, so negative days are shifted first to round the era down.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

}  // namespace vexelo
