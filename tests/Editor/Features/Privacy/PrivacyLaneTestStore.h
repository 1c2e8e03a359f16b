/*
 * Builds redactions and replacements with fixed regions and numbered ids, and wires a privacy lane
 * to doubles that a test can inspect. The harness puts the given items into a copy of the fixture
 * project, then builds store, passes, inspector and lane in that order, because each later object
 * takes a reference to an earlier one. What the lane sets off shows up in the recorder's events,
 * the save count and the list of focus requests. The recorder never finishes a re-track by itself;
 * a test does that by calling the stored finisher.
 */
#pragma once

// A store, the privacy tab's analysis state and a privacy lane over the editor fixture, with
// the lane's items replaced by the ones a test names.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyLane.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo::privacy_lane_testing {

// Samples at each given time over the redaction's region.
inline CowArray<TimelineRedactionSample> samplesAt(std::initializer_list<double> times) {
    std::vector<TimelineRedactionSample> samples;
    for (double t : times) samples.push_back({t, {0.1, 0.1, 0.2, 0.05}, 0.9});
    return CowArray<TimelineRedactionSample>(std::move(samples));
}

// A drawn redaction whose samples cover its range.
inline TimelineRedactionDetection drawnRedaction(
    std::uint8_t n, double start, double end,
    TimelineRedactionOrigin origin = TimelineRedactionOrigin::manual) {
    TimelineRedactionDetection d;
    d.id = fixtures::fixtureID(n);
    d.start = start;
    d.end = end;
    d.representativeTime = (start + end) / 2;
    d.region = {0.1, 0.1, 0.2, 0.05};
    d.summary = "Custom region";
    d.origin = origin;
    // One sample sits at each end, so a range of 2 to 6 gets samples at 2 and 6 and a
    // representative time of 4.
    d.samples = samplesAt({start, end});
    return d;
}

// Ids come from the same numbering as drawn redactions, so a test has to pick different numbers
// when it wants distinct ids across the two kinds.
inline TimelineTextReplacementOverlay replacementOverlay(std::uint8_t n, double start, double end) {
    TimelineTextReplacementOverlay o;
    o.id = fixtures::fixtureID(n);
    o.start = start;
    o.end = end;
    o.representativeTime = (start + end) / 2;
    o.region = {0.4, 0.4, 0.2, 0.05};
    o.replacementText = "hidden";
    o.samples = samplesAt({start, end});
    return o;
}

// Records each started analysis and each cancel.
struct LaneRegionAnalysisRecorder : TimelineRegionAnalysisStarting {
    std::vector<std::string> events;
    // Completion callbacks in the order the re-tracks started, redactions and replacements mixed,
    // so finishers[1] belongs to the second "track" event.
    std::vector<std::function<void()>> finishers;

    TimelinePrivacyAnalysisTask retrackRedaction(const TimelineRedactionDetection& detection,
                                                 std::function<void()> finished) override {
        events.push_back("track " + detection.id.uuidString());
        finishers.push_back(std::move(finished));
        // The id is copied because the cancel callback can run after the detection reference has
        // gone. The callback also holds the recorder's plain address, so the recorder has to
        // outlive the task.
        return {[this, id = detection.id] { events.push_back("cancel " + id.uuidString()); }};
    }
    TimelinePrivacyAnalysisTask retrackTextReplacement(
        const TimelineTextReplacementOverlay& overlay, std::function<void()> finished) override {
        events.push_back("track " + overlay.id.uuidString());
        finishers.push_back(std::move(finished));
        return {[this, id = overlay.id] { events.push_back("cancel " + id.uuidString()); }};
    }
};

// The ports capture the harness's address, so it must stay where it was built: after a move, the
// lane's callbacks would still write to the old object.
struct PrivacyLaneHarness {
    PrivacyLaneHarness(std::vector<TimelineRedactionDetection> redactions,
                       std::vector<TimelineTextReplacementOverlay> replacements,
                       double duration = 20) {
        fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
        TimelineProject project = fixture.project;
        project.redactionDetections = TimelineRedactionLane(std::move(redactions));
        project.textReplacementOverlays = TimelineTextReplacementLane(std::move(replacements));
        // Selections from the fixture could name items that were just replaced, so all three are
        // cleared.
        project.selectedRedactionDetectionID.reset();
        project.selectedTextReplacementOverlayID.reset();
        project.selectedTimelineItems.clear();
        project.duration = duration;
        project.outPoint = duration;
        // The source is only ever lengthened: with a duration of 20, a 12 second source becomes 20
        // and a 30 second one stays 30.
        project.sourceDuration = std::max(project.sourceDuration, duration);
        store = std::make_unique<TimelineEditorStore>(project);
        passes =
            std::make_unique<TimelineAnalysisPasses>(*store, TimelineAnalysisEngines{}, executor);
        inspector = std::make_unique<PrivacyInspector>(*store, *passes, executor, regionAnalysis);
        lane = std::make_unique<PrivacyLane>(
            *store, *inspector,
            SegmentLanePorts{
                .save = [this] { ++persists; },
                .focusInspector =
                    [this](InspectorTab tab, const std::optional<TimelineSelectionItem>& item) {
                        EXPECT_EQ(tab, InspectorTab::privacy);
                        focused.push_back(item);
                    }});
    }

    const TimelineProject& project() const { return store->project(); }

    // The lane item of the given id as the lane builds it now.
    PrivacyLaneItem item(std::uint8_t n) const {
        // Returns a copy, so a result held across an edit keeps the old values and has to be asked
        // for again. An unknown id throws, which fails the test.
        for (const PrivacyLaneItem& i : lane->items())
            if (i.id == fixtures::fixtureID(n)) return i;
        throw std::runtime_error("no lane item");
    }

    // Members are destroyed in reverse order, so the lane goes before the inspector, passes and
    // store it refers to, and the recorder and executor go last.
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    std::shared_ptr<LaneRegionAnalysisRecorder> regionAnalysis =
        std::make_shared<LaneRegionAnalysisRecorder>();
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineAnalysisPasses> passes;
    std::unique_ptr<PrivacyInspector> inspector;
    std::unique_ptr<PrivacyLane> lane;
    int persists = 0;
    std::vector<std::optional<TimelineSelectionItem>> focused;
};

}  // namespace vexelo::privacy_lane_testing
