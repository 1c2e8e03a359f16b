/*
 * Shows the selected zoom segment, the project's zoom settings and a segment's camera keyframes as
 * inspector cards, and turns what the user changes there into timeline edit operations. The free
 * functions do the arithmetic on segments, regions and levels; ZoomInspector wraps them in rows.
 * Its constructor builds four cards once, and their closures look the project up again at each
 * call, so a change of selection needs no new card; the keyframe card is built for a given list of
 * ids. A row's edit closure returns an operation, or nothing when its segment is gone, and leaves
 * applying it to whoever called; the button actions and the setters go to the store themselves.
 * Many closures hold this, so the inspector must stay at its address for as long as its cards are
 * in use.
 */
#include "Vexelo/Editor/Features/Zoom/ZoomInspector.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Features/Zoom/ZoomKeyframeScale.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineOutputGeometry.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

using Op = TimelineEditOperation;

namespace {

// In seconds. It is the lower end of the length slider and also the floor of
// zoomSegmentLengthLimit, so the slider's range can't turn upside down.
constexpr double minimumZoomLength = 0.08;
constexpr double minimumZoomEase = 0.05;
// A region's side is 1 / level, so these bounds keep sides between 0.25 (level 4) and 4 (level
// 0.25, a region larger than the frame). The level is a divisor in the region functions, so the
// lower bound must stay above zero.
constexpr double minimumZoomLevel = 0.25;
constexpr double maximumZoomLevel = 4;

// Written as !(value > 0) rather than value <= 0 so that NaN gives 0 as well; every comparison
// with NaN is false, and std::min would let it through.
double unitClamped(double value) {
    if (!(value > 0)) return 0;
    return std::min(value, 1.0);
}

std::string secondsText(double seconds) {
    return inspectorSecondsText(seconds, 2);
}

// The result points into the segment's own cameraPath, so it lives no longer than the segment
// passed in. Callers here hold a copy of the segment in a local variable and must not let the
// pointer outlive it.
const TimelineZoomCameraPathTarget* findCameraKeyframe(const TimelineZoomSegment& segment,
                                                       const Uuid& id) {
    for (const TimelineZoomCameraPathTarget& keyframe : segment.cameraPath)
        if (keyframe.id == id) return &keyframe;
    return nullptr;
}

// The order is the picker's order: curveOptions lists the titles from it, curveIndex finds a
// position in it and the edits turn an index back into a curve with it. A curve added to the enum
// has to be added here too, or it can't be picked.
constexpr std::array<TimelineZoomCurve, 5> zoomCurves{
    TimelineZoomCurve::smooth, TimelineZoomCurve::snappy, TimelineZoomCurve::gentle,
    TimelineZoomCurve::linear, TimelineZoomCurve::spring};

std::vector<InspectorPickerOption> curveOptions() {
    std::vector<InspectorPickerOption> options;
    for (TimelineZoomCurve curve : zoomCurves)
        options.push_back({std::string(zoomCurveTitle(curve)), {}, {}});
    return options;
}

// A curve missing from the list would give 5, one past the last option, because std::find then
// returns end().
int curveIndex(TimelineZoomCurve curve) {
    return static_cast<int>(std::find(zoomCurves.begin(), zoomCurves.end(), curve) -
                            zoomCurves.begin());
}

}  // namespace

// Manual needs both coordinates. A segment with only one of them set counts as automatic, although
// zoomRegionForLevel still uses that one coordinate.
TimelineZoomMode zoomSegmentMode(const TimelineZoomSegment& segment) {
    return segment.manualCenterX && segment.manualCenterY ? TimelineZoomMode::manual
                                                          : TimelineZoomMode::automatic;
}

// The width alone decides the level; the height isn't read. The regions built here are square in
// normalized units, so either side would tell the same.
double zoomSegmentLevel(const TimelineZoomSegment& segment) {
    return zoomKeyframeScale(segment.region.width);
}

std::string zoomLevelPercentText(double level) {
    return fmt::format("{}%", inspectorRoundedInteger(level * 100));
}

// A segment whose end lies before its start has length 0 rather than a negative one, which the
// ease limit and the slider rely on.
double zoomSegmentLength(const TimelineZoomSegment& segment) {
    return std::max(0.0, segment.end - segment.start);
}

// The longest the segment may get with its start fixed: up to the nearest segment that starts at
// or after its end, or up to the project's end. A segment from 2 to 4 with others starting at 7
// and 9 may be 5 seconds long; with no others in a project of 20 seconds, 18. A segment that
// starts before this one's end is not counted as a neighbour.
double zoomSegmentLengthLimit(const TimelineProject& project, const TimelineZoomSegment& segment) {
    std::optional<double> next;
    for (const TimelineZoomSegment& other : project.zoomSegments)
        if (other.id != segment.id && other.start >= segment.end)
            next = next ? std::min(*next, other.start) : other.start;
    return std::max(minimumZoomLength, next.value_or(project.duration) - segment.start);
}

// Half the length, so that an ease-in and an ease-out of the same duration fit in the segment
// without overlapping: 1.5 for a segment of 3 seconds. For very short ones the floor wins: a
// length of 0.08 would give 0.04 and gets 0.05.
double zoomSegmentEaseLimit(const TimelineZoomSegment& segment) {
    return std::max(minimumZoomEase, zoomSegmentLength(segment) * 0.5);
}

