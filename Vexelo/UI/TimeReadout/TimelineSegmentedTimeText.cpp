/*
 * Turns seconds into the readout's text and its spoken value, and typed text back into seconds.
 * Both outputs start from one split of the time into minutes, seconds and hundredths, so what is
 * drawn and what is spoken agree. The way back is separate: the text is trimmed, cut at its colon
 * and each piece read as a floating-point number, and anything that does not fit gives nothing
 * instead of a guess. No state is kept between calls.
 */
#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeText.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <vector>

#include "Vexelo/Foundation/CountedNoun.h"
#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {
namespace {

struct ReadoutTimeParts {
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
    std::int64_t hundredths = 0;
};

ReadoutTimeParts readoutTimeParts(double time) {
    const double shown = time >= 0 ? time : 0;  // NaN fails the test too
    // 2^63 milliseconds: the first count an int64 cannot hold.
    constexpr double millisecondLimit = 9223372036854775808.0;
    const double milliseconds = shown * 1000;
    // llround has no defined result beyond the int64 range, so large counts and infinity take the
    // maximum.
    const std::int64_t whole = milliseconds < millisecondLimit
                                   ? std::llround(milliseconds)
                                   : std::numeric_limits<std::int64_t>::max();
    const std::int64_t wholeSeconds = whole / 1000;
    return {wholeSeconds / 60, wholeSeconds % 60, (whole % 1000) / 10};
}

// The space separators of Unicode (general category Zs) and the horizontal tab.
bool isReadoutBlank(char32_t c) {
    return c == U'\t' || c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trimmedReadoutText(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto scalar = decodeUTF8Scalar(text, begin);
        if (!scalar || !isReadoutBlank(scalar->value)) break;
        begin += scalar->length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t lead = end - 1;
        while (lead > begin && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
        const auto scalar = decodeUTF8Scalar(text, lead);
        // The scalar must end exactly at `end`. Stray continuation bytes after a space would
        // otherwise be trimmed along with it.
        if (!scalar || lead + scalar->length != end || !isReadoutBlank(scalar->value)) break;
        end = lead;
    }
    return text.substr(begin, end - begin);
}

// The whole piece as one decimal number with an optional sign, or nothing.
std::optional<double> readoutNumber(std::string_view piece) {
    if (piece.empty()) return std::nullopt;
    // from_chars takes a minus but no plus, so the plus is removed here. A second sign is refused,
    // or "+-5" would read as -5.
    if (piece.front() == '+') {
        piece.remove_prefix(1);
        if (piece.empty() || piece.front() == '-' || piece.front() == '+') return std::nullopt;
    }
    double value = 0;
    const char* end = piece.data() + piece.size();
    const auto [stop, error] = std::from_chars(piece.data(), end, value);
    // A failed or partial read, as of "12x" or "1 5", stops before the end.
    if (stop != end) return std::nullopt;
    // from_chars leaves `value` untouched in this case, so the result is chosen from the text.
    if (error == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero, as the usual text conversion gives.
        const std::size_t exponent = piece.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < piece.size() &&
                          piece[exponent + 1] == '-';
        const bool negative = piece.front() == '-';
        if (tiny) return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    if (error != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

std::string TimelineSegmentedTimeText::formattedTime(double seconds) {
    // Written by hand: the playhead's readout formats a new time at every tick of playback.
    const ReadoutTimeParts parts = readoutTimeParts(seconds);
    // The largest minute count has 15 digits, and the two separated pairs add 6 characters.
    char text[32];
    char* end = std::to_chars(text, text + 20, parts.minutes).ptr;
    const auto twoDigits = [&](char separator, std::int64_t value) {
        *end++ = separator;
        *end++ = char('0' + value / 10);
        *end++ = char('0' + value % 10);
    };
    // Both below 100, never negative.
    twoDigits(':', parts.seconds);
    twoDigits('.', parts.hundredths);
    return std::string(text, end);
}

std::optional<double> TimelineSegmentedTimeText::parsedTime(std::string_view text) {
    const std::string_view trimmed = trimmedReadoutText(text);
    if (trimmed.empty()) return std::nullopt;
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = trimmed.find(':', start);
        // Without a further colon the length is huge and substr cuts it to the rest of the text.
        // "1:" leaves an empty last piece, which readoutNumber refuses.
        pieces.push_back(trimmed.substr(start, colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (pieces.size() > 2) return std::nullopt;
    double minutes = 0;
    if (pieces.size() == 2) {
        const auto value = readoutNumber(pieces.front());
        // Written as a negated test so that NaN, which from_chars reads from "nan", is refused as
        // well as negatives.
        if (!value || !(*value >= 0)) return std::nullopt;
        minutes = *value;
    }
    const auto seconds = readoutNumber(pieces.back());
    if (!seconds || !(*seconds >= 0)) return std::nullopt;
    // "1:75.5" gives 60 + 75.5 = 135.5. An infinite part passes the tests above and is stopped by
    // the next line.
    const double total = minutes * 60 + *seconds;
    if (!std::isfinite(total)) return std::nullopt;
    return total;
}

std::string TimelineSegmentedTimeText::accessibilityValueText(double seconds) {
    const ReadoutTimeParts parts = readoutTimeParts(seconds);
    return countedNoun(parts.minutes, "minute") + " " + countedNoun(parts.seconds, "second") + " " +
           countedNoun(parts.hundredths, "hundredth");
}

}  // namespace vexelo
