#pragma once

// ISO 8601 internet date-times as the telemetry sidecar stores its creation instant:
// "2024-03-05T14:07:09.123Z", or without the fraction "2024-03-05T14:07:09Z".

#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/Date.h"

namespace vexelo {

enum class InternetDateTimeFraction { milliseconds, none };

// In UTC with the zone letter Z. Instants outside the years 1 to 9999 are written as the
// nearest one inside, and one that is not a number as the reference date.
std::string internetDateTimeText(Date date, InternetDateTimeFraction fraction);

// Date, the letter T, a time with colons and a zone (Z or ±hh:mm). With `milliseconds` the
// seconds must carry a fraction (of any number of digits), with `none` they must not.
std::optional<Date> parseInternetDateTime(std::string_view text, InternetDateTimeFraction fraction);

}  // namespace vexelo