// The segment's own duration comes first, then the project's. The result is raised to 0.05 and
// then cut to the ease limit: with no override, a project value of 0.8 and a segment of 1 second,
// it is 0.5. Only the returned value is cut; the stored durations stay as they are.
double zoomSegmentEaseValue(const TimelineProject& project, const TimelineZoomSegment& segment) {
    const double ease = std::max(minimumZoomEase, segment.transitionDurationOverride.value_or(
                                                      project.zoomSettings.transitionDuration));
    return std::min(ease, zoomSegmentEaseLimit(segment));
}

// Keeps the centre while the size changes, as far as the frame allows. The centre is chosen for
// each axis on its own: the manual coordinate if there is one, else the middle of the current
// region. Level 2 around (0.9, 0.5) gives a side of 0.5; x would be 0.65 and is pulled back to
// 0.5, so the region ends at the frame's edge, and y is 0.25.
TimelineNormalizedRect zoomRegionForLevel(const TimelineZoomSegment& segment, double level) {
    const TimelineNormalizedRect& r = segment.region;
    const double centerX = segment.manualCenterX.value_or(r.x + r.width * 0.5);
    const double centerY = segment.manualCenterY.value_or(r.y + r.height * 0.5);
    const double side = 1 / std::min(std::max(level, minimumZoomLevel), maximumZoomLevel);
    // The origin's range is 0 to 1 - side while the region fits in the frame, and 1 - side to 0
    // once it is larger, so the frame then stays inside the region. Level 0.25 has side 4 and a
    // range of -3 to 0; around 0.5 the origin is -1.5. Without the min and max the bounds would
    // swap below level 1.
    const double lower = std::min(0.0, 1 - side);
    const double upper = std::max(0.0, 1 - side);
    return {std::min(upper, std::max(lower, centerX - side / 2)),
            std::min(upper, std::max(lower, centerY - side / 2)), side, side};
}

// Both ends count, so a playhead exactly on a segment's start or end is covered.
bool zoomSegmentCoversPlayhead(const TimelineProject& project) {
    return std::any_of(project.zoomSegments.begin(), project.zoomSegments.end(),
                       [&](const TimelineZoomSegment& s) {
                           return s.start <= project.playhead && project.playhead <= s.end;
                       });
}

// A centred square of side 1 / scale: scale 1.8 gives a side of about 0.556 with its origin at
// about 0.222. Below scale 1 the origin turns negative, so the region still surrounds the frame
// evenly.
TimelineNormalizedRect quickZoomRegion(double scale) {
    const double side = 1 / std::min(std::max(scale, minimumZoomLevel), maximumZoomLevel);
    const double origin = (1 - side) * 0.5;
    return {origin, origin, side, side};
}

// The position is linear in the level, not in the region's side, so the ticks are unevenly spaced:
// 0.25x sits at 0, 100% at 0.75 / 3.75 = 0.2, 200% at about 0.47 and 400% at 1. Levels outside the
// range land on the nearer end.
double zoomLevelTickFraction(double level) {
    return std::clamp((level - minimumZoomLevel) / (maximumZoomLevel - minimumZoomLevel), 0.0, 1.0);
}

// The views returned here and by the two description functions point at string literals, so they
// stay valid for the whole run. The return after the switch catches a value outside the named
// curves.
std::string_view zoomCurveTitle(TimelineZoomCurve curve) {
    switch (curve) {
        case TimelineZoomCurve::smooth:
            return "Smooth";
        case TimelineZoomCurve::snappy:
            return "Snappy";
        case TimelineZoomCurve::gentle:
            return "Gentle";
        case TimelineZoomCurve::linear:
            return "Linear";
        case TimelineZoomCurve::spring:
            return "Spring";
    }
    return "Smooth";
}

std::string_view zoomCurveDescription(TimelineZoomCurve curve) {
    switch (curve) {
        case TimelineZoomCurve::smooth:
            return "Soft start, soft settle into the hold. The best all-rounder.";
        case TimelineZoomCurve::snappy:
            return "Fast off the mark with a graceful tail — responsive feel.";
        case TimelineZoomCurve::gentle:
            return "The softest, slowest ease. Pairs well with subtle zooms.";
        case TimelineZoomCurve::linear:
            return "Constant speed, no easing.";
        case TimelineZoomCurve::spring:
            return "Overshoots slightly past the target, then settles back.";
    }
    return {};
}

std::string_view zoomRampStyleDescription(TimelineZoomRampStyle style) {
    switch (style) {
        case TimelineZoomRampStyle::holdInOut:
            return "Hold uses the global ease-in and ease-out animation.";
        case TimelineZoomRampStyle::pushIn:
            return "Push In ramps from full frame to full zoom across the whole segment.";
    }
    return {};
}

// The position matters: the Pan / Reframe card takes entry 0, the Presets card entries 1 and 2.
// The buttons keep a reference to their entry, so the entries must live as long as the program.
// The tooltips spell the scale out, so a changed scale needs a changed text as well.
const std::array<ZoomQuickAdd, 3> zoomQuickAdds{{
    {"Add Pan / Reframe at Playhead", "viewfinder", "reframe", 1.18,
     "Adds a subtle 1.18× reframe at the playhead that follows recorded activity."},
    {"Smooth Zoom", "plus.magnifyingglass", "preset", 1.8,
     "Adds a 1.8× zoom at the playhead for a clear, focused emphasis."},
    {"Gentle Reframe", "viewfinder", "reframe", 1.18,
     "Adds a subtle 1.18× activity-following reframe at the playhead."},
}};

const std::array<ZoomLevelTick, 4> zoomLevelTicks{{
    {"0.25x", 0.25},
    {"100%", 1},
    {"200%", 2},
    {"400%", 4},
}};

