// Subtitle cues, transcript words and the automatic edit suggestions.

#include <algorithm>
#include <unordered_set>

#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceOverlaysAndPrivacyCases.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineSuggestionApply.h"

namespace vexelo::overlays_and_privacy {

namespace {}  // namespace

// ---- Subtitles and transcript ------------------------------------------------------------------

// The transcription pass and the subtitle import deliver whole lists. The selection is left as
// it is, even when it names a cue the new list lacks.
bool reduce(TimelineEditContext& context, const Op::SetSubtitleSegments& payload) {
    TimelineProject& p = context.project;
    p.subtitleSegments = finiteItems(payload.value);
    sortSubtitleSegments(p);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetTranscriptWords& payload) {
    TimelineProject& p = context.project;
    p.transcriptWords = finiteItems(payload.value);
    sortTranscriptWords(p);
    return true;
}

// Each time is brought onto the timeline on its own; the cue is neither ordered nor lengthened.
bool reduce(TimelineEditContext& context, const Op::AddSubtitleSegment& payload) {
    TimelineProject& p = context.project;
    TimelineSubtitleSegment segment{Uuid::random(), clampedTimelineTime(p, payload.start),
                                    clampedTimelineTime(p, payload.end), payload.text};
    const Uuid id = segment.id;
    // Where a stable sort by start puts it: after the cues starting at or before it.
    if (p.subtitleSegments.isSortedByTime())
        p.subtitleSegments.insert(p.subtitleSegments.upperBoundTime(segment.start),
                                  std::move(segment));
    else
        p.subtitleSegments.push_back(std::move(segment));
    sortSubtitleSegments(p);
    p.selectedSubtitleSegmentID = id;
    return true;
}

bool reduce(TimelineEditContext& context, const Op::UpdateSubtitleSegmentText& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.subtitleSegments, payload.id);
    if (!index) return false;
    TimelineSubtitleSegment segment = p.subtitleSegments[*index];
    if (segment.text == payload.text) return true;
    segment.text = payload.text;
    p.subtitleSegments.set(*index, std::move(segment));
    return true;
}

bool reduce(TimelineEditContext& context, const Op::UpdateSubtitleSegmentRange& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.subtitleSegments, payload.id);
    if (!index) return false;
    const TimelineSpan span =
        rangeForEdit(p, payload.start, payload.end, payload.mode, timelineMinimumRangeLength);
    TimelineSubtitleSegment segment = p.subtitleSegments[*index];
    segment.start = span.start;
    segment.end = span.end;
    p.subtitleSegments.set(*index, std::move(segment));
    sortSubtitleSegments(p);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::DeleteSubtitleSegment& payload) {
    TimelineProject& p = context.project;
    if (!removeAllWithID(p.subtitleSegments, payload.id)) return false;
    if (p.selectedSubtitleSegmentID == payload.id) p.selectedSubtitleSegmentID.reset();
    return true;
}

// ---- Suggestions -------------------------------------------------------------------------------

bool reduce(TimelineEditContext& context, const Op::SetAutoEditSuggestions& payload) {
    TimelineProject& p = context.project;
    p.autoEditSuggestions = finiteItems(payload.value);
    sortByStartIfNeeded(p.autoEditSuggestions);
    if (p.selectedAutoEditSuggestionID &&
        !indexOfID(p.autoEditSuggestions, *p.selectedAutoEditSuggestionID))
        p.selectedAutoEditSuggestionID.reset();
    return true;
}

bool reduce(TimelineEditContext& context, const Op::ApplyAutoEditSuggestion& payload) {
    return applyAutoEditSuggestion(context.project, payload.id);
}

// A dismissed suggestion is simply gone: nothing remembers it.
bool reduce(TimelineEditContext& context, const Op::DismissAutoEditSuggestion& payload) {
    TimelineProject& p = context.project;
    if (!removeAllWithID(p.autoEditSuggestions, payload.id)) return false;
    if (p.selectedAutoEditSuggestionID == payload.id) p.selectedAutoEditSuggestionID.reset();
    return true;
}

}  // namespace vexelo::overlays_and_privacy
