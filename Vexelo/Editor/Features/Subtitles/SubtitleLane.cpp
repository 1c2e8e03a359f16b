/*
 * Describes subtitle cues to the shared strip lane through one constant table of functions, which
 * count, locate, select and edit them. SubtitleLane passes that table to its SegmentStripLane and
 * adds the menu entry and the label text. The table's move limit is worked out from the project's
 * other content, leaving the cues themselves out.
 */
#include "Vexelo/Editor/Features/Subtitles/SubtitleLane.h"

#include <algorithm>

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using SubtitleOp = TimelineEditOperation;

// Applied last in subtitleMoveLimit, so the limit stays above zero even for a project with no
// content and an out point of 0.
constexpr double shortestSubtitleMoveLimit = 0.08;

// Starts from the latest end found so far and returns it unchanged for an empty list, so calls can
// be chained. The member pointer is a parameter because some types name the field end and others
// endTime.
template <class List, class End>
double latestEndIn(const List& list, End end, double latest) {
    for (const auto& item : list) latest = std::max(latest, item.*end);
    return latest;
}

constexpr SegmentStripKind subtitleKind{
    .name = "subtitle",
    .tab = InspectorTab::subtitles,
    .gapLane = TimelineGapLane::subtitleSegment,
    .count = segmentStripCount<&TimelineProject::subtitleSegments>,
    .spanAt = segmentStripSpanAt<&TimelineProject::subtitleSegments>,
    .selectionItem = [](const Uuid& id) { return TimelineSelectionItem::subtitleSegment(id); },
    .idOf = segmentLaneIDOf<TimelineSelectionItem::SubtitleSegment>,
    .select = [](const Uuid& id) -> TimelineEditOperation {
        return SubtitleOp::SelectSubtitleSegment{id};
    },
    .rangeEdit = [](const Uuid& id, double start, double end,
                    TimelineClipEditMode mode) -> TimelineEditOperation {
        return SubtitleOp::UpdateSubtitleSegmentRange{id, start, end, mode};
    },
    .moveLimit = subtitleMoveLimit,
    .split = nullptr,
    .minimumItemWidth = 24,
};

}  // namespace

// With an out point of 10, a clip ending at 14, a cue ending at 20 and a recording of 12, latest
// becomes 14 and the result is 12; the cue is not looked at. A new kind of timed content needs its
// own line here to count.
double subtitleMoveLimit(const TimelineProject& project) {
    double latest = project.outPoint;
    latest = latestEndIn(project.trackClips, &TimelineTrackClip::end, latest);
    latest = latestEndIn(project.zoomSegments, &TimelineZoomSegment::end, latest);
    latest = latestEndIn(project.punch3DSegments, &TimelinePunch3DSegment::end, latest);
    latest = latestEndIn(project.annotations, &TimelineAnnotation::endTime, latest);
    latest = latestEndIn(project.visualAssets, &TimelineVisualAsset::endTime, latest);
    latest = latestEndIn(project.redactionDetections, &TimelineRedactionDetection::end, latest);
    latest =
        latestEndIn(project.textReplacementOverlays, &TimelineTextReplacementOverlay::end, latest);
    latest = latestEndIn(project.webcamLayoutSegments, &TimelineWebcamLayoutSegment::end, latest);
    latest = latestEndIn(project.cursorVisibilitySegments, &TimelineCursorVisibilitySegment::end,
                         latest);
    // The floor wins over the recording's length: a recording of 0.05 s still gives 0.08.
    return std::max(shortestSubtitleMoveLimit, std::min(project.sourceDuration, latest));
}

const SegmentStripKind& subtitleLaneKind() {
    return subtitleKind;
}

SubtitleLane::SubtitleLane(TimelineEditorStore& store, SegmentLanePorts ports)
    : m_strip(store, std::move(ports), subtitleKind) {}

std::vector<SegmentStripMenuEntry> SubtitleLane::menuEntries(const SegmentLaneSpan& item) {
    return {m_strip.setProjectEndEntry(item)};
}

// An index past the last cue gives an empty string. The text is returned as a copy, so it outlives
// later changes to the project.
std::string SubtitleLane::text(std::size_t index) const {
    const TimelineProject& project = m_strip.store().project();
    if (index >= project.subtitleSegments.size()) return {};
    return project.subtitleSegments[index].text;
}

}  // namespace vexelo
