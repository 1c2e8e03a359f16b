/*
 * Reads subtitle text in SRT or WebVTT style into timed cues and writes segments out as SRT.
 * Reading brings line endings to a single form, cuts the text into blocks at empty lines and lets
 * parseBlock accept or drop each one, so a bad block does not spoil the rest. Writing filters,
 * sorts and numbers the segments and keeps empty lines out of their text, because the reader would
 * take one for the end of a cue. Times are seconds as doubles in memory and whole milliseconds in
 * the output.
 */
#include "Vexelo/TimelineEditor/Import/SubtitleTextFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Import/TextTrimming.h"

namespace vexelo {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Goes left to right and does not search the replacement again. The target must not be empty, or
// the position would never advance.
std::string replacingAll(std::string_view text, std::string_view target,
                         std::string_view replacement) {
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    for (;;) {
        const std::size_t found = text.find(target, at);
        if (found == std::string_view::npos) break;
        result.append(text.substr(at, found - at));
        result.append(replacement);
        at = found + target.size();
    }
    result.append(text.substr(at));
    return result;
}

// Pieces between the separators, empty ones included.
std::vector<std::string_view> splitting(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    std::size_t at = 0;
    for (;;) {
        const std::size_t found = text.find(separator, at);
        if (found == std::string_view::npos) break;
        pieces.push_back(text.substr(at, found - at));
        at = found + separator.size();
    }
    pieces.push_back(text.substr(at));
    return pieces;
}

std::string uppercasedASCII(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

// A whole decimal number: an optional sign, digits with an optional fraction (or a fraction
// alone), an optional exponent. Independent of the process locale.
std::optional<double> decimalNumber(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissaDigits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += digits();
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // from_chars accepts a leading minus but no plus. The first character exists, since at least
    // one digit was found.
    if (text[0] == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A well-formed number can still be out of range for a double, such as 1e999.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// An empty line ends a block, so one inside a cue's text would cut the cue short on reading.
std::string cueTextWithoutEmptyLines(std::string_view text) {
    // Pairs are replaced before single carriage returns; the other way round each CRLF would
    // become two newlines and look like an empty line.
    std::string normalized = replacingAll(text, "\r\n", "\n");
    std::replace(normalized.begin(), normalized.end(), '\r', '\n');
    std::string kept;
    for (std::string_view line : splitting(normalized, "\n")) {
        if (trimmingWhitespace(line).empty()) continue;
        if (!kept.empty()) kept += '\n';
        kept.append(line);
    }
    return trimmedWhitespaceAndNewlines(kept);
}

}  // namespace

std::vector<SubtitleTextFormat::ParsedCue> SubtitleTextFormat::parse(std::string_view text) {
    // Byte order marks are removed wherever they occur, as joined files can carry them in the
    // middle.
    std::string normalized = replacingAll(text, byteOrderMark, "");
    normalized = replacingAll(normalized, "\r\n", "\n");
    std::replace(normalized.begin(), normalized.end(), '\r', '\n');
    std::vector<ParsedCue> cues;
    // Three newlines in a row leave the next block with an empty first line, which the search for
    // the timing line passes over.
    for (std::string_view block : splitting(normalized, "\n\n")) {
        if (auto cue = parseBlock(block)) cues.push_back(std::move(*cue));
    }
    return cues;
}

// Whatever stands before the timing line, such as a cue number, is ignored, and everything after
// it is the text.
std::optional<SubtitleTextFormat::ParsedCue> SubtitleTextFormat::parseBlock(
    std::string_view block) {
    std::vector<std::string_view> lines = splitting(block, "\n");
    for (std::string_view& line : lines) line = trimmingWhitespace(line);
    // The header and NOTE tests look at the first line and drop the whole block, even if a timing
    // line follows in it.
    if (uppercasedASCII(lines.front()) == "WEBVTT") return std::nullopt;
    if (lines.front().starts_with("NOTE")) return std::nullopt;

    const auto timing = std::find_if(lines.begin(), lines.end(), [](std::string_view line) {
        return line.find("-->") != std::string_view::npos;
    });
    if (timing == lines.end()) return std::nullopt;
    const std::vector<std::string_view> parts = splitting(*timing, "-->");
    if (parts.size() != 2) return std::nullopt;

    const std::optional<double> start = parseTimestamp(trimmingWhitespace(parts[0]));
    if (!start) return std::nullopt;
    // Cue settings may follow the end time after a space.
    std::string_view endText;
    // From "00:00:04.000 align:start" only the first piece is kept. If nothing follows the arrow,
    // the end text stays empty and fails to parse as a time.
    for (std::string_view piece : splitting(trimmingWhitespace(parts[1]), " ")) {
        if (piece.empty()) continue;
        endText = piece;
        break;
    }
    const std::optional<double> end = parseTimestamp(endText);
    if (!end || !(*end > *start)) return std::nullopt;

    std::string text;
    for (auto line = timing + 1; line != lines.end(); ++line) {
        if (line != timing + 1) text += '\n';
        text.append(*line);
    }
    const std::string trimmed = trimmedWhitespaceAndNewlines(text);
    if (trimmed.empty()) return std::nullopt;
    return ParsedCue{*start, *end, std::string(trimmed)};
}

// Takes minutes and seconds with optional hours, and a comma or a point before the fraction:
// "01:02:03,500" gives 3600 + 120 + 3.5 = 3723.5. Minutes must stay below 60 even without hours,
// so "75:00" is refused.
std::optional<double> SubtitleTextFormat::parseTimestamp(std::string_view text) {
    std::string cleaned(trimmingWhitespace(text));
    std::replace(cleaned.begin(), cleaned.end(), ',', '.');
    const std::vector<std::string_view> parts = splitting(cleaned, ":");
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    std::vector<double> numbers;
    for (std::string_view part : parts) {
        const std::optional<double> number = decimalNumber(part);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
    }
    const double hours = parts.size() == 3 ? numbers[0] : 0;
    const double minutes = numbers[numbers.size() - 2];
    const double seconds = numbers.back();
    if (!(hours >= 0) || !(minutes >= 0 && minutes < 60) || !(seconds >= 0 && seconds < 60))
        return std::nullopt;
    const double value = hours * 3600 + minutes * 60 + seconds;
    // Hours have no upper limit, so a huge value can overflow to infinity in the multiplication.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::string SubtitleTextFormat::makeSRT(const std::vector<TimelineSubtitleSegment>& segments) {
    struct Kept {
        double start, end;
        std::string text;
    };
    std::vector<Kept> kept;
    for (const TimelineSubtitleSegment& segment : segments) {
        std::string text = cueTextWithoutEmptyLines(segment.text);
        // Also drops segments with a NaN time, since the comparison is then false; the sort below
        // relies on comparable numbers.
        if (segment.end > segment.start && !text.empty())
            kept.push_back({segment.start, segment.end, std::move(text)});
    }
    // Segments with equal start and end keep the order they were given in.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.end < b.end;
    });
    std::string srt;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) srt += "\n\n";
        // Numbers are given after filtering and sorting, so they run from 1 without gaps.
        srt += fmt::format("{}\n{} --> {}\n{}", i + 1, srtTimestamp(kept[i].start),
                           srtTimestamp(kept[i].end), kept[i].text);
    }
    // With no cue left the result is a single newline, not an empty string.
    srt += '\n';
    return srt;
}

std::string SubtitleTextFormat::srtTimestamp(double seconds) {
    const double rounded = std::round(seconds * 1000);
    std::int64_t ms = 0;
    // As a double this constant is 2^63, the first value that no longer fits; casting it would be
    // undefined.
    if (rounded >= 9223372036854775807.0)
        ms = INT64_MAX;
    else if (rounded > 0)
        ms = static_cast<std::int64_t>(rounded);
    return fmt::format("{:02}:{:02}:{:02},{:03}", ms / 3600000, (ms % 3600000) / 60000,
                       (ms % 60000) / 1000, ms % 1000);
}

}  // namespace vexelo
