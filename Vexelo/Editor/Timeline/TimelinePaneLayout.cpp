/*
 * Works out the whole pane's geometry in one pass, then cuts out of it what a single viewport
 * shows. The layout settles the widths, stacks the shown tracks and the music row downwards from
 * the ruler, and ends with the ticks. The visible step takes that finished layout with a clip
 * index and turns the scroll offset into a time range, which picks ticks, labels and clips, while
 * rows are picked by height. The layout, the index and the project passed to it must describe the
 * same project state, because clips are handed on as positions in the project's list.
 */
#include "Vexelo/Editor/Timeline/TimelinePaneLayout.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneKinds.h"

namespace vexelo {

namespace {

// Right of the lanes the pane keeps 12 pt free.
constexpr double paneTrailingMargin = 12;

}  // namespace

double TimelinePaneLayout::canvasX(double time) const {
    return TimelineEditorMetrics::laneLabelWidth +
           TimelineTimeConversions{duration}.timelineX(time, contentWidth);
}

// Points over the label column count as lane x 0 and points past the content as its right edge.
// This undoes canvasX only for x within the lanes.
double TimelinePaneLayout::timeAtCanvasX(double x) const {
    const double laneX =
        std::min(contentWidth, std::max(0.0, x - TimelineEditorMetrics::laneLabelWidth));
    return TimelineTimeConversions{duration}.timelineTime(laneX, contentWidth);
}

// NaN needs its own answer because comparisons with it are false and would not clamp it reliably.
// Infinite values end at the nearer bound.
double clampedTimelineScale(double timelineScale) {
    if (std::isnan(timelineScale)) return 1;
    return std::min(TimelineEditorMetrics::maxTimelineScale,
                    std::max(timelineScale, TimelineEditorMetrics::minTimelineScale));
}

TimelinePaneLayout makeTimelinePaneLayout(const TimelineProject& project, double timelineScale,
                                          double paneWidth, double paneHeight,
                                          const TimelineLaneRowsHeight& rows,
                                          const std::optional<TimelineMusicLaneSource>& music) {
    TimelinePaneLayout pane;
    pane.duration = project.duration;
    // A pane too narrow for the labels and margin still gets a width of 1, so later steps never
    // work with a zero or negative width.
    pane.usableWidth = std::max(
        1.0, std::max(1.0, paneWidth) - TimelineEditorMetrics::laneLabelWidth - paneTrailingMargin);
    pane.clampedScale = clampedTimelineScale(timelineScale);
    pane.contentWidth = std::max(1.0, pane.clampedScale * pane.usableWidth);
    // When zoomed out below the usable width, the content is narrower than the canvas, which still
    // fills the pane.
    pane.canvasWidth = std::max(pane.contentWidth, pane.usableWidth);

    double y = TimelinePaneLayout::rulerBand;
    std::optional<TimelineMusicLaneSpan> musicSpan = timelineMusicLaneSpan(project, music);
    // The music's row follows the last audio lane, or takes the place one would have.
    const int musicRank = timelineLaneKind(TimelineTrackKind::audio).orderRank;
    // Places the music at the current y at most once. Moving the span out leaves the optional set,
    // so the reset is what turns later calls into no-ops.
    auto placeMusicRow = [&] {
        if (!musicSpan) return;
        if (!pane.rows.empty()) y += TimelineEditorMetrics::rowSpacing;
        pane.musicRow =
            TimelinePaneMusicRow{std::move(*musicSpan), y, TimelinePaneMusicRow::rowHeight};
        musicSpan.reset();
        y += pane.musicRow->height;
    };
    for (TimelineTrack& track :
         sortTracksInLaneOrder({project.tracks.data(), project.tracks.size()})) {
        if (!isLaneShown(project, track)) continue;
        // Tracks come in rank order, so the first one ranked after audio marks the point where the
        // music must go in before it.
        if (timelineLaneKind(track.kind).orderRank > musicRank) placeMusicRow();
        // The music row isn't in `rows`, so it is checked separately: a track below it needs the
        // spacing even when it is the first track row.
        if (!pane.rows.empty() || pane.musicRow) y += TimelineEditorMetrics::rowSpacing;
        TimelinePaneRow row;
        row.top = y;
        row.height = laneHeight(project, track, rows);
        row.isClipTrack = laneHoldsClips(track.kind);
        // Height and clip kind are read from the track before this move empties it.
        row.track = std::move(track);
        y += row.height;
        pane.rows.push_back(std::move(row));
    }
    // Covers the case where no shown track ranks after audio, including a project without shown
    // tracks.
    placeMusicRow();
    // Rows shorter than the pane are stretched to its height; a non-finite pane height counts as
    // 0, leaving the rows to decide.
    pane.contentHeight = std::max(std::isfinite(paneHeight) ? paneHeight : 0.0, y);
    pane.lanesHeight = std::max(0.0, pane.contentHeight - TimelinePaneLayout::rulerBand);
    pane.ticks = timelineRulerTicks(pane.duration, pane.usableWidth, pane.contentWidth);
    return pane;
}

// Groups the clips by track, sorts each group by start and stores a running maximum of the ends.
// Clips 0–10, 1–2 and 12–13 give starts 0, 1, 12 and latest ends 10, 10, 13. Both lists ascend, as
// binary search requires, even where clips overlap. The stored positions go stale once the
// project's clip list changes.
TimelineClipIndex::TimelineClipIndex(const TimelineProject& project) {
    const auto& clips = project.trackClips;
    for (std::size_t i = 0; i < clips.size(); ++i) m_tracks[clips[i].trackID].indices.push_back(i);
    for (auto& [id, track] : m_tracks) {
        std::stable_sort(
            track.indices.begin(), track.indices.end(),
            [&](std::size_t a, std::size_t b) { return clips[a].start < clips[b].start; });
        double latest = -HUGE_VAL;
        track.starts.reserve(track.indices.size());
        track.latestEnds.reserve(track.indices.size());
        for (std::size_t i : track.indices) {
            latest = std::max(latest, clips[i].end);
            track.starts.push_back(clips[i].start);
            track.latestEnds.push_back(latest);
        }
    }
}

// Appends to `out` without clearing it. The result can hold a clip that ended before `from` when
// an earlier, longer one reaches it: with clips 0–10 and 1–2 and `from` at 5, both are returned,
// so callers test the end themselves.
void TimelineClipIndex::clipsMeeting(const std::string& trackID, double from, double to,
                                     std::vector<std::size_t>& out) const {
    const auto found = m_tracks.find(trackID);
    if (found == m_tracks.end()) return;
    const TrackClips& track = found->second;
    // The first clip whose end (or an earlier clip's) reaches `from`; the last that starts by `to`.
    const std::size_t begin =
        std::lower_bound(track.latestEnds.begin(), track.latestEnds.end(), from) -
        track.latestEnds.begin();
    const std::size_t end =
        std::upper_bound(track.starts.begin(), track.starts.end(), to) - track.starts.begin();
    for (std::size_t k = begin; k < end; ++k) out.push_back(track.indices[k]);
}

TimelineVisibleLayout visibleTimelineLayout(const TimelinePaneLayout& pane,
                                            const TimelineProject& project,
                                            const TimelineClipIndex& clips, double scrollX,
                                            double scrollY, double width, double height) {
    TimelineVisibleLayout visible;
    // Labels reach half their width beyond their tick.
    const double reach = timelineRulerLabelWidth;
    // Both times are held within the project by timeAtCanvasX, so scrolling past either end
    // doesn't widen the range.
    visible.fromTime = pane.timeAtCanvasX(scrollX - reach);
    visible.toTime = pane.timeAtCanvasX(scrollX + width + reach);

    auto range = [&](const std::vector<double>& times, std::size_t& b, std::size_t& e) {
        b = std::lower_bound(times.begin(), times.end(), visible.fromTime) - times.begin();
        e = std::upper_bound(times.begin(), times.end(), visible.toTime) - times.begin();
    };
    range(pane.ticks.majorTimes, visible.majorBegin, visible.majorEnd);
    range(pane.ticks.minorTimes, visible.minorBegin, visible.minorEnd);

    // Thinning starts from the first label of the whole ruler, so a label keeps its place
    // whatever the scroll offset: thin everything up to the viewport's end, keep the visible.
    const std::vector<double> head(pane.ticks.majorTimes.begin(),
                                   pane.ticks.majorTimes.begin() + long(visible.majorEnd));
    for (double t :
         timelineRulerLabelTimes(head, pane.duration, pane.contentWidth, pane.ticks.majorStep))
        if (t >= visible.fromTime) visible.labelTimes.push_back(t);

    const double top = scrollY, bottom = scrollY + height;
    // When no row meets the viewport, both stay at the row count, an empty range that the clip
    // loop below passes over.
    visible.rowBegin = visible.rowEnd = pane.rows.size();
    for (std::size_t r = 0; r < pane.rows.size(); ++r) {
        const TimelinePaneRow& row = pane.rows[r];
        // Rows that only touch the viewport's edge count as visible.
        if (row.top + row.height < top || row.top > bottom) continue;
        if (visible.rowBegin == pane.rows.size()) visible.rowBegin = r;
        visible.rowEnd = r + 1;
    }

    std::vector<std::size_t> meeting;
    for (std::size_t r = visible.rowBegin; r < visible.rowEnd; ++r) {
        const TimelinePaneRow& row = pane.rows[r];
        if (!row.isClipTrack) continue;
        meeting.clear();
        clips.clipsMeeting(row.track.id, visible.fromTime, visible.toTime, meeting);
        for (std::size_t i : meeting) {
            const TimelineTrackClip& clip = project.trackClips[i];
            // Drops the short clips that the index lets through behind a longer one.
            if (clip.end < visible.fromTime) continue;
            visible.clips.push_back({i, r, pane.canvasX(clip.start), pane.canvasX(clip.end)});
        }
    }
    return visible;
}

}  // namespace vexelo
