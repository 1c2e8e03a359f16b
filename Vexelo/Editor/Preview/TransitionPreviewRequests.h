#pragma once

// What the preview asks for during a transition, and the keys that decide when it is made
// again: the still of the other clip of a dissolve, slide or wipe between two clips, and the
// whole composed frame of any transition (intro and outro included). Pure functions of a project
// copy and the transition at the preview time.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineTrackClip.h"
#include "Vexelo/Rendering/States/BackgroundCompositeState.h"

namespace vexelo {

struct ClipTransitionState;
struct TimelineProject;

struct ClipTransitionPreviewRequest {
    std::string key;
    std::filesystem::path sourceURL;
    // Seconds in the source file.
    double sourceTime = 0;
    // Whole pixels, each side at least 2.
    CanvasSize renderSize;
    TimelineClipTransitionKind kind = TimelineClipTransitionKind::dissolve;
    double intensity = 0;
    double dip = 0;
    // The timeline time whose frame the still stands in for (the seam): what that frame hides,
    // the still hides too.
    double timelineTime = 0;
    bool operator==(const ClipTransitionPreviewRequest&) const = default;
};

struct ClipTransitionCompositePreviewRequest {
    std::string key;
    // Which transition, kind, size and edge: equal while the time moves inside one transition.
    std::string signature;
    double timelineTime = 0;
    std::filesystem::path sourceURL;
    double sourceTime = 0;
    std::optional<std::filesystem::path> sourceBURL;
    std::optional<double> sourceBTime;
    std::optional<std::filesystem::path> leadingSourceURL;
    std::optional<double> leadingSourceTime;
    std::optional<std::filesystem::path> trailingSourceURL;
    std::optional<double> trailingSourceTime;
    CanvasSize renderSize;
    // Fractions of the canvas.
    CanvasRect sourceContentRect;
    double sourceCornerRadius = 0;
    TimelineClipTransitionKind transitionKind = TimelineClipTransitionKind::dissolve;
    double transitionProgress = 0;
    double transitionEasedProgress = 0;
    double transitionDip = 0;
    TimelineClipTransitionDirection transitionDirection = TimelineClipTransitionDirection::left;
    double transitionIntensity = 0;
    TimelineRGBAColor transitionColor;
    double transitionSeed = 0;
    std::optional<TimelineBoundaryTransitionEdge> transitionBoundaryEdge;
    BackgroundCompositeState backgroundState;
    bool operator==(const ClipTransitionCompositePreviewRequest&) const;
};

// A size side made whole: max(2, ceiling); none when it is not finite or too large to be one.
std::optional<int> previewStillSide(double value);

// The frame rate still readers open at: the measured one, or 30 while it is unknown (or not
// finite), rounded half away from zero, at least 1.
std::int32_t previewStillFrameRate(const std::optional<double>& measuredFrameRate);

// The file and source time of the other clip of a two-picture seam transition at `time`: the
// trailing clip before the seam, the leading one from it on, at the seam itself.
std::optional<std::pair<std::filesystem::path, double>> transitionSourceB(
    const TimelineProject& project, const ClipTransitionState& state, double time);

// The still of a dissolve, slide or wipe between two clips at preview time t, at the size of the
// content rectangle (points or pixels, as given).
std::optional<ClipTransitionPreviewRequest> clipTransitionPreviewRequest(
    const TimelineProject& project, const std::optional<ClipTransitionState>& state, double t,
    double contentWidth, double contentHeight);

// The whole frame of the transition at t, W × H, with the zoomed screen frame in fractions of the
// canvas and its corner radius.
std::optional<ClipTransitionCompositePreviewRequest> clipTransitionCompositePreviewRequest(
    const TimelineProject& project, const std::optional<ClipTransitionState>& state,
    const BackgroundCompositeState& background, double t, double W, double H,
    const CanvasRect& sourceContentRect, double sourceCornerRadius);

}  // namespace vexelo
