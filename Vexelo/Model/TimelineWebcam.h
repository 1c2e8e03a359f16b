#pragma once

// The camera picture of a project: what the recording captured about how it was shown, the
// layouts edited on the webcam layout lane, and the project-wide processing of the picture.

#include <optional>
#include <string>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/CowPacking.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

enum class TimelineWebcamLayoutTransition { cut, fade, slide, scale };

template <>
struct EnumTraits<TimelineWebcamLayoutTransition> {
    static constexpr std::string_view name = "TimelineWebcamLayoutTransition";
    static constexpr EnumCase<TimelineWebcamLayoutTransition> cases[] = {
        {TimelineWebcamLayoutTransition::cut, "cut"},
        {TimelineWebcamLayoutTransition::fade, "fade"},
        {TimelineWebcamLayoutTransition::slide, "slide"},
        {TimelineWebcamLayoutTransition::scale, "scale"},
    };
};

enum class TimelineWebcamLayoutSlideDirection { top, bottom, left, right };

template <>
struct EnumTraits<TimelineWebcamLayoutSlideDirection> {
    static constexpr std::string_view name = "TimelineWebcamLayoutSlideDirection";
    static constexpr EnumCase<TimelineWebcamLayoutSlideDirection> cases[] = {
        {TimelineWebcamLayoutSlideDirection::top, "top"},
        {TimelineWebcamLayoutSlideDirection::bottom, "bottom"},
        {TimelineWebcamLayoutSlideDirection::left, "left"},
        {TimelineWebcamLayoutSlideDirection::right, "right"},
    };
};

enum class TimelineWebcamBackgroundMode { normal, removed, blurred };

template <>
struct EnumTraits<TimelineWebcamBackgroundMode> {
    static constexpr std::string_view name = "TimelineWebcamBackgroundMode";
    static constexpr EnumCase<TimelineWebcamBackgroundMode> cases[] = {
        {TimelineWebcamBackgroundMode::normal, "normal"},
        {TimelineWebcamBackgroundMode::removed, "removed"},
        {TimelineWebcamBackgroundMode::blurred, "blurred"},
    };
};

// The background mode never fails on a string: older documents wrote "blendedHeadshot" for
// what is now `removed`, and anything unknown falls back to `normal`.
template <>
struct JSONCoder<TimelineWebcamBackgroundMode> {
    static TimelineWebcamBackgroundMode decode(const JSONReader& r);
    static JSON encode(TimelineWebcamBackgroundMode v);
};

enum class TimelineWebcamMatteMethod { personSegmentation, greenScreen };

template <>
struct EnumTraits<TimelineWebcamMatteMethod> {
    static constexpr std::string_view name = "TimelineWebcamMatteMethod";
    static constexpr EnumCase<TimelineWebcamMatteMethod> cases[] = {
        {TimelineWebcamMatteMethod::personSegmentation, "personSegmentation"},
        {TimelineWebcamMatteMethod::greenScreen, "greenScreen"},
    };
};

// A recorded change of how the camera picture is presented; holds until the next change.
struct TimelineWebcamPresentationSegment {
    Uuid id;
    double t = 0;
    bool isVisible = true;
    bool isFullFrame = false;

    bool operator==(const TimelineWebcamPresentationSegment&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineWebcamPresentationSegment fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// Undo snapshots share every item that a ripple cut only moved (see CowPacking.h).
template <>
struct CowPacking<TimelineWebcamPresentationSegment>
    : CowFieldPacking<&TimelineWebcamPresentationSegment::t> {};

// A recorded change of the picture-in-picture style from `t` on. `shape` and `position` hold the
// raw values of RecordingWebcamShape and RecordingWebcamPosition as plain strings.
struct TimelineWebcamStyleKeyframe {
    Uuid id;
    double t = 0;
    std::string shape;
    std::string position;
    std::optional<double> positionX;
    std::optional<double> positionY;
    double size = 0;
    float opacity = 1;  // 32-bit, as the recorder writes it
    double cornerRadius = 0;

    bool operator==(const TimelineWebcamStyleKeyframe&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineWebcamStyleKeyframe fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// Undo snapshots share every item that a ripple cut only moved (see CowPacking.h).
template <>
struct CowPacking<TimelineWebcamStyleKeyframe> : CowFieldPacking<&TimelineWebcamStyleKeyframe::t> {
};

// An edited layout of the camera picture over start…end of the webcam layout lane.
struct TimelineWebcamLayoutSegment {
    Uuid id;
    double start = 0;
    double end = 0;
    double positionX = 0;
    double positionY = 0;
    double size = 0;
    std::string shape;
    double opacity = 1;
    double cornerRadius = 0;
    bool isVisible = true;
    bool isFullFrame = false;
    TimelineWebcamLayoutTransition transitionIn = TimelineWebcamLayoutTransition::cut;
    TimelineWebcamLayoutSlideDirection transitionInDirection =
        TimelineWebcamLayoutSlideDirection::right;
    double transitionInDuration = 0;
    TimelineWebcamLayoutTransition transitionOut = TimelineWebcamLayoutTransition::cut;
    TimelineWebcamLayoutSlideDirection transitionOutDirection =
        TimelineWebcamLayoutSlideDirection::left;
    double transitionOutDuration = 0;

    bool operator==(const TimelineWebcamLayoutSegment&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineWebcamLayoutSegment fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The chroma key used when the matte method is `greenScreen`.
struct TimelineGreenScreenSettings {
    TimelineRGBAColor keyColor{0, 0.69, 0.25, 1};
    double strength = 0.45;
    double tolerance = 0.28;
    double edgeSoftness = 0.1;
    double spillReduction = 0.25;

    bool operator==(const TimelineGreenScreenSettings&) const = default;

    static const TimelineGreenScreenSettings& defaultValue();
    // Every value into its interval (defined with the project normalisation).
    TimelineGreenScreenSettings normalized() const;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineGreenScreenSettings fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// Colour correction of the camera picture; the defaults are the neutral values.
struct TimelineWebcamColorCorrectionSettings {
    double brightness = 0;
    double contrast = 1;
    double saturation = 1;
    double temperature = 0;

    bool operator==(const TimelineWebcamColorCorrectionSettings&) const = default;

    static const TimelineWebcamColorCorrectionSettings& defaultValue();
    // Every value into its interval (defined with the project normalisation).
    TimelineWebcamColorCorrectionSettings normalized() const;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineWebcamColorCorrectionSettings fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// Fractions of the camera picture cut away at each edge.
struct TimelineWebcamCropInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const TimelineWebcamCropInsets&) const = default;

    static const TimelineWebcamCropInsets& defaultValue();
    // Every value into its interval (defined with the project normalisation).
    TimelineWebcamCropInsets normalized() const;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineWebcamCropInsets fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
