#pragma once

// The Zoom tab of the inspector without its widgets: the editor of the selected zoom segment,
// its camera keyframes card and the "Screen Motion", "Pan / Reframe" and "Presets" cards, as
// tables of rows over the card kit. Getters read the store's project when called and setters
// read it again at the moment of the edit, so nothing here keeps a copy of the model.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Editor/Features/Zoom/ZoomKeyframeActions.h"
#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Editor/Session/InspectorTab.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineEditorState;
struct TimelineProject;

enum class TimelineZoomMode { automatic, manual };

// Manual when both coordinates of the manual centre are set.
TimelineZoomMode zoomSegmentMode(const TimelineZoomSegment& segment);
// The magnification the region stands for, 0.25…4 (4 for widths of 0.08 or less).
double zoomSegmentLevel(const TimelineZoomSegment& segment);
// 100 × level rounded half away from zero, then "%".
std::string zoomLevelPercentText(double level);
double zoomSegmentLength(const TimelineZoomSegment& segment);
// From the segment's start to the next segment starting at or after its end (the project's end
// without one), at least 0.08.
double zoomSegmentLengthLimit(const TimelineProject& project, const TimelineZoomSegment& segment);
// Half the length, at least 0.05.
double zoomSegmentEaseLimit(const TimelineZoomSegment& segment);
// The override, else the project's smoothness, at least 0.05 and at most the ease limit.
double zoomSegmentEaseValue(const TimelineProject& project, const TimelineZoomSegment& segment);
// The square region of that level around the segment's (manual) centre, pushed back inside the
// frame for levels of 1 or more; below 1 it covers the frame.
TimelineNormalizedRect zoomRegionForLevel(const TimelineZoomSegment& segment, double level);
// Whether a zoom segment covers the playhead, both ends included.
bool zoomSegmentCoversPlayhead(const TimelineProject& project);
// The centred square region of a quick add's scale.
TimelineNormalizedRect quickZoomRegion(double scale);
// Where a level's tick sits across the slider, 0…1.
double zoomLevelTickFraction(double level);

std::string_view zoomCurveTitle(TimelineZoomCurve curve);
std::string_view zoomCurveDescription(TimelineZoomCurve curve);
std::string_view zoomRampStyleDescription(TimelineZoomRampStyle style);

struct ZoomQuickAdd {
    std::string_view title;
    std::string_view systemImage;
    std::string_view source;
    double scale = 1;
    std::string_view tooltip;
};
// The Pan / Reframe card's button, then the two presets.
extern const std::array<ZoomQuickAdd, 3> zoomQuickAdds;

struct ZoomLevelTick {
    std::string_view label;
    double level = 1;
};
extern const std::array<ZoomLevelTick, 4> zoomLevelTicks;

// What a keyframe row shows, for the keyframe at `index` of the segment's path sorted by time.
struct ZoomCameraKeyframeRowValues {
    double previousTime = 0;
    double gap = 0;
    double shownEase = 0;
    double centerX = 0.5;
    double centerY = 0.5;
    double scale = 1;
};
// The path sorted by time; equal times keep their stored order.
std::vector<TimelineZoomCameraPathTarget> sortedCameraKeyframes(const TimelineZoomSegment& segment);
ZoomCameraKeyframeRowValues zoomCameraKeyframeRowValues(const TimelineZoomSegment& segment,
                                                        const Uuid& keyframeID);

// The object names of the rows: those the Zoom tab's view draws, and those the tests and the
// view look up.
namespace zoom_row {
inline constexpr std::string_view zoomLevel = "zoomLevelRow";
inline constexpr std::string_view zoomMode = "zoomModePicker";
inline constexpr std::string_view manualCenterPicker = "manualCenterPicker";
inline constexpr std::string_view cameraKeyframes = "cameraKeyframes";
inline constexpr std::string_view zoomMotion = "zoomMotionPicker";
inline constexpr std::string_view length = "Length";
inline constexpr std::string_view animationSpeed = "Animation Speed";
inline constexpr std::string_view curve = "zoomCurvePicker";
inline constexpr std::string_view textClarity = "Text Clarity";
inline constexpr std::string_view smoothness = "Zoom Smoothness";
inline constexpr std::string_view panReframeButton = "panReframeButton";
inline constexpr std::string_view presetButtons = "zoomPresetButtons";
inline constexpr std::string_view addKeyframeButton = "addZoomKeyframeButton";
// Per keyframe, followed by the keyframe's id.
inline constexpr std::string_view keyframePrefix = "zoomKeyframe/";
inline constexpr std::string_view keyframeHeaderPrefix = "zoomKeyframeHeader/";
inline constexpr std::string_view keyframeTimePrefix = "zoomKeyframeTime/";
inline constexpr std::string_view keyframeXPrefix = "zoomKeyframeX/";
inline constexpr std::string_view keyframeYPrefix = "zoomKeyframeY/";
inline constexpr std::string_view keyframeLevelPrefix = "zoomKeyframeLevel/";
inline constexpr std::string_view keyframeEasePrefix = "zoomKeyframeEase/";
inline constexpr std::string_view keyframeCurvePrefix = "zoomKeyframeCurve/";
}  // namespace zoom_row
std::string zoomKeyframeRowName(std::string_view prefix, const Uuid& keyframeID);

