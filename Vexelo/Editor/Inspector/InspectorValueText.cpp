/*
 * Turns numbers and colours into the texts inspector rows show, and typed text back into numbers
 * and colours. Percent and pixel texts go through one rounding function that gives 0 for what a
 * 64-bit integer can't hold, while seconds are formatted directly. Help texts come from two fixed
 * tables searched by exact label, with a sentence built from the label as the fallback. The
 * parsers accept the whole text or return none. They differ on overflow: the plain decimal parser
 * refuses it, and the typed number parser passes it on for the field to clamp.
 */
#include "Vexelo/Editor/Inspector/InspectorValueText.h"

#include <fmt/format.h>
#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace vexelo {

namespace {

// NaN is tested apart because clamp would hand it through, and casting it to an int is undefined.
// A component of 0.5 gives 127.5, rounds to 128 and prints as 80.
int hexComponent(double value) {
    const double clamped = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
    return static_cast<int>(std::round(clamped * 255));
}

// Accepts capitals only, so the caller raises the text to upper case first. Empty text passes too;
// the caller's length test rules that out.
bool isHexDigitText(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Overflowing text ("1e999") still means a number, clamped like any other; the C locale keeps
// the point the decimal separator whatever the user's locale.
double outOfRangeNumber(std::string_view text) {
    // Made on the first call and kept for the life of the process, so later calls reuse it.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtod_l(std::string(text).c_str(), nullptr, cLocale);
}

}  // namespace

long long inspectorRoundedInteger(double value) {
    const double rounded = std::round(value);  // halves away from zero
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 9223372036854775808.0) return 0;
    // The cast is defined only because the range test above has already returned for infinities,
    // NaN and magnitudes from 2^63 up.
    return static_cast<long long>(rounded);
}

std::string inspectorPercentText(double fraction) {
    return fmt::format("{}%", inspectorRoundedInteger(fraction * 100));
}

std::string inspectorPixelText(double value, double referenceSize) {
    return fmt::format("{} px", inspectorRoundedInteger(value * referenceSize));
}

std::string inspectorSecondsText(double seconds, int decimals) {
    // The inner braces take `decimals` as the precision, so 2 turns 0.25 into "0.25s".
    return fmt::format("{:.{}f}s", seconds, decimals);
}

namespace {

// The stated size must match the rows: one row too many doesn't compile, and one too few leaves an
// empty pair that an empty label would match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> inspectorSliderHelpTable{{
    {"Padding", "Inset the screencast inside the background frame."},
    {"Blur", "Soften the background behind the screencast."},
    {"Corner Radius", "Round the screencast or camera frame corners."},
    {"Shadow", "Control the shadow cast by the selected frame."},
    {"Opacity", "Control how transparent the selected element appears."},
    {"Scale", "Resize the selected element relative to the output frame."},
    {"Volume", "Set this audio source's contribution to the final mix."},
    {"Master Volume", "Set the overall output volume for preview and export."},
    {"PiP Size", "Resize the camera picture-in-picture overlay."},
    {"Zoom Length", "Set how long this zoom or reframe remains on screen."},
    {"Animation Speed", "Control how quickly this zoom moves into and out of place."},
    {"Strength", "Control how strongly the selected processing effect is applied."},
    {"Intensity", "Control how strongly the selected visual effect appears."},
    {"Brightness", "Lighten or darken the camera image."},
    {"Contrast", "Increase or reduce separation between light and dark camera tones."},
    {"Saturation", "Increase or reduce color intensity in the camera image."},
    {"Temperature", "Warm or cool the camera image colors."},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> inspectorToggleHelpTable{{
    {"Show Background", "Show or hide the background behind the screencast."},
    {"Animate Shapes", "Animate the procedural wallpaper in preview and export."},
    {"Use Layout Timeline", "Enable timed camera placement segments on the timeline."},
    {"Render Keypress HUD", "Show captured keystrokes in preview and export."},
    {"Sound Effects", "Enable interface sound effects during preview and export."},
}};

// Changes ASCII letters only, leaving the bytes of other UTF-8 characters as they are: "PiP Size"
// becomes "pip size".
std::string lowercasedLabel(std::string_view label) {
    std::string lowered(label);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

}  // namespace

std::string inspectorSliderHelpText(std::string_view label) {
    for (const auto& [entry, text] : inspectorSliderHelpTable)
        if (entry == label) return std::string(text);
    return "Adjust " + lowercasedLabel(label) + " for the selected element.";
}

std::string inspectorToggleHelpText(std::string_view label) {
    for (const auto& [entry, text] : inspectorToggleHelpTable)
        if (entry == label) return std::string(text);
    return "Turn " + lowercasedLabel(label) + " on or off.";
}

std::optional<double> parsePlainDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // This filter keeps out forms strtod itself would take: leading blanks, "0x10", "inf" and
    // "nan".
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    // strtod needs a terminated string, which a string_view doesn't promise.
    const std::string copy(text);
    char* end = nullptr;
    // strtod sets errno on a range error but doesn't clear it on success, so an older ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    // The end test refuses text read only in part: "1.2.3" stops after "1.2", and "-" is not read
    // at all.
    if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string timelineHexText(const TimelineRGBAColor& color) {
    return fmt::format("#{:02X}{:02X}{:02X}", hexComponent(color.r), hexComponent(color.g),
                       hexComponent(color.b));
}

std::optional<TimelineRGBAColor> timelineColorFromHex(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return std::nullopt;
    // The last non-blank exists because the first was found, so the length is at least 1.
    text = text.substr(first, text.find_last_not_of(space) - first + 1);
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::string_view digits = upper;
    if (digits.starts_with('#')) digits.remove_prefix(1);
    if (digits.size() != 6 || !isHexDigitText(digits)) return std::nullopt;
    // Six checked hex digits can't make stoul throw. "#FF8000" gives 255, 128 and 0 after the
    // shifts, hence 1, about 0.502, and 0.
    const unsigned long v = std::stoul(std::string(digits), nullptr, 16);
    return TimelineRGBAColor{((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0,
                             1};
}

std::optional<double> parseTypedNumber(std::string_view text) {
    std::string_view body = text;
    // from_chars takes a minus sign only; one leading plus is a sign as well.
    if (!body.empty() && body.front() == '+') {
        body.remove_prefix(1);
        // Without this test "+-5" would be read as -5, since from_chars takes the minus left after
        // the plus.
        if (!body.empty() && body.front() == '-') return std::nullopt;
    }
    if (body.empty()) return std::nullopt;
    const char* end = body.data() + body.size();
    double value = 0;
    auto [ptr, ec] = std::from_chars(body.data(), end, value, std::chars_format::general);
    // Also covers text with no number in it: from_chars then leaves ptr at the start, which
    // differs from the end of a non-empty body.
    if (ptr != end) return std::nullopt;
    // from_chars leaves `value` untouched when out of range, so it would stay 0. The second read
    // gives infinity for "1e999" and zero or a tiny number for "1e-999".
    if (ec == std::errc::result_out_of_range)
        value = outOfRangeNumber(text);
    else if (ec != std::errc())
        return std::nullopt;
    // The general format reads "nan" as well as "inf"; only the first is refused here.
    if (std::isnan(value)) return std::nullopt;
    return value;
}

}  // namespace vexelo
