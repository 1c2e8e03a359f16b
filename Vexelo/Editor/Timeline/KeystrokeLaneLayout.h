#pragma once

// The keystroke lane without Qt: recorded key presses grouped into runs of typing, and how each
// run is drawn at the lane's scale (a capsule across its span, with the count when wide enough,
// or one symbol at its start). The lane only displays; clicks on it belong to its row.

#include <cstddef>
#include <span>
#include <vector>

#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Foundation/RecordedLane.h"
#include "Vexelo/Model/TimelineRecordedEvents.h"

namespace vexelo {

// A pause up to this long (seconds) keeps key presses in one run.
inline constexpr double keystrokeRunGap = 0.7;

struct KeystrokeRun {
    double start = 0;
    // The time of the run's last key press; equal to `start` for a run of one.
    double end = 0;
    int count = 1;
    // At least one press of the run had modifiers.
    bool containsShortcut = false;

    bool operator==(const KeystrokeRun&) const = default;
};

// The runs in time order, from the presses sorted by time.
std::vector<KeystrokeRun> keystrokeRuns(std::vector<TimelineKeystrokeEvent> events,
                                        double largestGap = keystrokeRunGap);
std::vector<KeystrokeRun> keystrokeRuns(const RecordedLane<TimelineKeystrokeEvent>& events,
                                        double largestGap = keystrokeRunGap);

enum class KeystrokeRunColor { controlActive, frozenWater };

struct KeystrokeRunMark {
    static constexpr double capsuleHeight = 12;
    static constexpr double capsuleMinimumWidth = 14;
    static constexpr double countMinimumWidth = 42;
    static constexpr double symbolWidth = 16;

    // The drawn frame in lane coordinates.
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool isCapsule = false;
    bool showsCount = false;
    // A lone press with modifiers: the command symbol in the accent colour.
    bool isSingleShortcut = false;
    KeystrokeRunColor color = KeystrokeRunColor::frozenWater;
    // "keyboard" or "command"; a capsule always shows "keyboard".
    const char* symbol = "keyboard";
};

KeystrokeRunMark keystrokeRunMark(const KeystrokeRun& run, const TimelineLaneScale& scale,
                                  double itemHeight);

struct KeystrokeRunRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The runs whose marks may meet lane x in [left, right], found by binary search.
KeystrokeRunRange visibleKeystrokeRuns(std::span<const KeystrokeRun> runs,
                                       const TimelineLaneScale& scale, double left, double right);

}  // namespace vexelo
