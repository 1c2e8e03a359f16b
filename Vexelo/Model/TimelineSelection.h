#pragma once

// What the timeline's selection names, and the small mode arguments of range, delete and split
// edits.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/TimelineTrackClip.h"

namespace vexelo {

// Lanes on which an empty span can be selected.
enum class TimelineGapLane {
    clip,
    zoomSegment,
    punch3DSegment,
    subtitleSegment,
    webcamLayoutSegment,
    cursorVisibilitySegment,
};

template <>
struct EnumTraits<TimelineGapLane> {
    static constexpr std::string_view name = "TimelineGapLane";
    static constexpr EnumCase<TimelineGapLane> cases[] = {
        {TimelineGapLane::clip, "clip"},
        {TimelineGapLane::zoomSegment, "zoomSegment"},
        {TimelineGapLane::punch3DSegment, "punch3DSegment"},
        {TimelineGapLane::subtitleSegment, "subtitleSegment"},
        {TimelineGapLane::webcamLayoutSegment, "webcamLayoutSegment"},
        {TimelineGapLane::cursorVisibilitySegment, "cursorVisibilitySegment"},
    };
};

// An empty span of one lane; start <= end is not enforced.
struct TimelineGapSelection {
    TimelineGapLane lane = TimelineGapLane::clip;
    // The track whose clip lane holds the gap; absent on the project-wide lanes.
    std::optional<std::string> trackID;
    double start = 0;
    double end = 0;

    // "zoomSegment-global-2.0-3.5"
    std::string id() const;

    bool operator==(const TimelineGapSelection&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineGapSelection fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// Names one selectable thing by reference; an item whose thing no longer exists is still a
// valid value. The variant's index is the case position, which hashing feeds.
struct TimelineSelectionItem {
    // One case of the union, carrying one value.
    template <std::size_t Position, class Carried>
    struct Case {
        Carried value;
        bool operator==(const Case&) const = default;
    };

    using Clip = Case<0, Uuid>;
    using ClipTransition = Case<1, Uuid>;
    using BoundaryTransition = Case<2, TimelineBoundaryTransitionEdge>;
    using ZoomSegment = Case<3, Uuid>;
    using Punch3DSegment = Case<4, Uuid>;
    using Annotation = Case<5, Uuid>;
    using VisualAsset = Case<6, Uuid>;
    using SubtitleSegment = Case<7, Uuid>;
    using RedactionDetection = Case<8, Uuid>;
    using TextReplacementOverlay = Case<9, Uuid>;
    using WebcamLayoutSegment = Case<10, Uuid>;
    using CursorVisibilitySegment = Case<11, Uuid>;
    using Gap = Case<12, TimelineGapSelection>;

    using Value =
        std::variant<Clip, ClipTransition, BoundaryTransition, ZoomSegment, Punch3DSegment,
                     Annotation, VisualAsset, SubtitleSegment, RedactionDetection,
                     TextReplacementOverlay, WebcamLayoutSegment, CursorVisibilitySegment, Gap>;

    Value value;

    // Defined in the .cpp: each builds the variant from another alternative, which every
    // file that loads this header would otherwise instantiate again.
    static TimelineSelectionItem clip(Uuid id);
    static TimelineSelectionItem clipTransition(Uuid id);
    static TimelineSelectionItem boundaryTransition(TimelineBoundaryTransitionEdge edge);
    static TimelineSelectionItem zoomSegment(Uuid id);
    static TimelineSelectionItem punch3DSegment(Uuid id);
    static TimelineSelectionItem annotation(Uuid id);
    static TimelineSelectionItem visualAsset(Uuid id);
    static TimelineSelectionItem subtitleSegment(Uuid id);
    static TimelineSelectionItem redactionDetection(Uuid id);
    static TimelineSelectionItem textReplacementOverlay(Uuid id);
    static TimelineSelectionItem webcamLayoutSegment(Uuid id);
    static TimelineSelectionItem cursorVisibilitySegment(Uuid id);
    static TimelineSelectionItem gap(TimelineGapSelection gap);

    // 0 (clip) to 12 (gap).
    std::size_t casePosition() const { return value.index(); }
    // The JSON member name of the case: "clip", "clipTransition", ...
    std::string_view caseName() const;

    bool operator==(const TimelineSelectionItem&) const;

    void hashInto(Hasher& h) const;

    // {"clip": {"_0": "E621E1F8-..."}}
    static TimelineSelectionItem fromJSON(const JSONReader& r);
    JSON toJSON() const;
};

// The multi-selection: no order, no duplicates.
using TimelineSelectionSet = std::unordered_set<TimelineSelectionItem, ValueHash>;

// A selection set is a JSON array; written in a fixed order (by case, then by the carried
// value) so saving the same selection twice gives the same file.
template <>
struct JSONCoder<TimelineSelectionSet> {
    static TimelineSelectionSet decode(const JSONReader& r);
    static JSON encode(const TimelineSelectionSet& set);
};

template <>
struct CodingTypeName<TimelineSelectionSet> {
    static constexpr std::string_view value = "Array<Any>";
};

// What a range change of an item is.
enum class TimelineClipEditMode { move, trimStart, trimEnd };

// lift leaves the removed spans empty; ripple closes them so later items move earlier.
enum class TimelineDeleteMode { lift, ripple };

// How a split was asked for.
enum class TimelineSplitMode { selectedAtPlayhead, allAtPlayhead, blade };

}  // namespace vexelo
