/*
 * Checks how large export pictures are drawn and which of them load at all. The tests build a
 * project in a scratch package, write small PNG and SVG files into it and hand the project to the
 * loaders. visualAssetRenderSize works from numbers alone, while the load functions read the files
 * and return an image with its aspect ratio. Placements point to library items by id, so an item
 * has to be made before its placement. A picture that cannot be loaded shows up as an absent image
 * or a left-out entry, not as an exception.
 */
#include <gtest/gtest.h>

#include "ExportSetupTestSupport.h"
#include "Vexelo/Export/Setup/ExportVisualAssetImages.h"

namespace vexelo::export_setup_tests {
namespace {

using TimelineExporter::loadVisualAssetImage;
using TimelineExporter::loadVisualAssetImages;
using TimelineExporter::loadWatermarkImage;
using TimelineExporter::visualAssetRenderSize;

// Size and viewBox both say 2:1, and the red rect covers the whole canvas, so a pixel from the
// middle of the drawn picture must be red.
constexpr std::string_view wideSVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)"
    R"(<rect width="200" height="100" fill="#ff0000"/></svg>)";
// Has no width, height or viewBox, so the aspect ratio cannot be read from the SVG itself.
constexpr std::string_view sizelessSVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg"><circle cx="5" cy="5" r="5" fill="#00ff00"/></svg>)";

TimelineVisualAssetLibraryItem libraryItem(std::string relativePath,
                                           std::optional<std::int64_t> pixelWidth = std::nullopt,
                                           std::optional<std::int64_t> pixelHeight = std::nullopt) {
    TimelineVisualAssetLibraryItem item;
    // A random id keeps two items with the same path apart, which the load-once test needs for its
    // two logo.svg items.
    item.id = Uuid::random();
    item.relativePath = std::move(relativePath);
    item.pixelWidth = pixelWidth;
    item.pixelHeight = pixelHeight;
    return item;
}

TimelineVisualAsset placement(const TimelineVisualAssetLibraryItem& item,
                              TimelineNormalizedRect frame) {
    TimelineVisualAsset asset;
    asset.id = Uuid::random();
    // This id is the only link to the item. Frames of other items do not count when an item's
    // render size is worked out.
    asset.assetID = item.id;
    asset.startTime = 0;
    asset.endTime = 1;
    asset.frame = frame;
    return asset;
}

QImage solidPicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels until it is filled.
    image.fill(QColor(10, 200, 30));
    return image;
}

TEST(ExportVisualAssetImages, RenderSizeIsTheLargestPlacementOrTheOutput) {
    ScratchPackage package;
    const auto svg = libraryItem("assets/logo.svg", 200, 100);
    // Frames of the picture's own aspect on 1920 × 1080: a quarter and a half of the width.
    const double quarterHeight = 480.0 / 2 / 1080;
    package.project.visualAssets = {placement(svg, {0, 0, 0.25, quarterHeight}),
                                    placement(svg, {0.1, 0.1, 0.5, 2 * quarterHeight})};
    // The two frames come to 480 × 240 and 960 × 480 pixels, and the larger one decides.
    EXPECT_EQ(visualAssetRenderSize(svg, package.project, 1920, 1080), (CanvasSize{960, 480}));

    // No placement carries this item's id, so the output size is used although the project still
    // holds placements of the logo.
    const auto unplaced = libraryItem("assets/other.svg");
    EXPECT_EQ(visualAssetRenderSize(unplaced, package.project, 1920, 1080),
              (CanvasSize{1920, 1080}));
    // Each side is raised to at least one pixel, so 0.5 and -3 both become 1.
    EXPECT_EQ(visualAssetRenderSize(unplaced, package.project, 0.5, -3), (CanvasSize{1, 1}));

    // pixelWidth 1 and no pixelHeight: aspect 1, so a square fits in a wide frame.
    const auto square = libraryItem("assets/sq.png", 1, std::nullopt);
    package.project.visualAssets = {placement(square, {0, 0, 0.5, 0.5})};
    EXPECT_EQ(visualAssetRenderSize(square, package.project, 1000, 1000), (CanvasSize{500, 500}));

    // Each maximum on its own: the widest and the tallest placement may differ.
    const auto wide = libraryItem("assets/w.png", 400, 100);
    package.project.visualAssets = {placement(wide, {0, 0, 0.8, 0.8}),
                                    placement(wide, {0, 0, 0.2, 0.9})};
    // At aspect 4 the first frame of 800 × 800 holds 800 × 200, and the second of 200 × 900 only
    // 200 × 50. The tall frame therefore adds nothing to the height.
    EXPECT_EQ(visualAssetRenderSize(wide, package.project, 1000, 1000), (CanvasSize{800, 200}));

    // Huge or broken frames never ask for more than an export may allocate.
    package.project.visualAssets = {placement(wide, {0, 0, 1e300, 1e300})};
    // The frame would be 1e303 pixels a side, yet each side of the result has to stay within
    // 16384.
    const CanvasSize huge = visualAssetRenderSize(wide, package.project, 1000, 1000);
    EXPECT_LE(huge.width, 16384);
    EXPECT_LE(huge.height, 16384);
}