// Works on a copy and leaves the segment's stored order alone. The sort is stable, so keyframes at
// the same time keep the order they are stored in, and rows don't swap between two calls.
std::vector<TimelineZoomCameraPathTarget> sortedCameraKeyframes(
    const TimelineZoomSegment& segment) {
    std::vector<TimelineZoomCameraPathTarget> sorted = segment.cameraPath;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.t < b.t; });
    return sorted;
}

// Walks the keyframes in time order and remembers the time before the wanted one, starting from
// the segment's start. With a segment from 2 and keyframes at 3 and 4.5, the second has
// previousTime 3 and gap 1.5; the first has 2 and 1. An unknown id returns the struct's default
// values.
ZoomCameraKeyframeRowValues zoomCameraKeyframeRowValues(const TimelineZoomSegment& segment,
                                                        const Uuid& keyframeID) {
    const std::vector<TimelineZoomCameraPathTarget> sorted = sortedCameraKeyframes(segment);
    ZoomCameraKeyframeRowValues values;
    double previous = segment.start;
    for (const TimelineZoomCameraPathTarget& keyframe : sorted) {
        if (keyframe.id != keyframeID) {
            previous = keyframe.t;
            continue;
        }
        const TimelineNormalizedRect& r = keyframe.region;
        values.previousTime = previous;
        // A keyframe lying before the segment's start would give a negative gap; it gets 0, which
        // also disables its Ease row.
        values.gap = std::max(0.0, keyframe.t - previous);
        // The ease can't be longer than the time since the previous keyframe, so a longer stored
        // or default ease is shown cut to the gap. The stored duration isn't touched and shows in
        // full again when the gap grows.
        values.shownEase =
            std::min(values.gap, keyframe.easeDuration.value_or(zoomKeyframeDefaultEase));
        values.centerX = r.x + r.width / 2;
        values.centerY = r.y + r.height / 2;
        values.scale = zoomKeyframeScale(r.width);
        break;
    }
    return values;
}

// The id keeps the names of the same control apart between the rows of different keyframes.
std::string zoomKeyframeRowName(std::string_view prefix, const Uuid& keyframeID) {
    return std::string(prefix) + keyframeID.uuidString();
}

// --- ZoomInspector

ZoomInspector::ZoomInspector(TimelineEditorStore& store, TimelineEditorState& state,
                             InspectorDisclosureSectionSet& expandedSections,
                             std::function<void(InspectorTab)> focusInspector,
                             std::function<void(const Uuid&)> focusKeyframeRow,
                             ZoomRowWidgets widgets)
    : m_store(store), m_state(state), m_widgets(std::move(widgets)), m_editing{store, state} {
    // The lane editing functions called further down get this m_editing bundle, so its callbacks
    // and the section set have to be in place before the first keyframe action. The section set is
    // held by pointer and stays the caller's; it must outlive the inspector.
    m_editing.focusInspector = std::move(focusInspector);
    m_editing.expandedSections = &expandedSections;
    setFocusKeyframeRow(std::move(focusKeyframeRow));
    // The order must match ZoomInspectorCardKind, because card() uses the enum's value as the
    // index. The segment card copies what it needs from m_widgets while it is built, so m_widgets
    // has to be filled before this, as the initializer list does.
    m_cards.push_back(segmentCard());
    m_cards.push_back(screenMotionCard());
    m_cards.push_back(panReframeCard());
    m_cards.push_back(presetsCard());
}

// There is always something to call afterwards: given an empty function, the inspector notes the
// id in pendingKeyframeScroll instead. Only the latest id is kept, so a second request replaces
// the first.
void ZoomInspector::setFocusKeyframeRow(std::function<void(const Uuid&)> focusKeyframeRow) {
    if (focusKeyframeRow)
        m_editing.focusKeyframeRow = std::move(focusKeyframeRow);
    else
        m_editing.focusKeyframeRow = [this](const Uuid& id) { pendingKeyframeScroll = id; };
}

const TimelineProject& ZoomInspector::project() const {
    return m_store.project();
}

// Returns a copy, not a reference into the project, so callers can keep using the segment and its
// id after an apply has changed the project.
std::optional<TimelineZoomSegment> ZoomInspector::selectedSegment() const {
    return selectedZoomSegment(project());
}

// The segment card is listed only while a segment is selected, though it exists all the time. The
// others keep their order either way.
std::vector<ZoomInspectorCardKind> ZoomInspector::cards() const {
    std::vector<ZoomInspectorCardKind> kinds;
    if (selectedSegment()) kinds.push_back(ZoomInspectorCardKind::segment);
    kinds.insert(kinds.end(), {ZoomInspectorCardKind::screenMotion,
                               ZoomInspectorCardKind::panReframe, ZoomInspectorCardKind::presets});
    return kinds;
}

// Uses at(), so a kind without a card throws std::out_of_range instead of reading past the end.
const InspectorCard& ZoomInspector::card(ZoomInspectorCardKind kind) const {
    return m_cards.at(static_cast<std::size_t>(kind));
}

// --- The segment card

double ZoomInspector::zoomLevel() const {
    const auto segment = selectedSegment();
    // With nothing selected the level reads as 1, shown as 100%, which is also the level that
    // can't be reset.
    return segment ? zoomSegmentLevel(*segment) : 1;
}

std::string ZoomInspector::zoomLevelText() const {
    return zoomLevelPercentText(zoomLevel());
}

// Only builds the operation. The new region is worked out from the segment as it is now, so its
// centre carries over, and a level out of range is clamped in zoomRegionForLevel.
InspectorEdit ZoomInspector::zoomLevelEdit(double level) const {
    const auto segment = selectedSegment();
    if (!segment) return std::nullopt;
    return Op::UpdateZoomSegmentRegion{.id = segment->id,
                                       .region = zoomRegionForLevel(*segment, level)};
}

