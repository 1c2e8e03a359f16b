#pragma once

// A store over the editor fixture (nothing selected) for the strip lanes' tests, the ports that
// count what a lane asked of the editor, and the fixture's lane scale.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Timeline/SegmentStripLane.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::segment_strip_testing {

// 20 s over 406 points (6 kept free at the end): 20 points a second.
inline TimelineLaneScale stripScale(double duration = 20) {
    return {duration, duration * 20 + 6, 0};
}

struct StripHarness {
    explicit StripHarness(const std::function<void(TimelineProject&)>& prepare = {}) {
        TimelineProject project = fixtures::makeEditorFixture().project;
        project.selectedTimelineItems.clear();
        project.selectedCursorVisibilitySegmentID.reset();
        project.selectedSubtitleSegmentID.reset();
        project.selectedWebcamLayoutSegmentID.reset();
        if (prepare) prepare(project);
        store = std::make_unique<TimelineEditorStore>(project);
    }

    SegmentLanePorts ports() {
        SegmentLanePorts p;
        p.save = [this] { ++saves; };
        p.focusInspector = [this](InspectorTab tab, const std::optional<TimelineSelectionItem>&) {
            focused.push_back(tab);
        };
        p.setItemDragging = [this](bool d) { dragging.push_back(d); };
        return p;
    }

    const TimelineProject& project() const { return store->project(); }

    std::unique_ptr<TimelineEditorStore> store;
    int saves = 0;
    std::vector<InspectorTab> focused;
    std::vector<bool> dragging;
};

// The span of the item with `id` in the kind's list now.
inline std::optional<SegmentLaneSpan> spanOf(const SegmentStripKind& kind,
                                             const TimelineProject& project, const Uuid& id) {
    for (std::size_t i = 0; i < kind.count(project); ++i)
        if (kind.spanAt(project, i).id == id) return kind.spanAt(project, i);
    return std::nullopt;
}

}  // namespace vexelo::segment_strip_testing
