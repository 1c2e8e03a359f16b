#pragma once

// How far and where the camera zooms for a moment of a recording, from the activity around it:
// a zoom factor, a focus point and a region fitted to the project's output shape. Pure
// functions without state.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Model/IDERecordedEventPayload.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct TimelineProject;

struct TimelineSmartZoomHeuristics {
    struct ActivitySignal {
        double t = 0;
        // Normalised frame position.
        double x = 0;
        double y = 0;
        double weight = 0;
        // The activity-point source vocabulary ("ideSelection", "browserClick", "cursor" …).
        std::string source;

        bool operator==(const ActivitySignal&) const = default;
    };

    struct WeightedRegion {
        TimelineNormalizedRect region;
        double weight = 0;

        bool operator==(const WeightedRegion&) const = default;
    };

    struct Framing {
        // As computed, not limited to 1…4.
        double zoomFactor = 0;
        // The centre of `region`.
        CanvasPoint focus;
        TimelineNormalizedRect region;

        bool operator==(const Framing&) const = default;
    };

    // The framing for `time` from the project's activity points and editor events within a
    // window of `windowLength` seconds around it (0.35 s of slack on both sides).
    static Framing region(const TimelineProject& project, double time, double windowLength);

    // 1.25…3.0; 2.0 without signals and regions.
    static double zoomFactor(const std::vector<ActivitySignal>& signals,
                             const std::vector<WeightedRegion>& regions,
                             const std::vector<IDERecordedEventPayload>& editorEvents,
                             double windowDuration);
    static double signalWeight(std::string_view source);
    // The weighted mean position (weights floored at 0.001, positions clamped to 0…1), or the
    // clamped fallback without signals.
    static CanvasPoint focusPoint(const std::vector<ActivitySignal>& signals, double fallbackX,
                                  double fallbackY);
    static bool isCodeContext(const std::vector<ActivitySignal>& signals,
                              const std::vector<IDERecordedEventPayload>& editorEvents);
    // The signal nearest in time; the earliest on ties.
    static std::optional<ActivitySignal> nearestSignal(const std::vector<ActivitySignal>& signals,
                                                       double t);
    static double spread(const std::vector<ActivitySignal>& signals);
    static std::optional<double> regionZoom(const std::vector<WeightedRegion>& regions);
    static bool hasFocusedSelection(const std::vector<IDERecordedEventPayload>& editorEvents);
    static double selectionZoom(const std::vector<IDERecordedEventPayload>& editorEvents);
    // Only when every signal comes from the browser: the largest cap of their sources.
    static std::optional<double> browserZoomCap(const std::vector<ActivitySignal>& signals);
    static double browserSourceZoomCap(std::string_view source);
};

}  // namespace vexelo