bool ZoomInspector::canResetZoomLevel() const {
    // The level is computed back from the region's width, so it can miss 1 by a rounding error; an
    // exact comparison could leave the reset enabled for good. A level of 1.0004 counts as reset,
    // one of 1.002 doesn't.
    return selectedSegment() && std::fabs(zoomLevel() - 1) >= 0.001;
}

void ZoomInspector::resetZoomLevel() {
    if (!canResetZoomLevel()) return;
    if (InspectorEdit edit = zoomLevelEdit(1)) m_store.apply(*edit);
}

// Takes an id because the segment may have been removed since the caller learned of it. In that
// case the selected keyframe is cleared as well, so the editor state doesn't go on naming a
// keyframe of a segment that no longer exists. This is why the method isn't const although it
// applies nothing.
InspectorEdit ZoomInspector::zoomModeEdit(const Uuid& segmentID, TimelineZoomMode mode) {
    const std::optional<TimelineZoomSegment> segment = zoomSegmentWithID(project(), segmentID);
    if (!segment) {
        m_state.selectedZoomCameraKeyframeID.reset();
        return std::nullopt;
    }
    return zoomSegmentModeEdit(m_state, *segment, mode == TimelineZoomMode::manual);
}

void ZoomInspector::setZoomMode(const Uuid& segmentID, TimelineZoomMode mode) {
    if (InspectorEdit edit = zoomModeEdit(segmentID, mode)) m_store.apply(*edit);
}

// Takes a position in the picker's own coordinates and stores it as a fraction of the box: 150 in
// a box 300 wide becomes 0.5. A drag beyond the edge is clamped to 0 or 1, and a box not laid out
// yet, with size 0, is divided by 1 instead of by zero.
void ZoomInspector::setManualCenterFromPicker(double x, double y, double boxWidth,
                                              double boxHeight) {
    const auto segment = selectedSegment();
    if (!segment) return;
    m_store.apply(Op::SetZoomSegmentManualCenter{.id = segment->id,
                                                 .x = unitClamped(x / std::max(1.0, boxWidth)),
                                                 .y = unitClamped(y / std::max(1.0, boxHeight))});
}