TEST(ExportVisualAssetImages, RasterItemsDecodeAtTheirOwnSizeWithBoundedAspect) {
    // Comes first in each test that decodes or draws a picture. The render size test only computes
    // numbers and does without it.
    ensureExportSetupTestApplication();
    ScratchPackage package;
    package.writePicture("assets/line.png", solidPicture(300, 1));
    package.writePicture("assets/tall.png", solidPicture(1, 100));
    struct Row {
        const char* path;
        QSize size;
        double aspect;
    };
    // The requested 64 × 64 does not scale a raster file: both keep their pixel size. Only the
    // aspect is bounded, so 1 / 100 = 0.01 is raised to 0.05, while 300 / 1 stays 300.
    const Row rows[] = {{"assets/line.png", {300, 1}, 300}, {"assets/tall.png", {1, 100}, 0.05}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const auto loaded = loadVisualAssetImage(libraryItem(row.path), package.project, {64, 64});
        // Has to be an ASSERT, because the next check dereferences the image.
        ASSERT_TRUE(loaded.image);
        EXPECT_EQ(loaded.image->size(), row.size);
        EXPECT_DOUBLE_EQ(loaded.aspectRatio, row.aspect);
    }
    const auto missing =
        loadVisualAssetImage(libraryItem("assets/gone.png"), package.project, {64, 64});
    // A failed load gives aspect 0, which no loaded picture in these tests has.
    EXPECT_FALSE(missing.image);
    EXPECT_EQ(missing.aspectRatio, 0);
}

TEST(ExportVisualAssetImages, EveryLibraryItemIsLoadedOnceAndFailuresAreLeftOut) {
    ensureExportSetupTestApplication();
    ScratchPackage package;
    package.writeText("assets/logo.svg", wideSVG);
    package.writePicture("assets/photo.png", solidPicture(40, 30));
    const auto svg = libraryItem("assets/logo.svg", 200, 100);
    const auto photo = libraryItem("assets/photo.png", 40, 30);
    const auto removed = libraryItem("assets/removed.png", 40, 30);
    // Points above the package folder, so it must be dropped just like the removed file, without
    // stopping the others.
    const auto escaping = libraryItem("../photo.png", 40, 30);
    const auto unplaced = libraryItem("assets/logo.svg");
    package.project.visualAssetLibrary = {svg, photo, removed, escaping, unplaced};
    package.project.visualAssets = {placement(svg, {0, 0, 0.25, 240.0 / 1080})};

    const auto images = loadVisualAssetImages(package.project, 1920, 1080);
    // Five items go in; removed and escaping fall out, and svg, photo and unplaced remain.
    ASSERT_EQ(images.size(), 3u);
    ASSERT_TRUE(images.count(svg.id));
    ASSERT_TRUE(images.count(photo.id));
    ASSERT_TRUE(images.count(unplaced.id));
    // The SVG is drawn at its placement's size (480 × 240), the unplaced one at the output's.
    EXPECT_EQ(images.at(svg.id).image.size(), QSize(480, 240));
    EXPECT_DOUBLE_EQ(images.at(svg.id).aspectRatio, 2);
    // Same file as the placed logo, but this item has no placement, so it is drawn to the output's
    // width.
    EXPECT_EQ(images.at(unplaced.id).image.width(), 1920);
    EXPECT_EQ(images.at(photo.id).image.size(), QSize(40, 30));
    EXPECT_DOUBLE_EQ(images.at(photo.id).aspectRatio, 40.0 / 30);
    // Drawn, not blank.
    EXPECT_EQ(images.at(svg.id).image.pixelColor(240, 120), QColor(255, 0, 0));
}

