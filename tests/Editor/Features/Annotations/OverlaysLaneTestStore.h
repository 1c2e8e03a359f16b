/*
 * Builds a small project with known times and gives tests a real store and a lane working on it.
 * Edits go through the lane or `store->apply`, and results are read back from the store's project
 * or from the lane's freshly built items. The lane's ports are lambdas that only count or record,
 * so a test can check how often it saved, asked for the inspector or reported a drag. Those
 * lambdas capture `this`, so a harness must stay where it was constructed.
 */
#pragma once

// A store and an overlays lane over the editor fixture, with the lane's assets, annotations and
// watermark replaced by the ones a test names.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::overlays_lane_testing {

// Placed pictures use library item 90, named "logo.final.svg".
inline const Uuid& laneLibraryItemID() {
    // Built on first use and shared afterwards, so the reference returned stays valid for the
    // whole run.
    static const Uuid id = fixtures::fixtureID(90);
    return id;
}

// Makes an asset whose id comes from `n`, the same number later given to `asset(n)` and `item(n)`.
// Numbers must be unique among the assets and annotations of one test, since lookups return the
// first match.
inline TimelineVisualAsset placedAsset(std::uint8_t n, double start, double end,
                                       std::optional<Uuid> assetID = std::nullopt) {
    TimelineVisualAsset a;
    a.id = fixtures::fixtureID(n);
    a.assetID = assetID.value_or(laneLibraryItemID());
    a.startTime = start;
    a.endTime = end;
    a.frame = {0.3, 0.3, 0.34, 0.34};
    a.zOrder = 110;
    return a;
}

inline TimelineAnnotation laneAnnotation(std::uint8_t n, double start, double end,
                                         std::string text = "Hello") {
    TimelineAnnotation a;
    a.id = fixtures::fixtureID(n);
    a.kind.value = CalloutStyle{.text = std::move(text)};
    a.startTime = start;
    a.endTime = end;
    return a;
}

struct OverlaysLaneHarness {
    // Starts from the shared fixture and overwrites whatever the lane tests depend on.
    OverlaysLaneHarness(std::vector<TimelineVisualAsset> assets,
                        std::vector<TimelineAnnotation> annotations,
                        std::optional<std::string> watermarkPath = std::nullopt,
                        double duration = 20) {
        fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
        TimelineProject project = fixture.project;
        TimelineVisualAssetLibraryItem library;
        library.id = laneLibraryItemID();
        library.originalFilename = "logo.final.svg";
        library.relativePath = "assets/visual-asset-logo.svg";
        library.contentTypeIdentifier = "public.svg-image";
        // Replaces the whole library, so the item that `placedAsset` refers to by default is the
        // only one.
        project.visualAssetLibrary = {library};
        project.visualAssets = TimelineVisualAssetLane(std::move(assets));
        project.annotations = TimelineAnnotationLane(std::move(annotations));
        project.watermarkSettings.imageAssetPath = std::move(watermarkPath);
        // The watermark is on exactly when a path was given; the enabled flag is never set without
        // an image.
        project.watermarkSettings.isEnabled = project.watermarkSettings.imageAssetPath.has_value();
        // The fixture's selection is cleared in all three places, so a test's first click or drag
        // starts from nothing selected.
        project.selectedVisualAssetID.reset();
        project.selectedAnnotationID.reset();
        project.selectedTimelineItems.clear();
        project.duration = duration;
        project.outPoint = duration;
        // Raises the source length if the requested project is longer, but never shortens it.
        project.sourceDuration = std::max(project.sourceDuration, duration);
        store = std::make_unique<TimelineEditorStore>(project);
        // The lane is given `*store`, so the store has to exist first.
        lane = std::make_unique<OverlaysLane>(
            *store,
            SegmentLanePorts{.save = [this] { ++persists; },
                             .focusInspector =
                                 [this](InspectorTab tab, const auto&) {
                                     // Checked inside the port, so a request for another tab fails
                                     // whichever test caused it.
                                     EXPECT_EQ(tab, InspectorTab::annotations);
                                     ++focuses;
                                 },
                             .setItemDragging = [this](bool d) { draggingReports.push_back(d); }});
    }

    const TimelineProject& project() const { return store->project(); }

    // The lane hands out copies.
    TimelineVisualAsset asset(std::uint8_t n) const {
        for (const TimelineVisualAsset& a : project().visualAssets)
            if (a.id == fixtures::fixtureID(n)) return a;
        // Throwing stops the test with a message instead of letting it go on with a default asset.
        throw std::runtime_error("no visual asset");
    }

    // The lane hands out copies.
    TimelineAnnotation annotation(std::uint8_t n) const {
        for (const TimelineAnnotation& a : project().annotations)
            if (a.id == fixtures::fixtureID(n)) return a;
        throw std::runtime_error("no annotation");
    }

    // The bar of the given id as the lane builds it now.
    OverlayLaneItem item(const Uuid& id) const {
        for (const OverlayLaneItem& i : lane->overlayLaneItems())
            if (i.id == id) return i;
        throw std::runtime_error("no lane item");
    }
    OverlayLaneItem item(std::uint8_t n) const { return item(fixtures::fixtureID(n)); }

    // Declared before the lane, so it is destroyed after it; the lane works on this store.
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<OverlaysLane> lane;
    // Calls of the save port since construction. It is never reset, so tests compare running
    // totals.
    int persists = 0;
    int focuses = 0;
    // What the lane told the editor's record of an item drag, in order.
    std::vector<bool> draggingReports;
};

}  // namespace vexelo::overlays_lane_testing
