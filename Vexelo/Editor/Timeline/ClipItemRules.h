#pragma once

// A clip item on a clip lane as numbers: its box, its label's place and tag, the waveform's
// visible peaks and bars, what the blade does over it, and its right-click menu as rows with the
// edits each row applies.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Vexelo/Editor/Session/TimelineEditorRecords.h"
#include "Vexelo/Editor/Session/TimelineInteractionMode.h"
#include "Vexelo/Editor/Session/TimelineVuzReview.h"
#include "Vexelo/Model/AudioWaveformData.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

struct ClipItemGeometry {
    double x0 = 0;
    // Never below 12 pt, so a short clip stays visible and grabbable.
    double itemWidth = 0;
    double bodyHeight = 0;
    // Lanes 32 pt or taller draw the larger strip and inset.
    bool tall = false;
    double innerInset = 0;
    double contentHeight = 0;
};
ClipItemGeometry clipItemGeometry(double x0, double x1, double laneHeight);

inline constexpr double clipLabelMinimumWidth = 80;
inline constexpr double pendingClipLabelMinimumWidth = 86;
// How far the label moves right so that it stays readable while the clip's start lies under the
// pinned lane headers; never nearer than 150 pt to the item's right end.
double clipLabelOffsetX(double scrollX, double x0, double itemWidth);
// The same, also clear of a control that covers [controlX0, controlX1] from the item's left part
// (the intro button over the first screen clip), within the same limit.
double clipLabelOffsetX(double scrollX, double x0, double itemWidth, double controlX0,
                        double controlX1);

// Where a clip's label is drawn, from the top of the body's content. On a screen clip that the
// shown cursor-visibility strip meets (a segment of it, or the whole empty strip), the label
// keeps above that strip (the lane's bottom band), so the strip never covers it.
struct ClipLabelBand {
    double top = 0;
    double height = 0;
};
ClipLabelBand clipLabelBand(double rowTop, double rowHeight, double bodyTop,
                            const ClipItemGeometry& g, bool clearOfCursorStrip);
bool cursorStripMeetsClip(const TimelineProject& project, double shownStart, double shownEnd);

// "Hold" for a hold clip, nothing at speed 1, else the speed: "2x", "12x", "0.25x", "1.25x"
// (two decimals at most, trailing zeros dropped).
std::optional<std::string> clipSpeedTag(const TimelineTrackClip& clip);

// The source seconds the waveform shows; none when the clip's source range is not ordered.
struct ClipSourceRange {
    double lower = 0;
    double upper = 0;
};
std::optional<ClipSourceRange> clipWaveformSourceRange(const TimelineTrackClip& clip);

// The peaks of `waveform` inside the source range.
std::span<const float> visibleWaveformPeaks(const AudioWaveformData& waveform,
                                            const ClipSourceRange& range);

struct WaveformBar {
    double x = 0, y = 0, width = 0, height = 0;
};
// One rounded bar per two points of `frame` width, each the loudest of its share of `peaks`,
// levelled by `volume` (0…2); only the columns that meet [visibleLeft, visibleRight] are
// computed, so a long clip zoomed in costs what is on screen.
struct WaveformFrame {
    double x = 0, y = 0, width = 0, height = 0;
};
void waveformBars(std::span<const float> peaks, double volume, const WaveformFrame& frame,
                  double visibleLeft, double visibleRight, std::vector<WaveformBar>& out);

// The blade's time over an item `itemWidth` wide showing `shownStart`…`shownEnd`, at x inside
// it; none for an item of no width.
std::optional<double> clipBladeTime(double shownStart, double shownEnd, double x, double itemWidth);
// Whether the blade may cut at `time` over `clip` with this scope.
bool clipBladeCutAllowed(const TimelineProject& project, const TimelineTrackClip& clip,
                         TimelineSplitScope scope, double time);
// The cut a blade click at `time` over `clip` makes; none where it may not cut.
std::optional<TimelineEditOperation> clipBladeCut(const TimelineProject& project,
                                                  const TimelineTrackClip& clip,
                                                  TimelineSplitScope scope, double time);

enum class ClipPointerCursor { openHand, crosshair, operationNotAllowed };
ClipPointerCursor clipPointerCursor(TimelineInteractionMode mode, const TimelineTrackClip& clip);

struct ClipSpeedPreset {
    const char* title;
    double value;
};
inline constexpr std::array<ClipSpeedPreset, 8> clipSpeedPresets = {{{"0.25x", 0.25},
                                                                     {"0.5x", 0.5},
                                                                     {"1x", 1},
                                                                     {"1.5x", 1.5},
                                                                     {"2x", 2},
                                                                     {"4x", 4},
                                                                     {"8x", 8},
                                                                     {"12x", 12}}};

enum class ClipMenuAction {
    splitHere,
    duplicate,
    setProjectEndToSegmentEnd,
    speedPreset,
    toggleCursor,
    addPunch3DAtPlayhead,
    addFrameHold,
    deleteLift,
    deleteRipple,
};

struct ClipMenuRow {
    enum class Kind { action, separator, submenu };
    Kind kind = Kind::action;
    std::string title;
    ClipMenuAction action = ClipMenuAction::splitHere;
    bool isEnabled = true;
    bool isChecked = false;
    // The preset's value, for speed rows.
    double speed = 1;
    std::vector<ClipMenuRow> submenu;
};

// The clip's menu as it opens now, for the displayed range shownStart…shownEnd.
std::vector<ClipMenuRow> clipMenuRows(const TimelineProject& project, const TimelineTrack& track,
                                      const TimelineTrackClip& clip, double shownStart,
                                      double shownEnd);

// The hiding segment that spans exactly the displayed range (within a millisecond), if any.
std::optional<TimelineCursorVisibilitySegment> cursorHidingSegment(const TimelineProject& project,
                                                                   double shownStart,
                                                                   double shownEnd);

// The edits a row applies, each its own step, in order; empty where the row does nothing (a
// punch at a playhead outside the clip or inside a punch). Frame holds go through the canvas's
// popover instead and give none here.
std::vector<TimelineEditOperation> clipMenuEdits(const TimelineProject& project,
                                                 const TimelineTrackClip& clip,
                                                 const ClipMenuRow& row, double shownStart,
                                                 double shownEnd);

// The voice-over take under review shown on `track` as if it were kept: its sound on
// "vuz_audio", its camera on "vuz_webcam" when recorded with it, cut at the project's end with
// the whole take as its source. Nothing outside the review, on other tracks, or past the end.
std::vector<TimelineTrackClip> vuzReviewPreviewClips(
    const TimelineProject& project, const TimelineVuzPhase& phase,
    const std::optional<TimelineVuzReviewTake>& take, const TimelineTrack& track);

// The time the right-click points at, from its x inside the item.
double clipMenuClickTime(double duration, double pointerX, double x0, double itemWidth,
                         double laneWidth);

}  // namespace vexelo
