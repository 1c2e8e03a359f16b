#pragma once

// What the zoom lane and the Zoom tab do alike to a zoom segment and its camera keyframes: open a
// keyframe for editing, add one at a time, remove one, switch the framing mode and end the project
// at a segment's end; and the edits of the keyframe editor's fields. Each change is one edit
// through the store. Lives on the store's thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/InspectorTab.h"
#include "Vexelo/Editor/Session/TimelineClickModifiers.h"
#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo {

class TimelineEditorStore;
struct EditorContext;
struct TimelineEditorState;
struct TimelineProject;

// The editor's parts a zoom action reaches; every function may stay empty (tests).
struct ZoomEditing {
    TimelineEditorStore& store;
    TimelineEditorState& state;
    // Saves the editing state at once.
    std::function<void()> save;
    // Shows a tab in the inspector.
    std::function<void(InspectorTab)> focusInspector;
    // The editor's selection rules for item clicks; empty: the timeline's plain rules.
    TimelineItemClickHandler itemClick;
    // A lane drag starts (true) or ends (false).
    std::function<void(bool)> setItemDragging;
    // The inspector's open sections; none in tests that have no inspector.
    InspectorDisclosureSectionSet* expandedSections = nullptr;
    // Asks the inspector to scroll the keyframe's row into view.
    std::function<void(const Uuid&)> focusKeyframeRow;

    // The ports of `context`, read when called: the context must outlive the result.
    static ZoomEditing of(EditorContext& context, InspectorDisclosureSectionSet* expandedSections);
};

// The project's zoom segment with `id`, as the project holds it now.
std::optional<TimelineZoomSegment> zoomSegmentWithID(const TimelineProject& project,
                                                     const Uuid& id);

// The zoom factor of a region `width` wide: 4 at 0.08 or less, else 1 / width within 0.25…4.
double zoomFactorOfRegion(const TimelineNormalizedRect& region);

// Selects the keyframe and its segment, opens the Keyframes section, moves the playhead to the
// keyframe, shows the Zoom tab and scrolls to the keyframe's row.
void editZoomCameraKeyframe(ZoomEditing& editing, const TimelineZoomCameraPathTarget& keyframe,
                            const TimelineZoomSegment& segment);
// Adds a keyframe at `time` kept inside the segment, then opens the segment's keyframe nearest
// that time (the first on ties).
void insertZoomCameraKeyframe(ZoomEditing& editing, const TimelineZoomSegment& segment,
                              double time);
// Deletes the keyframe; it is no longer the selected one.
void removeZoomCameraKeyframe(ZoomEditing& editing, const Uuid& segmentID, const Uuid& keyframeID);
// Manual framing centres on the segment's region; auto clears the centre. Closes any keyframe
// open in the inspector. The edit form is the mode picker's.
TimelineEditOperation zoomSegmentModeEdit(TimelineEditorState& state,
                                          const TimelineZoomSegment& segment, bool manual);
void setZoomSegmentMode(ZoomEditing& editing, const TimelineZoomSegment& segment, bool manual);
// The project ends where the segment ends, saved at once.
void setProjectEndToZoomSegmentEnd(ZoomEditing& editing, const TimelineZoomSegment& segment);

// ---- The keyframe editor's fields. Number texts convert whole ("12.5", not " 12.5" nor "12s");
// a text that does not convert applies nothing. Each returns whether it applied an edit.
std::optional<double> zoomKeyframeFieldNumber(std::string_view text);
bool applyZoomCameraKeyframeTime(ZoomEditing& editing, const Uuid& segmentID,
                                 const TimelineZoomCameraPathTarget& keyframe,
                                 std::string_view text);
// The keyframe's region centred on `centerX`, `centerY` (each within 0…1, NaN the middle) at
// that zoom factor.
TimelineEditOperation zoomCameraKeyframeRegionEdit(const Uuid& segmentID, const Uuid& keyframeID,
                                                   double centerX, double centerY, double factor);
// X and Y are percentages of the frame; the other coordinate and the zoom factor stay.
bool applyZoomCameraKeyframeCenterX(ZoomEditing& editing, const Uuid& segmentID,
                                    const TimelineZoomCameraPathTarget& keyframe,
                                    std::string_view text);
bool applyZoomCameraKeyframeCenterY(ZoomEditing& editing, const Uuid& segmentID,
                                    const TimelineZoomCameraPathTarget& keyframe,
                                    std::string_view text);
// The centre stays.
bool applyZoomCameraKeyframeLevel(ZoomEditing& editing, const Uuid& segmentID,
                                  const TimelineZoomCameraPathTarget& keyframe, double level);
bool applyZoomCameraKeyframeEase(ZoomEditing& editing, const Uuid& segmentID,
                                 const TimelineZoomCameraPathTarget& keyframe, double ease);
bool applyZoomCameraKeyframeCurve(ZoomEditing& editing, const Uuid& segmentID,
                                  const TimelineZoomCameraPathTarget& keyframe,
                                  TimelineZoomCurve curve);

// The Ease slider of the keyframe at `index` of the segment's path: its upper bound and value.
// The gap is the time since the previous keyframe (the segment's start for the first).
struct ZoomKeyframeEaseSlider {
    double maximum = 0.01;
    double value = 0;
};
ZoomKeyframeEaseSlider zoomKeyframeEaseSlider(const TimelineZoomSegment& segment,
                                              std::size_t index);
// "400%": the zoom factor × 100, rounded half away from zero, as the Zoom tab writes levels.
std::string zoomKeyframeLevelText(const TimelineZoomCameraPathTarget& keyframe);

}  // namespace vexelo