enum class ZoomInspectorCardKind { segment, screenMotion, panReframe, presets };

// The widgets of the rows only the tab's view draws: the zoom level's paced slider with its
// ticks, the manual centre picker, the place of the keyframes card, and a keyframe's header line.
struct ZoomRowWidgets {
    std::shared_ptr<const InspectorWidgetMaker> zoomLevel;
    std::shared_ptr<const InspectorWidgetMaker> centerPicker;
    std::shared_ptr<const InspectorWidgetMaker> cameraKeyframes;
    std::function<std::shared_ptr<const InspectorWidgetMaker>(const Uuid& keyframeID)>
        keyframeHeader;
};

class ZoomInspector {
public:
    // `state` holds the selected camera keyframe; `expandedSections` the inspector's open
    // disclosure sections; `focusInspector` shows a tab (the Zoom tab, after a keyframe focus);
    // `focusKeyframeRow` asks the editor to scroll to a keyframe's row (empty: the row is left
    // in `pendingKeyframeScroll` for this tab's own view); `widgets` the view's row widgets.
    ZoomInspector(TimelineEditorStore& store, TimelineEditorState& state,
                  InspectorDisclosureSectionSet& expandedSections,
                  std::function<void(InspectorTab)> focusInspector = {},
                  std::function<void(const Uuid&)> focusKeyframeRow = {},
                  ZoomRowWidgets widgets = {});
    ZoomInspector(const ZoomInspector&) = delete;
    ZoomInspector& operator=(const ZoomInspector&) = delete;

    TimelineEditorStore& store() const { return m_store; }
    TimelineEditorState& state() const { return m_state; }

    std::optional<TimelineZoomSegment> selectedSegment() const;
    // The cards shown now, in order: the segment card only while a segment is selected.
    std::vector<ZoomInspectorCardKind> cards() const;
    const InspectorCard& card(ZoomInspectorCardKind kind) const;
    // The keyframes card of the segment with rows for those keyframes (the caller rebuilds it
    // when the segment or its list of keyframes changes).
    InspectorCard cameraKeyframeCard(const Uuid& segmentID, const std::vector<Uuid>& keyframeIDs);

    // --- Zoom level of the selected segment
    double zoomLevel() const;
    std::string zoomLevelText() const;
    // The edit that sets the selected segment's level; none without a selection.
    InspectorEdit zoomLevelEdit(double level) const;
    bool canResetZoomLevel() const;
    void resetZoomLevel();

    // --- Mode and the manual centre
    // Clears the selected camera keyframe, then sets the manual centre to the region's centre
    // (manual) or clears it (auto). The edit form is the mode picker's.
    void setZoomMode(const Uuid& segmentID, TimelineZoomMode mode);
    InspectorEdit zoomModeEdit(const Uuid& segmentID, TimelineZoomMode mode);
    // A press or drag at `x`, `y` in a box of that size: the manual centre, each fraction of the
    // box limited to 0…1.
    void setManualCenterFromPicker(double x, double y, double boxWidth, double boxHeight);

    // --- Quick adds
    // Adds a zoom segment at the playhead and gives it the centred region of `scale`; when the
    // lane has no room nothing is added and the selection stays. Returns whether it added one.
    bool addQuickZoom(std::string_view source, double scale);
    bool canQuickAdd() const;
    static constexpr std::string_view coveredMessage =
        "A zoom or reframe segment already covers the playhead.";
    std::string panReframeNote() const;

    // --- Camera keyframes
    bool canAddCameraKeyframeAtPlayhead(const Uuid& segmentID) const;
    void addCameraKeyframeAtPlayhead(const Uuid& segmentID);
    // Adds a keyframe at `time` limited to the segment, then focuses the keyframe nearest it
    // (the one already there when the time was taken).
    void addCameraKeyframe(const Uuid& segmentID, double time);
    void focusCameraKeyframe(const Uuid& segmentID, const Uuid& keyframeID);
    void deleteCameraKeyframe(const Uuid& segmentID, const Uuid& keyframeID);
    bool isCameraKeyframeSelected(const Uuid& keyframeID) const;
    // Where a keyframe focus asks for its row to be scrolled to (the editor's inspector panel).
    void setFocusKeyframeRow(std::function<void(const Uuid&)> focusKeyframeRow);
    // The keyframe whose row the inspector is to scroll to, while no editor serves the focus;
    // the view clears it when it has.
    std::optional<Uuid> pendingKeyframeScroll;

private:
    const TimelineProject& project() const;
    InspectorCard segmentCard();
    InspectorCard screenMotionCard();
    InspectorCard panReframeCard();
    InspectorCard presetsCard();
    InspectorButton quickAddButton(const ZoomQuickAdd& add);

    TimelineEditorStore& m_store;
    TimelineEditorState& m_state;
    ZoomRowWidgets m_widgets;
    // The keyframe actions the zoom lane runs too.
    ZoomEditing m_editing;
    std::vector<InspectorCard> m_cards;
};

}  // namespace vexelo
