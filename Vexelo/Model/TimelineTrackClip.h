#pragma once

// Clips on the timeline's tracks, the transitions at the seams between them and the intro and
// outro transitions of the whole project.

#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/CowPacking.h"
#include "Vexelo/Model/TimelineAnnotationEasing.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

enum class TimelineClipTransitionKind {
    dissolve,
    dipColor,
    slide,
    zoom,
    blur,
    flip,
    pixelate,
    wipe,
    whipPan,
    filmBurn,
    zoomWhoosh,
    warp,
};

template <>
struct EnumTraits<TimelineClipTransitionKind> {
    static constexpr std::string_view name = "TimelineClipTransitionKind";
    static constexpr EnumCase<TimelineClipTransitionKind> cases[] = {
        {TimelineClipTransitionKind::dissolve, "dissolve"},
        {TimelineClipTransitionKind::dipColor, "dipColor"},
        {TimelineClipTransitionKind::slide, "slide"},
        {TimelineClipTransitionKind::zoom, "zoom"},
        {TimelineClipTransitionKind::blur, "blur"},
        {TimelineClipTransitionKind::flip, "flip"},
        {TimelineClipTransitionKind::pixelate, "pixelate"},
        {TimelineClipTransitionKind::wipe, "wipe"},
        {TimelineClipTransitionKind::whipPan, "whipPan"},
        {TimelineClipTransitionKind::filmBurn, "filmBurn"},
        {TimelineClipTransitionKind::zoomWhoosh, "zoomWhoosh"},
        {TimelineClipTransitionKind::warp, "warp"},
    };
};

// The title of a kind in the effects inspector and on the clip lanes.
std::string_view displayName(TimelineClipTransitionKind kind);
// The one- or two-letter mark drawn on a transition in its lane.
std::string_view shortLabel(TimelineClipTransitionKind kind);

// Reading maps the retired "glitch" effect to a dissolve, so older projects still open; the
// mapping belongs to JSON alone, enumFromRawValue knows only the twelve raw values.
template <>
struct JSONCoder<TimelineClipTransitionKind> {
    static TimelineClipTransitionKind decode(const JSONReader& r);
    static JSON encode(TimelineClipTransitionKind v);
};

enum class TimelineClipTransitionDirection { left, right, up, down };

template <>
struct EnumTraits<TimelineClipTransitionDirection> {
    static constexpr std::string_view name = "TimelineClipTransitionDirection";
    static constexpr EnumCase<TimelineClipTransitionDirection> cases[] = {
        {TimelineClipTransitionDirection::left, "left"},
        {TimelineClipTransitionDirection::right, "right"},
        {TimelineClipTransitionDirection::up, "up"},
        {TimelineClipTransitionDirection::down, "down"},
    };
};

enum class TimelineBoundaryTransitionEdge { intro, outro };

template <>
struct EnumTraits<TimelineBoundaryTransitionEdge> {
    static constexpr std::string_view name = "TimelineBoundaryTransitionEdge";
    static constexpr EnumCase<TimelineBoundaryTransitionEdge> cases[] = {
        {TimelineBoundaryTransitionEdge::intro, "intro"},
        {TimelineBoundaryTransitionEdge::outro, "outro"},
    };
};

// Places [sourceStart, sourceEnd] of a media file on [start, end] of one track.
struct TimelineTrackClip {
    Uuid id;
    std::string trackID;
    double start = 0;
    double end = 0;
    double sourceStart = 0;
    double sourceEnd = 0;
    double speed = 1;
    // A freeze frame: sourceStart == sourceEnd, speed 1.
    bool isHold = false;
    std::optional<std::string> mediaRelativePath;
    std::optional<std::string> sourceIdentifier;
    std::optional<std::string> sourceLabel;
    // The whole length of the clip's media file, where the clip was made knowing it: how far a
    // trim may lengthen the clip at its speed.
    std::optional<double> mediaDuration;

    bool operator==(const TimelineTrackClip&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineTrackClip fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// Undo snapshots share every clip that a ripple cut only moved (see CowPacking.h).
template <>
struct CowPacking<TimelineTrackClip>
    : CowFieldPacking<&TimelineTrackClip::start, &TimelineTrackClip::end> {};

// Blends two touching clips of one track; `duration` is centred on the seam.
struct TimelineClipTransition {
    Uuid id;
    std::string trackID;
    Uuid leadingClipID;
    Uuid trailingClipID;
    TimelineClipTransitionKind kind = TimelineClipTransitionKind::dissolve;
    double duration = 0;
    TimelineAnnotationEasing easing = TimelineAnnotationEasing::linear;
    TimelineClipTransitionDirection direction = TimelineClipTransitionDirection::left;
    TimelineRGBAColor color;
    double intensity = 0;
    bool soundEnabled = true;
    // Absent, or naming no transition sound, selects the kind's default sound.
    std::optional<std::string> soundID;
    double soundVolume = 1;

    bool operator==(const TimelineClipTransition&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineClipTransition fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The intro or outro transition; a project has at most one per edge, so the edge is its id.
struct TimelineBoundaryTransition {
    TimelineBoundaryTransitionEdge edge = TimelineBoundaryTransitionEdge::intro;
    TimelineClipTransitionKind kind = TimelineClipTransitionKind::dissolve;
    double duration = 0;
    TimelineAnnotationEasing easing = TimelineAnnotationEasing::linear;
    TimelineClipTransitionDirection direction = TimelineClipTransitionDirection::left;
    TimelineRGBAColor color;
    double intensity = 0;

    TimelineBoundaryTransitionEdge id() const { return edge; }

    bool operator==(const TimelineBoundaryTransition&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineBoundaryTransition fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
