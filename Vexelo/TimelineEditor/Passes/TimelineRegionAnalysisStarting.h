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
