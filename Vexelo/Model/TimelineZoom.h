#pragma once

// The zoom lane: zoom segments with their camera keyframes, the keyframe-based zoom track and
// the project-wide zoom timing.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

// How one state changes into the next; shared by zoom keyframes, zoom segments and 3D punches.
enum class TimelineInterpolation { hold, linear, easeInOut };

template <>
struct EnumTraits<TimelineInterpolation> {
    static constexpr std::string_view name = "TimelineInterpolation";
    static constexpr EnumCase<TimelineInterpolation> cases[] = {
        {TimelineInterpolation::hold, "hold"},
        {TimelineInterpolation::linear, "linear"},
        {TimelineInterpolation::easeInOut, "easeInOut"},
    };
};

enum class TimelineZoomRampStyle { holdInOut, pushIn };

template <>
struct EnumTraits<TimelineZoomRampStyle> {
    static constexpr std::string_view name = "TimelineZoomRampStyle";
    static constexpr EnumCase<TimelineZoomRampStyle> cases[] = {
        {TimelineZoomRampStyle::holdInOut, "holdInOut"},
        {TimelineZoomRampStyle::pushIn, "pushIn"},
    };
};

enum class TimelineZoomCurve { smooth, snappy, gentle, linear, spring };

template <>
struct EnumTraits<TimelineZoomCurve> {
    static constexpr std::string_view name = "TimelineZoomCurve";
    static constexpr EnumCase<TimelineZoomCurve> cases[] = {
        {TimelineZoomCurve::smooth, "smooth"}, {TimelineZoomCurve::snappy, "snappy"},
        {TimelineZoomCurve::gentle, "gentle"}, {TimelineZoomCurve::linear, "linear"},
        {TimelineZoomCurve::spring, "spring"},
    };
};

// `automatic` is the case raw-valued "auto", which C++ reserves as a keyword.
enum class TimelineZoomGenerationKind { manual, automatic };

template <>
struct EnumTraits<TimelineZoomGenerationKind> {
    static constexpr std::string_view name = "TimelineZoomGenerationKind";
    static constexpr EnumCase<TimelineZoomGenerationKind> cases[] = {
        {TimelineZoomGenerationKind::manual, "manual"},
        {TimelineZoomGenerationKind::automatic, "auto"},
    };
};

struct TimelineZoomSettings {
    static constexpr double defaultTransitionDuration = 0.45;
    static constexpr double minimumTransitionDuration = 0.05;
    static constexpr double maximumTransitionDuration = 1.5;

    // Seconds at a 2x zoom; the camera scales it with each segment's zoom level.
    double transitionDuration = defaultTransitionDuration;

    bool operator==(const TimelineZoomSettings&) const = default;

    static auto codingFields() {
        return std::tuple{defaulted("transitionDuration", &TimelineZoomSettings::transitionDuration,
                                    defaultTransitionDuration)};
    }
    static void didDecode(TimelineZoomSettings& settings);
};

// TimelineZoomGenerationProvenance: how a zoom segment was generated.
struct TimelineZoomGenerationProvenance {
    TimelineZoomGenerationKind kind = TimelineZoomGenerationKind::manual;
    std::optional<int> version;
    std::optional<std::string> intent;
    std::optional<std::string> targetKey;
    bool isUserEdited = false;

    bool operator==(const TimelineZoomGenerationProvenance&) const = default;

    static auto codingFields() {
        using P = TimelineZoomGenerationProvenance;
        return std::tuple{required("kind", &P::kind), optional("version", &P::version),
                          optional("intent", &P::intent), optional("targetKey", &P::targetKey),
                          required("isUserEdited", &P::isUserEdited)};
    }
};

// A camera keyframe inside a zoom segment; `t` is project time, not relative to the segment.
struct TimelineZoomCameraPathTarget {
    Uuid id;
    double t = 0;
    TimelineNormalizedRect region;
    std::optional<double> easeDuration;
    std::optional<TimelineZoomCurve> curve;

    bool operator==(const TimelineZoomCameraPathTarget&) const = default;

    static auto codingFields() {
        using P = TimelineZoomCameraPathTarget;
        return std::tuple{required("id", &P::id), required("t", &P::t),
                          required("region", &P::region),
                          optional("easeDuration", &P::easeDuration), optional("curve", &P::curve)};
    }
};

struct TimelineZoomSegment {
    Uuid id;
    double start = 0;
    double end = 0;
    std::string source;
    float confidence = 1;
    // Its width is the reciprocal of the zoom level.
    TimelineNormalizedRect region{0, 0, 1, 1};
    TimelineInterpolation interpolation = TimelineInterpolation::easeInOut;
    // Both present: manual framing; both absent: the segment follows recorded activity.
    std::optional<double> manualCenterX;
    std::optional<double> manualCenterY;
    TimelineZoomRampStyle rampStyle = TimelineZoomRampStyle::holdInOut;
    TimelineZoomCurve curve = TimelineZoomCurve::smooth;
    std::optional<double> transitionDurationOverride;
    bool textClarityEnabled = false;
    std::optional<TimelineZoomGenerationProvenance> generationProvenance;
    std::vector<TimelineZoomCameraPathTarget> cameraPath;

    bool operator==(const TimelineZoomSegment&) const = default;

    static auto codingFields() {
        using S = TimelineZoomSegment;
        return std::tuple{
            required("id", &S::id),
            required("start", &S::start),
            required("end", &S::end),
            required("source", &S::source),
            required("confidence", &S::confidence),
            required("region", &S::region),
            required("interpolation", &S::interpolation),
            optional("manualCenterX", &S::manualCenterX),
            optional("manualCenterY", &S::manualCenterY),
            defaulted("rampStyle", &S::rampStyle, TimelineZoomRampStyle::holdInOut),
            defaulted("curve", &S::curve, TimelineZoomCurve::smooth),
            optional("transitionDurationOverride", &S::transitionDurationOverride),
            defaulted("textClarityEnabled", &S::textClarityEnabled, false),
            optional("generationProvenance", &S::generationProvenance),
            defaulted("cameraPath", &S::cameraPath, std::vector<TimelineZoomCameraPathTarget>{})};
    }
    static void didDecode(TimelineZoomSegment& segment);
};

// A point of the keyframe-based zoom track.
struct TimelineZoomKeyframe {
    Uuid id;
    double t = 0;
    std::string source;
    float confidence = 1;
    TimelineNormalizedRect region{0, 0, 1, 1};
    TimelineInterpolation interpolation = TimelineInterpolation::easeInOut;

    bool operator==(const TimelineZoomKeyframe&) const = default;

    static auto codingFields() {
        using K = TimelineZoomKeyframe;
        return std::tuple{
            required("id", &K::id),         required("t", &K::t),
            required("source", &K::source), required("confidence", &K::confidence),
            required("region", &K::region), required("interpolation", &K::interpolation)};
    }
};

}  // namespace vexelo
