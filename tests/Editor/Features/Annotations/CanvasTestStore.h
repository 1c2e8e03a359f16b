/*
 * Gives canvas tests a real editor store whose project is refilled before the store is built, so a
 * test starts with known assets and nothing selected. The layer and the overlay share that one
 * store and one picture table: edits made through them show up in project(), and their callbacks
 * bump the two counters. The table is read through a reference, so a test may change it after
 * construction and see the effect on the next call.
 */
#pragma once

// A store over the editor fixture with the visual assets and watermark a test names, a picture
// table standing in for decoding, and the canvas layer and watermark overlay over them.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Canvas/CanvasPictureInfo.h"
#include "Vexelo/Editor/Features/Annotations/CanvasVisualAssetLayer.h"
#include "Vexelo/Editor/Features/Annotations/WatermarkPreviewOverlay.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::canvas_testing {

// Aspect ratios by library item and logo path; an item missing from `decodable` has no
// picture.
struct TablePictureInfo : CanvasPictureInfo {
    std::map<Uuid, double> aspects;
    std::map<Uuid, bool> decodable;
    std::map<std::string, double> logoAspects;

    // An item without an entry counts as square, so only other shapes need one.
    double visualAssetAspectRatio(const TimelineVisualAssetLibraryItem& item) const override {
        auto it = aspects.find(item.id);
        return it == aspects.end() ? 1 : it->second;
    }
    bool hasVisualAssetPicture(const TimelineVisualAssetLibraryItem& item) const override {
        auto it = decodable.find(item.id);
        // A missing entry and a false one both mean no picture, so a test can switch a picture off
        // without erasing it.
        return it != decodable.end() && it->second;
    }
    bool hasWatermarkImage(const TimelineWatermarkSettings& settings) const override {
        return settings.imageAssetPath && logoAspects.contains(*settings.imageAssetPath);
    }
    double watermarkImageAspectRatio(const TimelineWatermarkSettings& settings) const override {
        if (!settings.imageAssetPath) return 1;
        auto it = logoAspects.find(*settings.imageAssetPath);
        return it == logoAspects.end() ? 1 : it->second;
    }
};

// `n` is the number placedAsset must repeat as `library` for the asset to find this item.
inline TimelineVisualAssetLibraryItem libraryItem(std::uint8_t n, std::string path = "a.png") {
    TimelineVisualAssetLibraryItem item;
    item.id = fixtures::fixtureID(n);
    item.relativePath = "assets/" + path;
    item.originalFilename = path;
    return item;
}

// An asset placed without animations, so it draws exactly at its frame.
inline TimelineVisualAsset placedAsset(std::uint8_t n, std::uint8_t library, double start,
                                       double end, TimelineNormalizedRect frame,
                                       std::int64_t zOrder = 0) {
    TimelineVisualAsset asset;
    asset.id = fixtures::fixtureID(n);
    asset.assetID = fixtures::fixtureID(library);
    asset.startTime = start;
    asset.endTime = end;
    asset.frame = frame;
    asset.zOrder = zOrder;
    return asset;
}

struct CanvasHarness {
    explicit CanvasHarness(std::vector<TimelineVisualAsset> assets,
                           std::vector<TimelineVisualAssetLibraryItem> library = {},
                           TimelineWatermarkSettings watermarkSettings = {}) {
        TimelineProject project = fixtures::makeEditorFixture().project;
        project.visualAssets = TimelineVisualAssetLane(std::move(assets));
        project.visualAssetLibrary = CowVector<TimelineVisualAssetLibraryItem>(std::move(library));
        project.watermarkSettings = std::move(watermarkSettings);
        // The fixture's selection goes, since it could name assets replaced above and would blur
        // selection checks.
        project.selectedVisualAssetID.reset();
        project.selectedAnnotationID.reset();
        project.selectedTimelineItems.clear();
        store = std::make_unique<TimelineEditorStore>(project);
        layer = std::make_unique<CanvasVisualAssetLayer>(
            *store, pictures, [this] { ++persists; }, [this] { ++focuses; });
        watermark = std::make_unique<WatermarkPreviewOverlay>(
            *store, pictures, [this] { ++persists; }, [this] { ++focuses; });
    }

    // The callbacks capture `this`, and the layer and overlay are built over members, so a copy
    // would still act on the source harness.
    CanvasHarness(const CanvasHarness&) = delete;
    CanvasHarness& operator=(const CanvasHarness&) = delete;

    const TimelineProject& project() const { return store->project(); }

    // Returns a copy of the asset as the store holds it now, so a value taken before an edit stays
    // unchanged. An unknown number throws, which fails the test.
    TimelineVisualAsset asset(std::uint8_t n) const {
        for (const TimelineVisualAsset& a : project().visualAssets)
            if (a.id == fixtures::fixtureID(n)) return a;
        throw std::runtime_error("no visual asset");
    }

    // Declared before the store and both canvas objects so that it is destroyed after them; the
    // store in turn outlives the two built over it.
    TablePictureInfo pictures;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<CanvasVisualAssetLayer> layer;
    std::unique_ptr<WatermarkPreviewOverlay> watermark;
    int persists = 0;
    int focuses = 0;
};

}  // namespace vexelo::canvas_testing
