#pragma once

// What the speech-to-text engine hands back for one audio file, reduced to the fields the cue
// and word builders read. Times are seconds from the start of that file, in single precision
// as the engine reports them.

#include <optional>
#include <string>
#include <vector>

namespace vexelo {

struct SubtitleWordTiming {
    // Raw, as a rule with a leading space and possibly punctuation attached.
    std::string word;
    float start = 0;
    float end = 0;

    bool operator==(const SubtitleWordTiming&) const = default;
};

struct SubtitleRecognizedSegment {
    float start = 0;
    float end = 0;
    // May hold engine control markers, bracketed notes and irregular spacing.
    std::string text;
    // Absent when the engine timed no words for this segment.
    std::optional<std::vector<SubtitleWordTiming>> words;

    bool operator==(const SubtitleRecognizedSegment&) const = default;
};

struct SubtitleRecognitionResult {
    std::vector<SubtitleRecognizedSegment> segments;

    bool operator==(const SubtitleRecognitionResult&) const = default;
};

}  // namespace vexelo
