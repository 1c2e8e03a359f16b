/*
 * Describes how each kind of timeline lane looks and behaves, in one constant table indexed by the
 * enum value. A row carries either a fixed title, a function that derives the title from the
 * track, or neither, along with symbol, colour, height, gap lane and click behaviour. A
 * compile-time check ties the row order to the enum, which is what allows timelineLaneKind to
 * index without searching. The last two functions deal with the cursor lane, whose row is marked
 * as a strip of the screen lane.
 */
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneKinds.h"

#include <iterator>

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

namespace {

using Color = TimelineLaneColorRole;
using Height = TimelineLaneRowHeight;
using Rows = TimelineLaneRows;
using Shown = TimelineLaneShown;
using Click = TimelineLaneEmptyClick;
using Gap = TimelineGapLane;
using Kind = TimelineTrackKind;

// A missing source and one of nothing but whitespace both come back empty, so the title functions
// need a single test for having no usable name.
std::string trimmedSource(const TimelineTrack& track) {
    if (!track.source) return {};
    return trimmedWhitespaceAndNewlines(*track.source);
}

std::string screenTitle(const TimelineTrack& track) {
    const std::string source = trimmedSource(track);
    return source.empty() ? "screencast" : source;
}

std::string webcamTitle(const TimelineTrack& track) {
    // The id is tested before the source, so this track keeps its fixed title whatever source it
    // carries.
    if (track.id == "vuz_webcam") return "Voice-over camera";
    const std::string source = trimmedSource(track);
    // A source of plain "webcam" says no more than the lane itself, so it is treated like an empty
    // one and gives the general title.
    if (!source.empty() && source != "webcam") return source;
    return "Camera";
}

// Goes from the most specific to the most general: the fixed id, the two known sources, any other
// source text, then the plain fallback. The known sources are compared untrimmed, and a track
// without a source matches neither, since an empty optional is unequal to any string.
std::string audioTitle(const TimelineTrack& track) {
    if (track.id == "vuz_audio") return "voiceover";
    if (track.source == "microphone") return "Microphone";
    if (track.source == "system") return "Computer audio";
    const std::string source = trimmedSource(track);
    return source.empty() ? "audio" : source;
}

// Tests the same id and sources as audioTitle, so a new known source needs a case in both to keep
// title and symbol in step. Other sources get the waveform, which is also the symbol in the audio
// row.
const char* audioSymbol(const TimelineTrack& track) {
    if (track.id == "vuz_audio" || track.source == "microphone") return "mic.fill";
    if (track.source == "system") return "speaker.wave.2.fill";
    return "waveform";
}

// Bundles what a collapsible lane needs: the project member holding its state, a function that
// makes the toggle operation, and the texts for expanding and collapsing. The lambda captures
// nothing and the member is named by pointer, so the whole value can be a compile-time constant
// that the table row points to.
constexpr TimelineLaneCollapse overlaysCollapse{
    &TimelineProject::overlaysLaneCollapsed,
    [] { return TimelineEditOperation(TimelineEditOperation::ToggleOverlaysLaneCollapsed{}); },
    "Expand the overlays lane to edit annotations and imported assets.",
    "Collapse the overlays lane.",
};

constexpr TimelineLaneCollapse redactionsCollapse{
    &TimelineProject::redactionsLaneCollapsed,
    [] { return TimelineEditOperation(TimelineEditOperation::ToggleRedactionsLaneCollapsed{}); },
    "Expand the redactions lane to trim start / end on each block.",
    "Collapse the redactions lane.",
};

// In the order of TimelineTrackKind.
constexpr TimelineLaneKind laneKinds[] = {
    {Kind::screencast, nullptr, screenTitle, "rectangle.inset.filled", nullptr, Color::screencast,
     Height::clips, Rows::own, true, Gap::clip, 0, Shown::always, Click::selects, nullptr},
    {Kind::zoom, nullptr, nullptr, "magnifyingglass", nullptr, Color::zoom, Height::secondary,
     Rows::own, false, Gap::zoomSegment, 1, Shown::always, Click::addsSegmentUnlessItsView,
     nullptr},
    {Kind::punch3D, nullptr, nullptr, "cube.transparent", nullptr, Color::zoom, Height::secondary,
     Rows::own, false, Gap::punch3DSegment, 2, Shown::always, Click::addsSegmentUnlessItsView,
     nullptr},
    {Kind::overlays, "overlays", nullptr, "square.on.square", nullptr, Color::metadata,
     Height::secondary, Rows::overlayItems, false, std::nullopt, 3, Shown::always, Click::selects,
     &overlaysCollapse},
    {Kind::cursor, nullptr, nullptr, "cursorarrow", nullptr, Color::metadata, Height::secondary,
     Rows::own, false, std::nullopt, 10, Shown::asScreenLaneStrip, Click::selects, nullptr},
    {Kind::keystrokes, "keystrokes", nullptr, "keyboard", nullptr, Color::metadata,
     Height::secondary, Rows::own, false, std::nullopt, 10, Shown::always, Click::selects, nullptr},
    {Kind::context, nullptr, nullptr, "sparkles", nullptr, Color::metadata, Height::secondary,
     Rows::own, false, std::nullopt, 10, Shown::always, Click::selects, nullptr},
    // The editor event lane selects its events itself; a clear on its row would undo that.
    {Kind::ide, "events", nullptr, "dot.radiowaves.left.and.right", nullptr, Color::metadata,
     Height::editorEvents, Rows::own, false, std::nullopt, 9, Shown::always, Click::lanesOwn,
     nullptr},
    {Kind::browser, "browser", nullptr, "globe", nullptr, Color::metadata, Height::secondary,
     Rows::own, false, std::nullopt, 9, Shown::never, Click::lanesOwn, nullptr},
    {Kind::agent, "agent session", nullptr, "terminal", nullptr, Color::metadata,
     Height::agentChips, Rows::own, false, std::nullopt, 9, Shown::always, Click::selects, nullptr},
    {Kind::webcam, nullptr, webcamTitle, "camera", nullptr, Color::webcam, Height::clips, Rows::own,
     true, Gap::clip, 5, Shown::always, Click::selects, nullptr},
    {Kind::webcamPresentation, "webcam display", nullptr, "eye", nullptr, Color::webcam,
     Height::secondary, Rows::own, false, std::nullopt, 10, Shown::always, Click::selects, nullptr},
    {Kind::webcamStyle, "webcam style", nullptr, "camera.metering.spot", nullptr, Color::webcam,
     Height::secondary, Rows::own, false, std::nullopt, 10, Shown::always, Click::selects, nullptr},
    {Kind::webcamLayout, "layout", nullptr, "camera.viewfinder", nullptr, Color::webcam,
     Height::secondary, Rows::own, false, Gap::webcamLayoutSegment, 6, Shown::whileWebcamLayoutsOn,
     Click::selectsUnlessItsView, nullptr},
    {Kind::audio, nullptr, audioTitle, "waveform", audioSymbol, Color::audio, Height::clips,
     Rows::own, true, Gap::clip, 7, Shown::always, Click::selects, nullptr},
    {Kind::subtitles, "subtitles", nullptr, "captions.bubble.fill", nullptr, Color::metadata,
     Height::secondary, Rows::own, false, Gap::subtitleSegment, 8, Shown::always, Click::selects,
     nullptr},
    {Kind::redactions, "redactions", nullptr, "hand.raised.fill", nullptr, Color::metadata,
     Height::secondary, Rows::privacyItems, false, std::nullopt, 4, Shown::always, Click::selects,
     &redactionsCollapse},
    {Kind::unknown, nullptr, nullptr, "questionmark.square", nullptr, Color::fallback,
     Height::secondary, Rows::own, true, Gap::clip, 10, Shown::always, Click::selects, nullptr},
};

constexpr bool everyKindHasItsRow() {
    constexpr auto& cases = EnumTraits<TimelineTrackKind>::cases;
    // Compared first because the loop runs over the enum's cases and would otherwise index past a
    // shorter table.
    if (std::size(laneKinds) != std::size(cases)) return false;
    // Two things must hold at each position: the row names the case listed there, and that case's
    // numeric value equals the position. Swapping the zoom and punch3D rows, for example, fails at
    // index 1.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        if (laneKinds[i].kind != cases[i].value || static_cast<std::size_t>(cases[i].value) != i)
            return false;
    return true;
}
// A kind added without its row, or a row put in the wrong place, stops the build here instead of
// giving a lane another kind's settings at run time.
static_assert(everyKindHasItsRow(), "one row per TimelineTrackKind, in its order");

}  // namespace

const TimelineLaneKind& timelineLaneKind(TimelineTrackKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    // A value outside the table, including a negative one that the cast turns into a huge index,
    // gets the unknown row. The reference points into the constant table, so it stays valid for
    // the whole run.
    return index < std::size(laneKinds) ? laneKinds[index]
                                        : laneKinds[static_cast<std::size_t>(Kind::unknown)];
}

// Returns the first cursor track in project order, or null when there is none. The pointer leads
// into project.tracks and must not be kept across a change to that list.
const TimelineTrack* cursorVisibilityStripTrack(const TimelineProject& project) {
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == Kind::cursor) return &track;
    return nullptr;
}

bool isCursorVisibilityStripShown(const TimelineProject& project) {
    // When a cursor track exists, its visibility alone decides: a hidden track with three segments
    // still gives false. The segments only count when there is no such track, so that existing
    // ones still get a strip.
    if (const TimelineTrack* track = cursorVisibilityStripTrack(project)) return track->isVisible;
    return !project.cursorVisibilitySegments.empty();
}

}  // namespace vexelo
