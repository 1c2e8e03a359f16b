/*
 * Builds a zoom lane that a test can drive with pointer distances and then question. The harness
 * replaces the fixture's zoom segments and clears its selection, so ids and times are the ones the
 * test chose. What the lane asks of the editor ends up in plain counters and lists, while edits go
 * to a real store and can be undone.
 */
#pragma once

// A store over the editor fixture whose zoom lane holds the segments a test names, the editor's
// state beside it and a zoom lane over both that records what it asks of the editor.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Zoom/ZoomLane.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::zoom_lane_testing {

// 20 s over 406 points: 20 points a second from x = 0.
inline constexpr double laneWidth = 406;

// Keyframe ids are 100 + n * 4 + index, so segment 1 has 104…107 and segment 2 starts at 108. More
// than four keyframes in one segment would run into the ids of the next, and n above 38 would
// overflow the 8 bits.
inline TimelineZoomSegment zoomSegment(std::uint8_t n, double start, double end,
                                       std::vector<double> keyframeTimes = {},
                                       double regionWidth = 0.5) {
    TimelineZoomSegment s;
    s.id = fixtures::fixtureID(n);
    s.start = start;
    s.end = end;
    s.source = "manual";
    s.region = {0.25, 0.25, regionWidth, regionWidth};
    std::uint8_t k = 0;
    for (double t : keyframeTimes)
        s.cameraPath.push_back(
            {fixtures::fixtureID(std::uint8_t(100 + n * 4 + k++)), t, {0.2, 0.2, 0.5, 0.5}});
    return s;
}

inline Uuid keyframeID(std::uint8_t segment, std::uint8_t index) {
    return fixtures::fixtureID(std::uint8_t(100 + segment * 4 + index));
}

struct ZoomLaneHarness {
    // The callbacks capture this, and the lane works on the state, store and expanded set held
    // here, so a harness has to stay where it was built. Tests create it as a local variable and
    // do not move it.
    explicit ZoomLaneHarness(std::vector<TimelineZoomSegment> segments, double duration = 20) {
        TimelineProject project = fixtures::makeEditorFixture().project;
        project.zoomSegments = TimelineZoomSegmentLane(std::move(segments));
        project.selectedZoomSegmentID.reset();
        project.selectedTimelineItems.clear();
        project.duration = duration;
        project.outPoint = duration;
        // The source is never shorter than the project: an hour-long test raises it, a 10 s one
        // keeps the fixture's value.
        project.sourceDuration = std::max(project.sourceDuration, duration);
        project.playhead = 0;
        store = std::make_unique<TimelineEditorStore>(project);
        ZoomEditing editing{*store, state};
        editing.save = [this] { ++saves; };
        editing.focusInspector = [this](InspectorTab tab) { focused.push_back(tab); };
        editing.setItemDragging = [this](bool dragging) { dragging ? ++dragStarts : ++dragEnds; };
        editing.expandedSections = &expanded;
        editing.focusKeyframeRow = [this](const Uuid& id) { focusedKeyframeRows.push_back(id); };
        lane = std::make_unique<ZoomLane>(std::move(editing));
    }

    const TimelineProject& project() const { return store->project(); }
    // The segment with the fixture id `n` as the project holds it now.
    TimelineZoomSegment segment(std::uint8_t n) const {
        // Throws when the segment is gone, which ends the test at once instead of letting it
        // compare a default segment.
        const auto found = fixtures::findByID(project().zoomSegments, fixtures::fixtureID(n));
        if (!found) throw std::runtime_error("no zoom segment");
        return *found;
    }
    std::pair<double, double> range(std::uint8_t n) const {
        const TimelineZoomSegment s = segment(n);
        return {s.start, s.end};
    }
    void selectAll(std::initializer_list<std::uint8_t> ns) {
        TimelineSelectionSet set;
        for (std::uint8_t n : ns)
            set.insert(TimelineSelectionItem::zoomSegment(fixtures::fixtureID(n)));
        store->apply(TimelineEditOperation::SelectTimelineItems{set});
    }

    TimelineEditorState state;
    InspectorDisclosureSectionSet expanded;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<ZoomLane> lane;
    int saves = 0;
    int dragStarts = 0;
    int dragEnds = 0;
    std::vector<InspectorTab> focused;
    std::vector<Uuid> focusedKeyframeRows;
};

}  // namespace vexelo::zoom_lane_testing
