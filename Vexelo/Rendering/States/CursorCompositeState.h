#pragma once

// The synthetic pointer at one output time: where it is, which image it shows, whether it is
// drawn, its size and how far the click animation has run. Pure functions of a project copy.

#include <cstddef>
#include <optional>

#include "Vexelo/Foundation/RecordedLane.h"
#include "Vexelo/Model/RecordingVocabulary.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineRecordedEvents.h"

namespace vexelo {

struct TimelineProject;

using TimelineCursorSampleLane = RecordedLane<TimelineCursorSample>;

struct CursorCompositeState {
    bool isVisible = false;
    // Normalised source coordinates, 0…1.
    double x = 0;
    double y = 0;
    SyntheticCursorKind kind = SyntheticCursorKind::arrow;
    // Size factor of the pointer image, the click press included.
    double cursorScale = 1;
    bool ringEnabled = false;
    double ringRadius = 0;
    double ringWidth = 0;
    TimelineRGBAColor ringColor;
    // 1 at a click, falling linearly to 0 after 0.55 s; 0 with the pulse off.
    double clickProgress = 0;
    // 1 at a click, falling linearly to 0 after 0.16 s; 0 with the press off.
    double clickPressProgress = 0;
    bool clickPulseEnabled = false;
    double clickPulseMaxRadius = 0;
    TimelineRGBAColor clickPulseColor;

    bool operator==(const CursorCompositeState&) const = default;

    static CursorCompositeState evaluate(const TimelineProject& project, double t);
};

// The pointer position at t, (0.5, 0.5) without samples: Catmull-Rom between close samples,
// straight lines across gaps, or a Gaussian mean of the samples around t with smoothing.
CanvasPoint interpolatedCursorPosition(const TimelineCursorSampleLane& samples, bool smoothing,
                                       double t, double smoothingAmount);

// The Gaussian-weighted mean position of the samples within the smoothing window around t;
// `index` is the last sample at or before t. None when the window holds no weight.
std::optional<CanvasPoint> smoothedCursorPosition(const TimelineCursorSampleLane& samples,
                                                  std::size_t index, double t,
                                                  double smoothingAmount);

// The pointer image kind at t; with smoothing, kinds shown for less than 0.12 s are ignored.
SyntheticCursorKind debouncedCursorKind(const TimelineCursorSampleLane& samples, bool smoothing,
                                        double t);

// Whether the sample in force at t (as the position takes it) lay outside the recorded source.
bool cursorOutsideCaptureAt(const TimelineCursorSampleLane& samples, bool smoothing, double t);

// Whether the project's visibility lane hides the pointer at t.
bool cursorHiddenBySegment(const TimelineProject& project, double t);

}  // namespace vexelo
