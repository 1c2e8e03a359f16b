#pragma once

// The timeline pane as numbers: how wide the lanes are at the current zoom, which rows show
// where, the ruler's ticks, and, for one scroll offset, only what falls inside the viewport.
// Painting reads the visible part alone, so its cost follows what is on screen, not the
// project's length.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/Editor/Timeline/TimelineMusicLane.h"
#include "Vexelo/Editor/Timeline/TimelineRuler.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

struct TimelinePaneRow {
    TimelineTrack track;
    // Canvas coordinates: the ruler band is above the first row.
    double top = 0;
    double height = 0;
    // Screen, webcam, audio and unknown tracks hold clips.
    bool isClipTrack = false;
};

// The background music's row, laid out below the audio lanes. It is kept apart from `rows`: the
// rules that walk the track rows (clips, gaps, headers, hiding, selection) never meet it.
struct TimelinePaneMusicRow {
    TimelineMusicLaneSpan span;
    double top = 0;
    double height = 0;

    static constexpr double rowHeight = 28;
};

struct TimelinePaneLayout {
    double duration = 0;
    double usableWidth = 1;
    double clampedScale = 1;
    double contentWidth = 1;
    double canvasWidth = 1;
    double contentHeight = 0;
    double lanesHeight = 0;
    std::vector<TimelinePaneRow> rows;
    std::optional<TimelinePaneMusicRow> musicRow;
    TimelineRulerTicks ticks;

    static constexpr double rulerBand = 26;

    double canvasX(double time) const;
    // The time under a pointer at canvas x, within the project.
    double timeAtCanvasX(double x) const;
};

double clampedTimelineScale(double timelineScale);

// `rows` gives the heights of the lanes that grow with their rows (see laneHeight); `music`, the
// recording the project plays under everything, if any.
TimelinePaneLayout makeTimelinePaneLayout(
    const TimelineProject& project, double timelineScale, double paneWidth, double paneHeight,
    const TimelineLaneRowsHeight& rows = {},
    const std::optional<TimelineMusicLaneSource>& music = std::nullopt);

// The clips of each track by start, with the latest end so far, so that the clips a time range
// meets are found by binary search. Built once per project revision.
class TimelineClipIndex {
public:
    TimelineClipIndex() = default;
    explicit TimelineClipIndex(const TimelineProject& project);

    // Indices into the project's clips of `trackID` that overlap [from, to], in start order.
    void clipsMeeting(const std::string& trackID, double from, double to,
                      std::vector<std::size_t>& out) const;
    bool hasClips(const std::string& trackID) const { return m_tracks.count(trackID) > 0; }

private:
    struct TrackClips {
        std::vector<std::size_t> indices;
        std::vector<double> starts;
        std::vector<double> latestEnds;
    };
    std::unordered_map<std::string, TrackClips> m_tracks;
};

struct TimelineVisibleClip {
    std::size_t clipIndex = 0;
    std::size_t rowIndex = 0;
    double left = 0;
    double right = 0;
};

// What a viewport at (scrollX, scrollY) of `width` × `height` shows, in canvas coordinates.
struct TimelineVisibleLayout {
    double fromTime = 0;
    double toTime = 0;
    // Half-open index ranges into the pane's tick lists and rows.
    std::size_t majorBegin = 0, majorEnd = 0;
    std::size_t minorBegin = 0, minorEnd = 0;
    std::size_t rowBegin = 0, rowEnd = 0;
    std::vector<double> labelTimes;
    std::vector<TimelineVisibleClip> clips;
};

TimelineVisibleLayout visibleTimelineLayout(const TimelinePaneLayout& pane,
                                            const TimelineProject& project,
                                            const TimelineClipIndex& clips, double scrollX,
                                            double scrollY, double width, double height);

}  // namespace vexelo