InspectorCard ZoomInspector::segmentCard() {
    InspectorCard card{.name = "zoomSegmentCard", .title = "Zoom Segment"};
    // The closures in this card hold their own copies of selected and isManual, since these locals
    // are gone when the rows are used. Each call looks the selection up again, so a row never
    // shows a segment that was deselected.
    const auto selected = [this] { return selectedSegment(); };
    const auto isManual = [selected] {
        const auto segment = selected();
        return segment && zoomSegmentMode(*segment) == TimelineZoomMode::manual;
    };
    card.rows.push_back(inspectorWidgetRow(std::string(zoom_row::zoomLevel), m_widgets.zoomLevel));
    // Index 0 is Auto and 1 is Manual, in the options, the getter and the edit alike; reordering
    // the options means changing all three. The edit goes through zoomModeEdit, which looks the
    // segment up by id once more.
    card.rows.push_back(
        {.label = "Zoom mode",
         .name = std::string(zoom_row::zoomMode),
         .control = InspectorPicker{
             {{"Auto", "Follow recorded activity to choose the zoom center", "wand.and.stars"},
              {"Manual", "Choose the zoom center manually in the preview", "scope"}},
             [isManual] { return isManual() ? 1 : 0; },
             [this, selected](int index) -> InspectorEdit {
                 const auto segment = selected();
                 if (!segment) return std::nullopt;
                 return zoomModeEdit(segment->id, index == 1 ? TimelineZoomMode::manual
                                                             : TimelineZoomMode::automatic);
             }}});
    card.rows.push_back(
        inspectorTextRow("zoomModeDescription", [isManual]() -> std::optional<std::string> {
            return isManual() ? "Pick the center in preview." : "Follows recorded activity.";
        }));
    card.rows.push_back(inspectorWidgetRow(std::string(zoom_row::manualCenterPicker),
                                           m_widgets.centerPicker, isManual));
    card.rows.push_back(
        inspectorWidgetRow(std::string(zoom_row::cameraKeyframes), m_widgets.cameraKeyframes));
    card.rows.push_back(
        {.label = "Zoom motion",
         .name = std::string(zoom_row::zoomMotion),
         .control = InspectorPicker{
             {{"Hold", "Hold the zoom after the global ease-in animation", {}},
              {"Push In", "Ramp from the full frame to the zoom across the segment", {}}},
             [selected] {
                 // Push In is index 1; Hold, and also no selection, is index 0. The edit below
                 // maps the indices back the same way.
                 const auto segment = selected();
                 return segment && segment->rampStyle == TimelineZoomRampStyle::pushIn ? 1 : 0;
             },
             [selected](int index) -> InspectorEdit {
                 const auto segment = selected();
                 if (!segment) return std::nullopt;
                 return Op::SetZoomSegmentRampStyle{
                     .id = segment->id,
                     .style = index == 1 ? TimelineZoomRampStyle::pushIn
                                         : TimelineZoomRampStyle::holdInOut};
             }}});
    card.rows.push_back(inspectorTextRow("zoomMotionDescription", [selected] {
        const auto segment = selected();
        return std::optional<std::string>(zoomRampStyleDescription(
            segment ? segment->rampStyle : TimelineZoomRampStyle::holdInOut));
    }));
    // Both fixed bounds are the minimum length, because the upper one depends on the selected
    // segment and its neighbours; the range closure works that out at each call.
    card.rows.push_back(
        {.label = std::string(zoom_row::length),
         .helpText = "Sets this zoom segment's duration without moving its start time.",
         .control = InspectorSlider{
             .minimum = minimumZoomLength,
             .maximum = minimumZoomLength,
             .value =
                 [selected] {
                     const auto segment = selected();
                     return segment ? zoomSegmentLength(*segment) : 0.0;
                 },
             .valueText =
                 [selected] {
                     const auto segment = selected();
                     return secondsText(segment ? zoomSegmentLength(*segment) : 0.0);
                 },
             .edit = [selected](double v) -> InspectorEdit {
                 const auto segment = selected();
                 if (!segment) return std::nullopt;
                 // The start is passed on unchanged and only the end moves: for a start at 2, a
                 // slider value of 3 asks for 2 to 5. zoomSegmentLengthLimit also measures from
                 // the start, so the slider's top value ends right at the next segment or the
                 // project's end.
                 return Op::SetZoomSegmentRange{.id = segment->id,
                                                .start = segment->start,
                                                .end = segment->start + v,
                                                .mode = TimelineClipEditMode::trimEnd};
             },
             .range =
                 [this, selected] {
                     const auto segment = selected();
                     return std::pair{
                         minimumZoomLength,
                         segment ? zoomSegmentLengthLimit(project(), *segment) : minimumZoomLength};
                 },
             .systemImage = "arrow.left.and.right"}});
    // Shows the ease as zoomSegmentEaseValue cuts it, so the value always lies within this
    // slider's range, including for a segment that takes the project's duration. An edit sets a
    // duration for this segment alone.
    card.rows.push_back(
        {.label = std::string(zoom_row::animationSpeed),
         .helpText = "Sets this segment's ease-in/ease-out duration. Lower values move faster; "
                     "higher values move slower.",
         .control = InspectorSlider{
             .minimum = minimumZoomEase,
             .maximum = minimumZoomEase,
             .value =
                 [this, selected] {
                     const auto segment = selected();
                     return segment ? zoomSegmentEaseValue(project(), *segment) : minimumZoomEase;
                 },
             .valueText =
                 [this, selected] {
                     const auto segment = selected();
                     return secondsText(segment ? zoomSegmentEaseValue(project(), *segment)
                                                : minimumZoomEase);
                 },
             .edit = [selected](double v) -> InspectorEdit {
                 const auto segment = selected();
                 if (!segment) return std::nullopt;
                 return Op::SetZoomSegmentTransitionDuration{.id = segment->id, .duration = v};
             },
             .range =
                 [selected] {
                     const auto segment = selected();
                     return std::pair{minimumZoomEase,
                                      segment ? zoomSegmentEaseLimit(*segment) : minimumZoomEase};
                 },
             .systemImage = "speedometer"}});
    // The index means a position in zoomCurves for the options, the getter and the edit. An index
    // outside the list makes at() throw.
    card.rows.push_back(
        {.label = "Curve",
         .name = std::string(zoom_row::curve),
         .control = InspectorPicker{.options = curveOptions(),
                                    .selected =
                                        [selected] {
                                            const auto segment = selected();
                                            return segment ? curveIndex(segment->curve) : 0;
                                        },
                                    .edit = [selected](int index) -> InspectorEdit {
                                        const auto segment = selected();
                                        if (!segment) return std::nullopt;
                                        return Op::SetZoomSegmentCurve{
                                            .id = segment->id, .curve = zoomCurves.at(index)};
                                    },
                                    .menu = true}});
    card.rows.push_back(inspectorTextRow("zoomCurveDescription", [selected] {
        const auto segment = selected();
        return std::optional<std::string>(
            zoomCurveDescription(segment ? segment->curve : TimelineZoomCurve::smooth));
    }));
    card.rows.push_back({.label = std::string(zoom_row::textClarity),
                         .helpText = "Prioritize crisp text while this zoom is active",
                         .control = InspectorToggle{.systemImage = "textformat.size",
                                                    .size = InspectorToggleSize::regular,
                                                    .fillWidth = false,
                                                    .isOn =
                                                        [selected] {
                                                            const auto segment = selected();
                                                            return segment &&
                                                                   segment->textClarityEnabled;
                                                        },
                                                    .edit = [selected](bool on) -> InspectorEdit {
                                                        const auto segment = selected();
                                                        if (!segment) return std::nullopt;
                                                        return Op::SetZoomSegmentTextClarity{
                                                            .id = segment->id, .enabled = on};
                                                    }}});
    return card;
}

// --- Screen Motion, Pan / Reframe and Presets

InspectorCard ZoomInspector::screenMotionCard() {
    InspectorCard card{
        .name = "screenMotionCard", .title = "Screen Motion", .subtitle = "Global motion feel."};
    // This belongs to the whole project and doesn't depend on the selection. A segment without its
    // own duration takes this value in zoomSegmentEaseValue, so moving it also moves the Animation
    // speed shown for such a segment, up to half its length.
    card.rows.push_back(
        {.label = std::string(zoom_row::smoothness),
         .helpText = "Base ease-in / ease-out duration (measured at a 2× zoom). Each segment "
                     "auto-scales this with its zoom level, so bigger zooms ease in over a longer "
                     "time and don't feel rushed.",
         .control = InspectorSlider{
             .minimum = TimelineZoomSettings::minimumTransitionDuration,
             .maximum = TimelineZoomSettings::maximumTransitionDuration,
             .value = [this] { return project().zoomSettings.transitionDuration; },
             .valueText = [this] { return secondsText(project().zoomSettings.transitionDuration); },
             .edit = [](double v) -> InspectorEdit {
                 TimelineZoomSettings settings;
                 settings.transitionDuration =
                     std::clamp(v, TimelineZoomSettings::minimumTransitionDuration,
                                TimelineZoomSettings::maximumTransitionDuration);
                 return Op::SetZoomSettings{settings};
             },
             .systemImage = "waveform.path.ecg"}});
    card.rows.push_back(
        inspectorCaptionRow("Applies to every screen zoom and pan/reframe segment."));
    return card;
}

