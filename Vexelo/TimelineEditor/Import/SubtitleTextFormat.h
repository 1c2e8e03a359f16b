#pragma once

// Reading SRT and WebVTT subtitle text into timed cues, and writing subtitle segments as SRT.
// One reader serves both formats and mixtures of them; invalid blocks are skipped, nothing
// throws, and the reader neither sorts, merges nor clips what it finds.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Model/TimelineSubtitleSettings.h"

namespace vexelo {

struct SubtitleTextFormat {
    // Every parsed cue has end > start >= 0 and a text without blank space or line breaks at
    // either end; its lines are joined by line feeds.
    struct ParsedCue {
        double start = 0;
        double end = 0;
        std::string text;

        bool operator==(const ParsedCue&) const = default;
    };

    // The cues of a whole file, in file order. Blocks are separated by an empty line; byte-order
    // marks are ignored and CR LF, LF and CR line ends read alike.
    static std::vector<ParsedCue> parse(std::string_view text);
    // One block: optional identifier lines, a timing line "start --> end [settings]", the text.
    // None for a WEBVTT header, a NOTE, a block without or with a broken timing line, a span
    // that is not positive, or no text.
    static std::optional<ParsedCue> parseBlock(std::string_view block);
    // "hh:mm:ss.fff" or "mm:ss.fff", with a decimal comma or point; minutes and seconds below
    // 60, hours without bound. None for anything else.
    static std::optional<double> parseTimestamp(std::string_view text);

    // The segments with a positive span and a non-blank text, ordered by start then end, as
    // numbered SRT blocks; a single line feed when none is kept.
    static std::string makeSRT(const std::vector<TimelineSubtitleSegment>& segments);
    // "hh:mm:ss,mmm", milliseconds rounded half away from zero; negative and undefined times
    // give 0.
    static std::string srtTimestamp(double seconds);
};

}  // namespace vexelo
