#pragma once

// The zoom lane: zoom segments with their camera keyframes, the keyframe-based zoom track and
// the project-wide zoom timing.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/CowPacking.h"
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

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineZoomSettings fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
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

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineZoomGenerationProvenance fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// A camera keyframe inside a zoom segment; `t` is project time, not relative to the segment.
struct TimelineZoomCameraPathTarget {
    Uuid id;
    double t = 0;
    TimelineNormalizedRect region;
    std::optional<double> easeDuration;
    std::optional<TimelineZoomCurve> curve;

    bool operator==(const TimelineZoomCameraPathTarget&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineZoomCameraPathTarget fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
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

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineZoomSegment fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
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

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineZoomKeyframe fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// Undo snapshots share every item that a ripple cut only moved (see CowPacking.h).
template <>
struct CowPacking<TimelineZoomKeyframe> : CowFieldPacking<&TimelineZoomKeyframe::t> {};

}  // namespace vexelo
