#pragma once

// The recording window's two size classes: compact for onboarding and the start chooser, setup
// for the recording setup and whenever a recording runs.

#include "Vexelo/App/RecordingWindow/RecordingWindowSupportingTypes.h"

namespace vexelo {

struct RecordingWindowSize {
    double width = 0;
    double height = 0;

    bool operator==(const RecordingWindowSize&) const = default;
};

inline constexpr RecordingWindowSize chooserWindowMinSize{500, 620};
inline constexpr RecordingWindowSize chooserWindowSize{560, 700};
inline constexpr RecordingWindowSize setupWindowMinSize{1240, 780};
inline constexpr RecordingWindowSize setupWindowSize{1400, 860};

inline bool usesCompactWindow(ContentStartStep step, bool isRecording) {
    return (step == ContentStartStep::onboarding || step == ContentStartStep::chooser) &&
           !isRecording;
}

// The platform window's limits for a size class: compact is fixed at its ideal size, setup
// grows freely above its minimum.
struct RecordingWindowSizing {
    RecordingWindowSize minimum;
    // None: no maximum.
    std::optional<RecordingWindowSize> maximum;
    bool resizable = false;
    RecordingWindowSize ideal;

    bool operator==(const RecordingWindowSizing&) const = default;
};

inline RecordingWindowSizing recordingWindowSizing(bool compact) {
    if (compact) return {chooserWindowMinSize, chooserWindowSize, false, chooserWindowSize};
    return {setupWindowMinSize, std::nullopt, true, setupWindowSize};
}

// The sizing kept inside `room`, the content's share of the screen's available area (the frame
// and the bars above the content taken off); sizes that fit are kept as they are. A room of no
// size limits nothing.
inline RecordingWindowSizing fittedRecordingWindowSizing(RecordingWindowSizing sizing,
                                                         RecordingWindowSize room) {
    const auto fit = [](RecordingWindowSize size, RecordingWindowSize limit) {
        if (limit.width > 0 && size.width > limit.width) size.width = limit.width;
        if (limit.height > 0 && size.height > limit.height) size.height = limit.height;
        return size;
    };
    sizing.minimum = fit(sizing.minimum, room);
    sizing.ideal = fit(sizing.ideal, room);
    if (sizing.maximum) sizing.maximum = fit(*sizing.maximum, room);
    return sizing;
}

// Whether a content size fits its class as it is; one that does not is re-framed to the ideal
// size, keeping the top-left corner.
inline bool contentSizeFits(bool compact, RecordingWindowSize content,
                            const RecordingWindowSizing& sizing) {
    if (compact) {
        const auto difference = [](double a, double b) { return a > b ? a - b : b - a; };
        return difference(content.width, sizing.ideal.width) <= 1 &&
               difference(content.height, sizing.ideal.height) <= 1;
    }
    return content.width >= sizing.minimum.width && content.height >= sizing.minimum.height;
}

inline bool contentSizeFits(bool compact, RecordingWindowSize content) {
    return contentSizeFits(compact, content, recordingWindowSizing(compact));
}

}  // namespace vexelo