TEST(ExportVisualAssetImages, AnSVGWithoutItsOwnSizeTakesTheItemsAspect) {
    ensureExportSetupTestApplication();
    ScratchPackage package;
    package.writeText("assets/free.svg", sizelessSVG);
    const auto loaded =
        loadVisualAssetImage(libraryItem("assets/free.svg", 300, 100), package.project, {90, 30});
    // The item says 300 × 100, which gives 3; the requested box of 90 × 30 has the same shape.
    ASSERT_TRUE(loaded.image);
    EXPECT_DOUBLE_EQ(loaded.aspectRatio, 3);
}

TEST(ExportVisualAssetImages, WatermarkLoadsOnlyWhenOnAndByItsExtension) {
    ensureExportSetupTestApplication();
    ScratchPackage package;
    package.writeText("assets/mark.SVG", wideSVG);
    package.writeText("assets/plain.svg", sizelessSVG);
    package.writePicture("assets/mark.png", solidPicture(50, 20));
    // A reference into the project, so each change below is seen by the next load.
    TimelineWatermarkSettings& watermark = package.project.watermarkSettings;
    watermark.frame = {0.5, 0.5, 0.25, 0.25};
    watermark.imageAssetPath = "assets/mark.png";

    // The path is already valid here, so it is the switch alone that keeps the image away.
    watermark.isEnabled = false;
    EXPECT_FALSE(loadWatermarkImage(package.project, 1000, 1000).image);
    watermark.isEnabled = true;
    for (const std::optional<std::string>& none :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        watermark.imageAssetPath = none;
        EXPECT_FALSE(loadWatermarkImage(package.project, 1000, 1000).image);
    }

    watermark.imageAssetPath = "assets/mark.png";
    // The frame covers 250 × 250 pixels, but a raster watermark keeps its own 50 × 20, and 50 / 20
    // = 2.5.
    const auto raster = loadWatermarkImage(package.project, 1000, 1000);
    ASSERT_TRUE(raster.image);
    EXPECT_EQ(raster.image->size(), QSize(50, 20));
    EXPECT_DOUBLE_EQ(raster.aspectRatio, 2.5);

    // Capital extension still counts as SVG: drawn at its fitted box, 250 × 125.
    watermark.imageAssetPath = "assets/mark.SVG";
    const auto svg = loadWatermarkImage(package.project, 1000, 1000);
    ASSERT_TRUE(svg.image);
    EXPECT_EQ(svg.image->size(), QSize(250, 125));
    EXPECT_DOUBLE_EQ(svg.aspectRatio, 2);

    watermark.imageAssetPath = "assets/plain.svg";
    const auto sizeless = loadWatermarkImage(package.project, 1000, 1000);
    ASSERT_TRUE(sizeless.image);
    // With no size in the SVG and a square box of 250 × 250, the ratio is 1.
    EXPECT_DOUBLE_EQ(sizeless.aspectRatio, 1);

    watermark.imageAssetPath = "../mark.png";
    EXPECT_FALSE(loadWatermarkImage(package.project, 1000, 1000).image);
}

}  // namespace
}  // namespace vexelo::export_setup_tests
