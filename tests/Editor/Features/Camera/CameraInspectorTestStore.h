#pragma once

// An editor store over the fixture project that keeps every operation handed to it, so a test
// can check the exact edits a control sent and still see the real reducer's result.

#include <memory>
#include <vector>

#include "Vexelo/Editor/Features/Camera/CameraInspector.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::fixtures {

struct CameraInspectorTestStore {
    explicit CameraInspectorTestStore(const TimelineProject& project)
        : sent(std::make_shared<std::vector<TimelineEditOperation>>()),
          store(project, environment(sent)),
          inspector(store, state, showWebcamPip, expandedSections) {}

    static TimelineEditorStoreEnvironment environment(
        const std::shared_ptr<std::vector<TimelineEditOperation>>& log) {
        TimelineEditorStoreEnvironment env;
        env.reducer = [log](TimelineEditContext& context, const TimelineEditOperation& operation) {
            log->push_back(operation);
            return reduceTimelineEdit(context, operation);
        };
        return env;
    }

    // The one operation sent since the last call, which must be exactly one.
    const TimelineEditOperation& onlySent() const {
        EXPECT_EQ(sent->size(), 1u);
        return sent->back();
    }
    template <class P>
    const P& onlySentAs() const {
        const P* payload = onlySent().payloadIf<P>();
        EXPECT_NE(payload, nullptr) << "sent " << onlySent().caseName();
        static const P none{};
        return payload ? *payload : none;
    }

    std::shared_ptr<std::vector<TimelineEditOperation>> sent;
    CameraInspectorState state;
    bool showWebcamPip = true;
    InspectorDisclosureSectionSet expandedSections;
    TimelineEditorStore store;
    CameraInspector inspector;
};

}  // namespace vexelo::fixtures
