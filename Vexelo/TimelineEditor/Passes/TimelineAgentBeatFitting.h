#pragma once

// Bringing the beats a performing agent declared to their target lengths: a beat that came out
// too short is lengthened by a frame hold at its end; one that is too long is only reported,
// because shortening it would discard recorded content.

#include <locale>
#include <string>
#include <vector>

#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

struct TimelineBeatFitResult {
    // Frame holds inserted.
    int holdsInserted = 0;
    // One per beat that could not be brought to its target, latest beat first.
    std::vector<std::string> warnings;

    bool operator==(const TimelineBeatFitResult&) const = default;
};

// Fits every main-agent beat with a positive finite target on the first screen track, latest
// beat first, so a hold only moves beats already handled. All holds of one run form one undo
// step; a run that inserts none leaves history and revision alone. Numbers in the warnings carry
// one decimal, with the decimal separator of `locale`.
TimelineBeatFitResult fitAgentBeatsToTargets(TimelineEditorStore& store,
                                             const std::locale& locale = std::locale());

// `value` with exactly one digit after the decimal separator of `locale`.
std::string formatOneDecimal(double value, const std::locale& locale);

}  // namespace vexelo
