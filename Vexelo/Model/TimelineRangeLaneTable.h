#pragma once

// The lanes of a project whose items span a time range, written once: which member holds them,
// which fields are their start and end, which id field selects one, and the shortest range the
// normalisation lets one keep. Operations that treat every ranged lane alike walk this table with
// forEachRangeLane instead of listing the lanes themselves.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// The per-kind selections of a project: one selected id each, and the selected editor event,
// which is named by its signature.
enum class TimelineSelectionKind {
    clip,
    clipTransition,
    zoomKeyframe,
    zoomSegment,
    punch3DSegment,
    annotation,
    visualAsset,
    subtitleSegment,
    autoEditSuggestion,
    redactionDetection,
    textReplacementOverlay,
    webcamLayoutSegment,
    cursorVisibilitySegment,
    ideEvent,
};

// The shortest clip, range and project most rules keep.
inline constexpr double timelineMinimumRangeLength = 0.08;

template <class Item, class List = CowVector<Item>>
struct TimelineRangeLane {
    using ItemType = Item;

    TimelineSelectionKind kind;
    List TimelineProject::*member;
    double Item::*start;
    double Item::*end;
    std::optional<Uuid> TimelineProject::*selectedID;
    double minimumLength;

    List& items(TimelineProject& project) const { return project.*member; }
    const List& items(const TimelineProject& project) const { return project.*member; }
};

template <class Item, class List>
TimelineRangeLane(TimelineSelectionKind, List TimelineProject::*, double Item::*, double Item::*,
                  std::optional<Uuid> TimelineProject::*, double) -> TimelineRangeLane<Item, List>;

inline constexpr std::tuple timelineRangeLanes{
    TimelineRangeLane{TimelineSelectionKind::clip, &TimelineProject::trackClips,
                      &TimelineTrackClip::start, &TimelineTrackClip::end,
                      &TimelineProject::selectedClipID, timelineMinimumRangeLength},
    TimelineRangeLane{TimelineSelectionKind::zoomSegment, &TimelineProject::zoomSegments,
                      &TimelineZoomSegment::start, &TimelineZoomSegment::end,
                      &TimelineProject::selectedZoomSegmentID, timelineMinimumRangeLength},
    TimelineRangeLane{TimelineSelectionKind::punch3DSegment, &TimelineProject::punch3DSegments,
                      &TimelinePunch3DSegment::start, &TimelinePunch3DSegment::end,
                      &TimelineProject::selectedPunch3DSegmentID, 0.6},
    TimelineRangeLane{TimelineSelectionKind::annotation, &TimelineProject::annotations,
                      &TimelineAnnotation::startTime, &TimelineAnnotation::endTime,
                      &TimelineProject::selectedAnnotationID, 0.1},
    TimelineRangeLane{TimelineSelectionKind::visualAsset, &TimelineProject::visualAssets,
                      &TimelineVisualAsset::startTime, &TimelineVisualAsset::endTime,
                      &TimelineProject::selectedVisualAssetID, 0.1},
    TimelineRangeLane{TimelineSelectionKind::subtitleSegment, &TimelineProject::subtitleSegments,
                      &TimelineSubtitleSegment::start, &TimelineSubtitleSegment::end,
                      &TimelineProject::selectedSubtitleSegmentID, 0.1},
    TimelineRangeLane{TimelineSelectionKind::autoEditSuggestion,
                      &TimelineProject::autoEditSuggestions, &TimelineAutoEditSuggestion::start,
                      &TimelineAutoEditSuggestion::end,
                      &TimelineProject::selectedAutoEditSuggestionID, timelineMinimumRangeLength},
    TimelineRangeLane{TimelineSelectionKind::redactionDetection,
                      &TimelineProject::redactionDetections, &TimelineRedactionDetection::start,
                      &TimelineRedactionDetection::end,
                      &TimelineProject::selectedRedactionDetectionID, timelineMinimumRangeLength},
    TimelineRangeLane{
        TimelineSelectionKind::textReplacementOverlay, &TimelineProject::textReplacementOverlays,
        &TimelineTextReplacementOverlay::start, &TimelineTextReplacementOverlay::end,
        &TimelineProject::selectedTextReplacementOverlayID, timelineMinimumRangeLength},
    TimelineRangeLane{TimelineSelectionKind::webcamLayoutSegment,
                      &TimelineProject::webcamLayoutSegments, &TimelineWebcamLayoutSegment::start,
                      &TimelineWebcamLayoutSegment::end,
                      &TimelineProject::selectedWebcamLayoutSegmentID, timelineMinimumRangeLength},
    TimelineRangeLane{
        TimelineSelectionKind::cursorVisibilitySegment, &TimelineProject::cursorVisibilitySegments,
        &TimelineCursorVisibilitySegment::start, &TimelineCursorVisibilitySegment::end,
        &TimelineProject::selectedCursorVisibilitySegmentID, timelineMinimumRangeLength},
};

// Calls `visit(lane)` once per ranged lane, in the table's order; `lane.items(project)` is the
// lane's typed list.
template <class Visit>
void forEachRangeLane(Visit&& visit) {
    std::apply([&](const auto&... lane) { (visit(lane), ...); }, timelineRangeLanes);
}

// The table's row for the lane holding `Item`.
template <class Item, std::size_t I = 0>
constexpr const auto& rangeLaneOf() {
    using Row = std::tuple_element_t<I, std::decay_t<decltype(timelineRangeLanes)>>;
    if constexpr (std::is_same_v<typename Row::ItemType, Item>)
        return std::get<I>(timelineRangeLanes);
    else
        return rangeLaneOf<Item, I + 1>();
}

// The id field a kind's selection lives in; none for the editor event, named by a signature.
std::optional<Uuid> TimelineProject::*selectedIDField(TimelineSelectionKind kind);

// Clears the selection of every kind but those in `keep`; the multi-selection stays. Returns
// whether a selection was cleared.
bool clearSelectionsExcept(TimelineProject& project,
                           std::initializer_list<TimelineSelectionKind> keep = {});

}  // namespace vexelo