InspectorCard ZoomInspector::panReframeCard() {
    InspectorCard card{.name = "panReframeCard",
                       .title = "Pan / Reframe",
                       .subtitle = "Add a subtle camera move without a hard zoom."};
    card.rows.push_back(inspectorButtonsRow(
        std::string(zoom_row::panReframeButton),
        {.buttons = {quickAddButton(zoomQuickAdds[0])}, .minimumTitleScale = 0.6},
        [this] { return canQuickAdd(); }));
    // The message appears under exactly the opposite condition to canQuickAdd, so it explains why
    // no quick add is on offer. Both must go on using the same test of the playhead.
    card.rows.push_back(
        inspectorTextRow("zoomCoveredMessage", [this]() -> std::optional<std::string> {
            if (!zoomSegmentCoversPlayhead(project())) return std::nullopt;
            return std::string(coveredMessage);
        }));
    card.rows.push_back(inspectorTextRow(
        "panReframeNote", [this] { return std::optional<std::string>(panReframeNote()); }));
    return card;
}

InspectorCard ZoomInspector::presetsCard() {
    InspectorCard card{.name = "zoomPresetsCard",
                       .title = "Presets",
                       .subtitle = "Fast zoom and reframe recipes."};
    // The two share the row equally, whatever their titles' lengths.
    card.rows.push_back(inspectorButtonsRow(
        std::string(zoom_row::presetButtons),
        {.buttons = {quickAddButton(zoomQuickAdds[1]), quickAddButton(zoomQuickAdds[2])},
         .minimumTitleScale = 0.6},
        [this] { return canQuickAdd(); }));
    return card;
}

// Adds as the lane does, in two steps: the segment, then its region.
InspectorButton ZoomInspector::quickAddButton(const ZoomQuickAdd& add) {
    // The action holds a reference to the entry, not a copy, so only entries that outlive the card
    // may be passed, such as those of zoomQuickAdds. Whether a segment was really added is not
    // reported by the button.
    return {.title = std::string(add.title),
            .systemImage = std::string(add.systemImage),
            .helpText = std::string(add.tooltip),
            .action = [this, &add] { addQuickZoom(add.source, add.scale); }};
}

// Asked by the rows, not by addQuickZoom, which applies its operation without looking at the
// playhead's surroundings. Other callers have to ask first if they want the same rule.
bool ZoomInspector::canQuickAdd() const {
    return !zoomSegmentCoversPlayhead(project());
}

std::string ZoomInspector::panReframeNote() const {
    if (selectedSegment())
        return "Pan/Reframe uses the existing zoom segment model with a gentle scale and automatic "
               "activity-following center.";
    return "Use this for calm camera reframing. Select the segment to switch between Auto "
           "activity-follow and Manual center.";
}

// Returns true only if a new segment was made and given its region.
bool ZoomInspector::addQuickZoom(std::string_view source, double scale) {
    // The selection and the count have to be read before the add, since project() gives the
    // store's current project and afterwards there is nothing left to compare with.
    const std::optional<Uuid> before = project().selectedZoomSegmentID;
    const std::size_t countBefore = project().zoomSegments.size();
    m_store.apply(Op::AddZoomSegment{.at = project().playhead, .source = std::string(source)});
    // The add selects what it made; a full lane makes nothing, and the segment selected before
    // is then left as it was.
    const auto added = selectedSegment();
    // All three tests guard the region update below: without a new, newly selected segment it
    // would resize one the user already had. The count shows whether anything was added, and the
    // id shows whether the selection moved to it.
    if (!added || project().zoomSegments.size() == countBefore || (before && added->id == *before))
        return false;
    m_store.apply(Op::UpdateZoomSegmentRegion{.id = added->id, .region = quickZoomRegion(scale)});
    return true;
}

// --- Camera keyframes

bool ZoomInspector::canAddCameraKeyframeAtPlayhead(const Uuid& segmentID) const {
    // Goes by the segment's id rather than the selection, because the keyframe card is tied to one
    // segment. Both ends count as inside, as in zoomSegmentCoversPlayhead, and an unknown segment
    // gives false.
    const std::optional<TimelineZoomSegment> segment = zoomSegmentWithID(project(), segmentID);
    const double playhead = project().playhead;
    return segment && segment->start <= playhead && playhead <= segment->end;
}

// Passes the playhead on as it is. The test whether it lies in the segment is made by the button's
// blocker through canAddCameraKeyframeAtPlayhead.
void ZoomInspector::addCameraKeyframeAtPlayhead(const Uuid& segmentID) {
    addCameraKeyframe(segmentID, project().playhead);
}

void ZoomInspector::addCameraKeyframe(const Uuid& segmentID, double time) {
    if (const std::optional<TimelineZoomSegment> segment = zoomSegmentWithID(project(), segmentID))
        insertZoomCameraKeyframe(m_editing, *segment, time);
}

