/*
 * Works out what a clip item shows and which edits it asks for, as pure functions of the project,
 * the clip and the pointer position. Nothing here draws or changes the project: edits are returned
 * as operations for the caller to apply. Waveform data passes through three steps, from the clip's
 * source range to the peaks inside it and then to bars. The menu works in two steps: clipMenuRows
 * builds the rows, and clipMenuEdits turns the chosen row into operations. Both need the same
 * displayed range, because the cursor row's title and its edit depend on it.
 */
#include "Vexelo/Editor/Timeline/ClipItemRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/TimelineCanvasPointer.h"
#include "Vexelo/Editor/Timeline/TimelineFrameHold.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneKinds.h"

namespace vexelo {

namespace {

using ClipOp = TimelineEditOperation;
using ClipMetrics = TimelineEditorMetrics;

constexpr double clipItemMinimumWidth = 12;
constexpr double tallLaneHeight = 32;
constexpr double labelRightReserve = 150;
constexpr double speedPresetTolerance = 0.001;
constexpr double hidingSegmentTolerance = 0.001;

ClipMenuRow actionRow(std::string title, ClipMenuAction action, bool enabled = true) {
    ClipMenuRow row;
    row.title = std::move(title);
    row.action = action;
    row.isEnabled = enabled;
    return row;
}

ClipMenuRow separatorRow() {
    ClipMenuRow row;
    row.kind = ClipMenuRow::Kind::separator;
    return row;
}

}  // namespace

ClipItemGeometry clipItemGeometry(double x0, double x1, double laneHeight) {
    ClipItemGeometry g;
    g.x0 = x0;
    // The item can be wider than x1 - x0, so positions inside it must be scaled by itemWidth, as
    // clipBladeTime does.
    g.itemWidth = std::max(x1 - x0, clipItemMinimumWidth);
    // The floors of 1 here and for contentHeight keep both heights positive in lanes lower than
    // the insets.
    g.bodyHeight = std::max(laneHeight - ClipMetrics::clipInset, 1.0);
    g.tall = laneHeight >= tallLaneHeight;
    g.innerInset = g.tall ? 9 : 6;
    g.contentHeight = std::max(g.bodyHeight - g.innerInset, 1.0);
    return g;
}

// The first term is how much of the item lies left of the headers' right edge, zero when its start
// is in view. An item 400 wide lets the label move 250 at most, and one of 150 or less keeps it at
// the start.
double clipLabelOffsetX(double scrollX, double x0, double itemWidth) {
    return std::min(std::max(scrollX + ClipMetrics::laneHeaderWidth - x0, 0.0),
                    std::max(itemWidth - labelRightReserve, 0.0));
}

double clipLabelOffsetX(double scrollX, double x0, double itemWidth, double controlX0,
                        double controlX1) {
    // The control is tested against the label's scrolled position, so one that has been passed
    // already has no effect. With x0 100, no scroll offset and a control from 95 to 140, the label
    // moves by 40 if the item is wide enough.
    double offset = clipLabelOffsetX(scrollX, x0, itemWidth);
    // Only a control lying over the label's start pushes it.
    if (controlX0 <= x0 + offset + 1 && controlX1 > x0 + offset)
        offset = std::min(controlX1 - x0, std::max(itemWidth - labelRightReserve, 0.0));
    return std::max(offset, 0.0);
}

std::optional<std::string> clipSpeedTag(const TimelineTrackClip& clip) {
    // Tested before the speed, so a hold clip reads "Hold" whatever speed it carries.
    if (clip.isHold) return "Hold";
    const double speed = clip.speed;
    if (speed == 1 || !std::isfinite(speed)) return std::nullopt;
    if (speed == std::round(speed)) return std::to_string(static_cast<long long>(speed)) + "x";
    char digits[32];
    // Speed 1.5 prints as "1.50" and is trimmed to "1.5". A speed of 0.999 prints as "1.00", loses
    // both zeros and then the bare point, and ends up as "1x".
    std::snprintf(digits, sizeof digits, "%.2f", speed);
    std::string text = digits;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text + "x";
}

std::optional<ClipSourceRange> clipWaveformSourceRange(const TimelineTrackClip& clip) {
    // Equal ends pass this test; visibleWaveformPeaks then finds no peaks between them.
    if (!std::isfinite(clip.sourceStart) || !std::isfinite(clip.sourceEnd) ||
        clip.sourceStart > clip.sourceEnd)
        return std::nullopt;
    return ClipSourceRange{clip.sourceStart, clip.sourceEnd};
}

// The result is a view into waveform.peaks, valid only while that vector lives and is not
// reallocated.
std::span<const float> visibleWaveformPeaks(const AudioWaveformData& waveform,
                                            const ClipSourceRange& range) {
    const double rate = waveform.sampleRate;
    if (!(rate > 0) || !std::isfinite(rate)) return {};
    const double count = double(waveform.peaks.size());
    // The start rounds down and the end drops a partial peak: at 10 peaks a second, 1.25 to 2.58
    // gives indexes 12 up to but not including 25. Both are limited to the stored peaks, so a
    // source range reaching past the data is shortened.
    const double first = std::max(std::floor(range.lower * rate), 0.0);
    const double end = std::min(count, std::trunc(range.upper * rate));
    if (!(first < end)) return {};
    return std::span<const float>(waveform.peaks)
        .subspan(std::size_t(first), std::size_t(end - first));
}

void waveformBars(std::span<const float> peaks, double volume, const WaveformFrame& frame,
                  double visibleLeft, double visibleRight, std::vector<WaveformBar>& out) {
    // Clearing keeps the vector's capacity, so a caller that passes the same one again avoids new
    // allocations. It also means the early return below leaves no old bars behind.
    out.clear();
    if (peaks.empty() || !(frame.width > 1) || !(frame.height > 1)) return;
    // The column count is rounded down and the width then divided evenly, so the bars fill the
    // frame: 101 points give 50 columns of 2.02.
    const std::size_t columns = std::max<std::size_t>(1, std::size_t(frame.width * 0.5));
    const double columnWidth = frame.width / double(columns);
    const double gap = std::min(columnWidth * 0.25, 0.5);
    const double gain = volume <= 0 ? 0 : std::min(volume, 2.0);
    const double n = double(peaks.size());
    const double midY = frame.y + frame.height * 0.5;
    // Columns are counted from the frame's left edge, not the visible one, so scrolling does not
    // regroup the peaks. For a frame at x 100, 200 wide, the visible part 150 to 160 gives columns
    // 25 to 30.
    const double fromColumn = std::floor((visibleLeft - frame.x) / columnWidth);
    const double toColumn = std::ceil((visibleRight - frame.x) / columnWidth) + 1;
    // The clamp has to come before the cast, since converting a negative double to an unsigned
    // type is undefined.
    const std::size_t begin = std::size_t(std::clamp(fromColumn, 0.0, double(columns)));
    const std::size_t end = std::size_t(std::clamp(toColumn, 0.0, double(columns)));
    for (std::size_t c = begin; c < end; ++c) {
        const double share = double(c) / double(columns);
        const double nextShare = double(c + 1) / double(columns);
        // Rounding outwards leaves no peak out between columns, though neighbours may share one: 3
        // peaks over 2 columns give indexes 0 to 1 and 1 to 2. The lower limit of first + 1 gives
        // each column at least one peak, so with fewer peaks than columns the peaks repeat.
        const std::size_t first =
            std::size_t(std::max(std::min(std::floor(share * n), n - 1), 0.0));
        const std::size_t last =
            std::size_t(std::max(std::min(std::ceil(nextShare * n), n), double(first + 1)));
        float peak = 0;
        for (std::size_t i = first; i < last; ++i) peak = std::max(peak, peaks[i]);
        const double level = std::min(double(peak) * gain, 1.0);
        const double height = std::max(std::pow(level, 0.6) * frame.height * 0.95, 1.5);
        out.push_back(
            {frame.x + double(c) * columnWidth, midY - height * 0.5, columnWidth - gap, height});
    }
}

std::optional<double> clipBladeTime(double shownStart, double shownEnd, double x,
                                    double itemWidth) {
    // Guards the division; the negated form also refuses a NaN width.
    if (!(itemWidth > 0)) return std::nullopt;
    return shownStart + (shownEnd - shownStart) * std::clamp(x, 0.0, itemWidth) / itemWidth;
}

bool clipBladeCutAllowed(const TimelineProject& project, const TimelineTrackClip& clip,
                         TimelineSplitScope scope, double time) {
    // A cut through everything ignores the clip under the pointer: a zoom segment that can be
    // split at this time is enough.
    if (scope == TimelineSplitScope::all)
        return canSplitClipAt(project, time) || canSplitZoomSegmentAt(project, time);
    const double margin = ClipMetrics::minBladeFragmentDuration;
    // Both comparisons are strict, so each piece comes out longer than the minimum.
    return time > clip.start + margin && time < clip.end - margin;
}

std::optional<TimelineEditOperation> clipBladeCut(const TimelineProject& project,
                                                  const TimelineTrackClip& clip,
                                                  TimelineSplitScope scope, double time) {
    if (!clipBladeCutAllowed(project, clip, scope, time)) return std::nullopt;
    if (scope == TimelineSplitScope::all) return ClipOp::SplitAllClips{time};
    return ClipOp::SplitClip{clip.id, time, TimelineSplitMode::blade};
}

ClipPointerCursor clipPointerCursor(TimelineInteractionMode mode, const TimelineTrackClip& clip) {
    // Only the clip's length counts here; whether a given time can be cut is decided by
    // clipBladeCutAllowed.
    if (mode != TimelineInteractionMode::blade) return ClipPointerCursor::openHand;
    return clip.end - clip.start >= 2 * ClipMetrics::minBladeFragmentDuration
               ? ClipPointerCursor::crosshair
               : ClipPointerCursor::operationNotAllowed;
}

ClipLabelBand clipLabelBand(double rowTop, double rowHeight, double bodyTop,
                            const ClipItemGeometry& g, bool clearOfCursorStrip) {
    const double top = bodyTop + g.innerInset - (g.tall ? 2 : 0);
    if (!clearOfCursorStrip) return {top, g.contentHeight};
    // The label moves up into the body's top part, down to the strip's top edge.
    const double stripTop = rowTop + rowHeight - std::max(0.34 * rowHeight, 12.0) - 4;
    // For a row at 0, 50 high, the strip takes 17 and a gap of 4, so its limit is 29. With the
    // body at 2 the label then starts at 4 and gets at most 25.
    const double raisedTop = std::min(top, bodyTop + 2);
    return {raisedTop, std::max(0.0, std::min(g.contentHeight, stripTop - raisedTop))};
}

bool cursorStripMeetsClip(const TimelineProject& project, double shownStart, double shownEnd) {
    if (!isCursorVisibilityStripShown(project)) return false;
    // A strip shown with nothing on it is drawn along the whole lane.
    if (project.cursorVisibilitySegments.empty()) return true;
    // Segments count whether or not they hide the cursor, but one that merely touches an end of
    // the shown range does not.
    for (const TimelineCursorVisibilitySegment& segment : project.cursorVisibilitySegments)
        if (segment.start < shownEnd && segment.end > shownStart) return true;
    return false;
}

// The menu title and the toggle edit both ask this function, which keeps "Show" paired with
// deleting the segment and "Hide" with adding one.
std::optional<TimelineCursorVisibilitySegment> cursorHidingSegment(const TimelineProject& project,
                                                                   double shownStart,
                                                                   double shownEnd) {
    for (const TimelineCursorVisibilitySegment& segment : project.cursorVisibilitySegments)
        if (std::abs(segment.start - shownStart) < hidingSegmentTolerance &&
            std::abs(segment.end - shownEnd) < hidingSegmentTolerance && segment.hidesCursor)
            return segment;
    return std::nullopt;
}

std::vector<ClipMenuRow> clipMenuRows(const TimelineProject& project, const TimelineTrack& track,
                                      const TimelineTrackClip& clip, double shownStart,
                                      double shownEnd) {
    const bool onScreencast = track.kind == TimelineTrackKind::screencast;
    const bool speedKind = onScreencast || track.kind == TimelineTrackKind::webcam ||
                           track.kind == TimelineTrackKind::audio;
    std::vector<ClipMenuRow> rows;
    rows.push_back(actionRow("Split Here", ClipMenuAction::splitHere));
    rows.push_back(actionRow("Duplicate", ClipMenuAction::duplicate));
    rows.push_back(
        actionRow("Set Project End to Segment End", ClipMenuAction::setProjectEndToSegmentEnd));
    // A hold clip gets no speed submenu at all, while its frame hold row below stays visible but
    // disabled.
    if (speedKind && !clip.isHold) {
        ClipMenuRow speed;
        speed.kind = ClipMenuRow::Kind::submenu;
        speed.title = "Speed";
        for (const ClipSpeedPreset& preset : clipSpeedPresets) {
            ClipMenuRow row = actionRow(preset.title, ClipMenuAction::speedPreset);
            row.speed = preset.value;
            // The tolerance absorbs rounding in stored speeds. A speed such as 3 matches no preset
            // and leaves every row unchecked.
            row.isChecked = std::abs(clip.speed - preset.value) < speedPresetTolerance;
            speed.submenu.push_back(std::move(row));
        }
        rows.push_back(std::move(speed));
    }
    if (onScreencast) {
        rows.push_back(separatorRow());
        rows.push_back(actionRow(cursorHidingSegment(project, shownStart, shownEnd)
                                     ? "Show Cursor In Clip"
                                     : "Hide Cursor In Clip",
                                 ClipMenuAction::toggleCursor));
        rows.push_back(actionRow("Add 3D Punch at Playhead", ClipMenuAction::addPunch3DAtPlayhead));
        rows.push_back(actionRow("Add Frame Hold…", ClipMenuAction::addFrameHold, !clip.isHold));
    }
    rows.push_back(separatorRow());
    rows.push_back(actionRow("Delete", ClipMenuAction::deleteLift));
    rows.push_back(actionRow("Ripple Delete", ClipMenuAction::deleteRipple));
    return rows;
}

std::vector<TimelineEditOperation> clipMenuEdits(const TimelineProject& project,
                                                 const TimelineTrackClip& clip,
                                                 const ClipMenuRow& row, double shownStart,
                                                 double shownEnd) {
    switch (row.action) {
        case ClipMenuAction::splitHere:
            // The split acts on the selected clip, so the selection has to come first.
            return {ClipOp::SelectClip{clip.id}, ClipOp::SplitSelectedClipAtPlayhead{}};
        case ClipMenuAction::duplicate:
            return {ClipOp::DuplicateClip{clip.id}};
        case ClipMenuAction::setProjectEndToSegmentEnd:
            return {ClipOp::SetProjectLength{shownEnd}};
        case ClipMenuAction::speedPreset:
            return {ClipOp::SetClipSpeed{clip.id, row.speed}};
        case ClipMenuAction::toggleCursor:
            if (const std::optional<TimelineCursorVisibilitySegment> hiding =
                    cursorHidingSegment(project, shownStart, shownEnd))
                return {ClipOp::DeleteCursorVisibilitySegment{hiding->id}};
            return {ClipOp::AddCursorVisibilitySegment{shownStart, shownEnd, true}};
        case ClipMenuAction::addPunch3DAtPlayhead: {
            const double p = project.playhead;
            // Both ends of the clip count as inside: for a clip shown from 2 to 6, a playhead at 6
            // still adds a punch. An existing punch blocks at its own ends too.
            if (p < shownStart || p > shownEnd) return {};
            for (const TimelinePunch3DSegment& punch : project.punch3DSegments)
                if (punch.start <= p && p <= punch.end) return {};
            return {ClipOp::AddPunch3DSegment{p, TimelinePunch3DStyle::tiltRight}};
        }
        case ClipMenuAction::addFrameHold:
            return {};
        case ClipMenuAction::deleteLift:
        case ClipMenuAction::deleteRipple: {
            const TimelineDeleteMode mode = row.action == ClipMenuAction::deleteLift
                                                ? TimelineDeleteMode::lift
                                                : TimelineDeleteMode::ripple;
            const TimelineSelectionItem item = TimelineSelectionItem::clip(clip.id);
            // A clip that is already part of the selection takes the whole selection with it.
            // Otherwise it is selected first, so that the delete has it to act on.
            if (project.selectedTimelineItems.contains(item))
                return {ClipOp::DeleteSelectedTimelineItems{mode}};
            return {ClipOp::SelectTimelineItem{item}, ClipOp::DeleteSelectedTimelineItems{mode}};
        }
    }
    return {};
}

std::vector<TimelineTrackClip> vuzReviewPreviewClips(
    const TimelineProject& project, const TimelineVuzPhase& phase,
    const std::optional<TimelineVuzReviewTake>& take, const TimelineTrack& track) {
    if (!phase.isReview() || !take) return {};
    const double end = std::min(project.duration, take->start + take->duration);
    if (!(end > take->start)) return {};
    std::optional<Uuid> id;
    if (track.id == "vuz_audio") id = take->audioClipID;
    if (track.id == "vuz_webcam" && take->includesWebcam) id = take->webcamClipID;
    // Stays empty on other tracks, and on the webcam track when the take has no camera.
    if (!id) return {};
    TimelineTrackClip clip;
    clip.id = *id;
    clip.trackID = track.id;
    clip.start = take->start;
    clip.end = end;
    clip.sourceStart = take->sourceStart;
    // The source keeps the take's full length even when the clip is cut: in a project of 10
    // seconds, a take of 5 starting at 8 shows from 8 to 10 but still has 5 seconds of source.
    clip.sourceEnd = take->sourceStart + take->duration;
    clip.mediaRelativePath = take->mediaRelativePath;
    return {clip};
}

double clipMenuClickTime(double duration, double pointerX, double x0, double itemWidth,
                         double laneWidth) {
    // The inner max keeps the clamp's bounds in order, which std::clamp requires.
    const double local = std::clamp(pointerX, 0.0, std::max(itemWidth, 0.0));
    // An item widened to its minimum can stick out of the lane, hence the second clamp: x0 995
    // plus 10 inside the item becomes 1000 on a lane 1000 wide.
    const double x = std::clamp(x0 + local, 0.0, std::max(laneWidth, 0.0));
    return TimelineTimeConversions{duration}.timelineTime(x, laneWidth);
}

}  // namespace vexelo
