#pragma once

// Timed subtitle cues from a pasted script: one cue per non-empty line, each as long as it takes
// to read, one after the other from a start time, optionally moved onto the project's beats
// (agent beats and prompts, chapters, zooms, front-window changes and clicks).

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

struct SubtitleCuePlanner {
    struct BeatBoundary {
        double time = 0;
        // 1, 2 or 3; the smaller the stronger.
        int tier = 3;
        // Agent beats only.
        std::optional<double> targetDuration;

        bool operator==(const BeatBoundary&) const = default;
    };

    static constexpr double readingCharactersPerSecond = 15;
    static constexpr double minimumCueDuration = 1.2;
    static constexpr double maximumCueDuration = 6;
    static constexpr double gapBetweenCues = 0.08;
    static constexpr double mergeDistance = 0.03;

    // Inside 0…duration, sorted by time then tier, near duplicates merged into the stronger.
    static std::vector<BeatBoundary> beatBoundaries(const TimelineProject& project);
    // Non-space characters at 15 a second, within 1.2…6 s.
    static double readingDuration(std::string_view text);
    // The earliest of the nearest; none for an empty list.
    static std::optional<std::size_t> nearestBoundaryIndex(const std::vector<BeatBoundary>& beats,
                                                           double time);
    // Cues in time order with new ids; they never overlap and end by the project's out point.
    static std::vector<TimelineSubtitleSegment> cuesFromScript(std::string_view script,
                                                               const TimelineProject& project,
                                                               bool alignToBeats, double startTime);

    static double snapTolerance(int tier);
};

}  // namespace vexelo