void ZoomInspector::focusCameraKeyframe(const Uuid& segmentID, const Uuid& keyframeID) {
    const std::optional<TimelineZoomSegment> segment = zoomSegmentWithID(project(), segmentID);
    if (!segment) return;
    // The pointer refers to the local copy of the segment, which lives until the method returns,
    // so it stays valid even if the edit changes the project.
    if (const TimelineZoomCameraPathTarget* keyframe = findCameraKeyframe(*segment, keyframeID))
        editZoomCameraKeyframe(m_editing, *keyframe, *segment);
}

void ZoomInspector::deleteCameraKeyframe(const Uuid& segmentID, const Uuid& keyframeID) {
    removeZoomCameraKeyframe(m_editing, segmentID, keyframeID);
}

// False for every id while no keyframe is selected.
bool ZoomInspector::isCameraKeyframeSelected(const Uuid& keyframeID) const {
    return m_state.selectedZoomCameraKeyframeID == keyframeID;
}

// The segment's id and the keyframe ids are fixed when the card is built, so it keeps to its
// segment when the selection moves. Values stay current through the getters, but a keyframe that
// is added or removed needs a new card. The rows follow the order of keyframeIDs; nothing is
// sorted here.
InspectorCard ZoomInspector::cameraKeyframeCard(const Uuid& segmentID,
                                                const std::vector<Uuid>& keyframeIDs) {
    InspectorCard card{.name = "cameraKeyframeCard",
                       .title = "Keyframes",
                       .subtitle = "Animate position and zoom inside this segment."};
    card.disclosure =
        InspectorDisclosure{.section = InspectorDisclosureSectionID::zoomKeyframes,
                            .summary = [this, segmentID]() -> std::optional<std::string> {
                                const std::optional<TimelineZoomSegment> segment =
                                    zoomSegmentWithID(project(), segmentID);
                                // A segment that is gone reads the same as one without keyframes,
                                // so the summary never fails; otherwise it is the plain count,
                                // such as 3.
                                if (!segment || segment->cameraPath.empty()) return "None";
                                return std::to_string(segment->cameraPath.size());
                            },
                            .collapsedName = "cameraKeyframeCardCollapsed",
                            .expandedName = "cameraKeyframeCardExpanded"};
    constexpr std::string_view addKeyframeHelp =
        "Capture the current camera position and zoom at the playhead.";
    card.rows.push_back(inspectorButtonsRow(
        std::string(zoom_row::addKeyframeButton),
        {.buttons = {{.title = "Add Keyframe at Playhead",
                      .name = std::string(zoom_row::addKeyframeButton),
                      .systemImage = "diamond.fill",
                      .helpText = std::string(addKeyframeHelp),
                      // A disabled button says why, and what to do.
                      .blocker = [this, segmentID]() -> std::optional<std::string> {
                          if (canAddCameraKeyframeAtPlayhead(segmentID)) return std::nullopt;
                          return "The playhead is outside this zoom segment. Move the playhead "
                                 "into the segment to add a keyframe there.";
                      },
                      .action = [this, segmentID] { addCameraKeyframeAtPlayhead(segmentID); }}},
         .minimumTitleScale = 0.6}));
    card.rows.push_back({.label = "Start",
                         .name = "zoomKeyframeStartNote",
                         .control = InspectorGroup{
                             .spacing = 3,
                             .rows = {inspectorCaptionRow(
                                 "The segment's Zoom Level and Auto/Manual framing define the "
                                 "camera before its first keyframe.")}}});
    InspectorRow hint = inspectorCaptionRow(
        "Add a keyframe, then change its position or zoom. Motion eases "
        "into each keyframe.");
    hint.name = "zoomKeyframeHint";
    // Shown until the first keyframe exists. The condition is checked at each call, so the hint
    // can go away without a new card.
    hint.shown = [this, segmentID] {
        const std::optional<TimelineZoomSegment> segment = zoomSegmentWithID(project(), segmentID);
        return !segment || segment->cameraPath.empty();
    };
    card.rows.push_back(std::move(hint));

    for (const Uuid& id : keyframeIDs) {
        // Every getter finds the keyframe again by its id; a row whose keyframe went away shows
        // defaults and sends nothing until the card is rebuilt.
        const auto keyframe = [this, segmentID,
                               id]() -> std::optional<TimelineZoomCameraPathTarget> {
            const std::optional<TimelineZoomSegment> segment =
                zoomSegmentWithID(project(), segmentID);
            if (!segment) return std::nullopt;
            const TimelineZoomCameraPathTarget* found = findCameraKeyframe(*segment, id);
            if (!found) return std::nullopt;
            // Has to return a copy: found points into the local segment, which is destroyed when
            // this closure returns.
            return *found;
        };
        // Sorts the path and works out the row's numbers at each call, so a moved neighbour
        // changes this row's gap and ease too. If the segment or the keyframe is gone, the result
        // is the default values.
        const auto values = [this, segmentID, id] {
            const std::optional<TimelineZoomSegment> segment =
                zoomSegmentWithID(project(), segmentID);
            return segment ? zoomCameraKeyframeRowValues(*segment, id)
                           : ZoomCameraKeyframeRowValues{};
        };
        // An edit sends the centre and the scale together, so a field that changes one of them
        // must supply the other two. The fields read those at the moment of the edit, not when the
        // card is built; otherwise changing X would undo an earlier change of Y or of the level.
        const auto regionEdit = [segmentID, id](double cx, double cy,
                                                double scale) -> InspectorEdit {
            return zoomCameraKeyframeRegionEdit(segmentID, id, cx, cy, scale);
        };
        InspectorGroup fields{.axis = InspectorGroupAxis::horizontal, .spacing = 8};
        // The time is on the project's timeline, like the playhead, not counted from the segment's
        // start: in a segment starting at 2, a keyframe one second in shows 3.
        fields.rows.push_back({.label = "Time",
                               .name = zoomKeyframeRowName(zoom_row::keyframeTimePrefix, id),
                               .control = InspectorNumberField{
                                   .unit = "s",
                                   .value = [keyframe] { return keyframe() ? keyframe()->t : 0.0; },
                                   .edit = [keyframe, segmentID, id](double t) -> InspectorEdit {
                                       if (!keyframe()) return std::nullopt;
                                       return Op::MoveZoomCameraKeyframe{
                                           .segmentID = segmentID, .id = id, .t = t};
                                   }}});
        fields.rows.push_back(
            {.label = "X",
             .name = zoomKeyframeRowName(zoom_row::keyframeXPrefix, id),
             .control = InspectorNumberField{
                 .unit = "%",
                 .value = [values] { return values().centerX * 100; },
                 .edit = [keyframe, values, regionEdit](double v) -> InspectorEdit {
                     // Without this test a missing keyframe would have its default values sent as
                     // if they were its real position and scale.
                     if (!keyframe()) return std::nullopt;
                     const ZoomCameraKeyframeRowValues now = values();
                     // The field shows percent and the region uses fractions: 37.5 typed here
                     // becomes a centre of 0.375, with the vertical centre and the scale kept.
                     return regionEdit(v / 100, now.centerY, now.scale);
                 }}});
        fields.rows.push_back(
            {.label = "Y",
             .name = zoomKeyframeRowName(zoom_row::keyframeYPrefix, id),
             .control = InspectorNumberField{
                 .unit = "%",
                 .value = [values] { return values().centerY * 100; },
                 .edit = [keyframe, values, regionEdit](double v) -> InspectorEdit {
                     if (!keyframe()) return std::nullopt;
                     const ZoomCameraKeyframeRowValues now = values();
                     return regionEdit(now.centerX, v / 100, now.scale);
                 }}});

        InspectorGroup row{.spacing = 9};
        // The header comes from a factory that may be unset; the row then gets a null widget,
        // since calling an empty function would throw.
        row.rows.push_back(
            inspectorWidgetRow(zoomKeyframeRowName(zoom_row::keyframeHeaderPrefix, id),
                               m_widgets.keyframeHeader ? m_widgets.keyframeHeader(id) : nullptr));
        row.rows.push_back(
            {.name = "zoomKeyframeFields/" + id.uuidString(), .control = std::move(fields)});
        // Uses the same bounds as the segment's level, and changes the size around the keyframe's
        // current centre.
        row.rows.push_back(
            {.label = "Zoom Level",
             .name = zoomKeyframeRowName(zoom_row::keyframeLevelPrefix, id),
             .control = InspectorSlider{
                 .minimum = minimumZoomLevel,
                 .maximum = maximumZoomLevel,
                 .value = [values] { return values().scale; },
                 .valueText = [values] { return zoomLevelPercentText(values().scale); },
                 .edit = [keyframe, values, regionEdit](double level) -> InspectorEdit {
                     if (!keyframe()) return std::nullopt;
                     const ZoomCameraKeyframeRowValues now = values();
                     return regionEdit(now.centerX, now.centerY, level);
                 },
                 .systemImage = "magnifyingglass"}});
        // The slider runs up to the gap since the previous keyframe or the segment's start: 0 to
        // 1.5 for a keyframe at 4.5 after one at 3. With no gap, as for a keyframe right on the
        // segment's start, the range is still 0 to 0.01, so it never has zero width, and the row
        // is disabled.
        row.rows.push_back({.label = "Ease",
                            .name = zoomKeyframeRowName(zoom_row::keyframeEasePrefix, id),
                            .control = InspectorSlider{
                                .minimum = 0,
                                .maximum = 0.01,
                                .value = [values] { return values().shownEase; },
                                .valueText = [values] { return secondsText(values().shownEase); },
                                .edit = [keyframe, segmentID, id](double v) -> InspectorEdit {
                                    if (!keyframe()) return std::nullopt;
                                    return Op::SetZoomCameraKeyframeEase{
                                        .segmentID = segmentID, .id = id, .duration = v};
                                },
                                .range =
                                    [values] {
                                        return std::pair{0.0, std::max(0.01, values().gap)};
                                    },
                                .systemImage = "timelapse"},
                            .enabled = [values] { return values().gap > 0; }});
        row.rows.push_back(
            {.label = "Curve",
             .name = zoomKeyframeRowName(zoom_row::keyframeCurvePrefix, id),
             .control = InspectorPicker{
                 .options = curveOptions(),
                 .selected =
                     [keyframe] {
                         const auto k = keyframe();
                         // A keyframe without a curve of its own shows as Smooth, and so does one
                         // that is gone. Showing it stores nothing; the keyframe gets a curve only
                         // when one is picked.
                         return curveIndex(k ? k->curve.value_or(TimelineZoomCurve::smooth)
                                             : TimelineZoomCurve::smooth);
                     },
                 .edit = [keyframe, segmentID, id](int index) -> InspectorEdit {
                     if (!keyframe()) return std::nullopt;
                     return Op::SetZoomCameraKeyframeCurve{
                         .segmentID = segmentID, .id = id, .curve = zoomCurves.at(index)};
                 },
                 .menu = true}});
        // Each keyframe becomes a single row of the card that holds the group built above, and its
        // name carries the keyframe's id so that the row can be told apart from the others.
        card.rows.push_back(
            {.name = zoomKeyframeRowName(zoom_row::keyframePrefix, id), .control = std::move(row)});
    }
    return card;
}

}  // namespace vexelo
