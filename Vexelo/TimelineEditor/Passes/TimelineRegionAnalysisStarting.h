#pragma once

// The port through which the privacy inspector and lane start re-tracking a drawn redaction or
// replacement; the privacy area implements it over its text tracking.

#include <functional>

#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineTextReplacement.h"

namespace vexelo {

// A running region analysis of one drawn redaction or replacement, as far as the tab needs it.
struct TimelinePrivacyAnalysisTask {
    std::function<void()> cancel;
};

// What a finished tracking did to an item: the span it had, the span it set, and whether the
// region now moves with tracked samples. Shown on the item's row until the next tracking starts.
struct TimelineRegionTrackingChange {
    double startBefore = 0;
    double endBefore = 0;
    double start = 0;
    double end = 0;
    bool followsText = false;
    bool operator==(const TimelineRegionTrackingChange&) const = default;
};

// The region analysis that follows a drawn redaction or replacement through the recording: it
// starts the work and calls `finished` on the store's thread when it ends, cancelled or not.
class TimelineRegionAnalysisStarting {
public:
    virtual ~TimelineRegionAnalysisStarting() = default;
    virtual TimelinePrivacyAnalysisTask retrackRedaction(
        const TimelineRedactionDetection& detection, std::function<void()> finished) = 0;
    virtual TimelinePrivacyAnalysisTask retrackTextReplacement(
        const TimelineTextReplacementOverlay& overlay, std::function<void()> finished) = 0;
};

}  // namespace vexelo
