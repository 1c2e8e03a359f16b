/*
 * Checks the placing of library pictures and the setting of a watermark logo, with the steps both
 * rest on: finding a picture's aspect ratio, resolving paths inside the package and copying files
 * in whole. The frame tests call the box calculations directly, while the fixture tests go through
 * a store built from a 12-second, 16:9 project in a temporary package. Failures from the
 * store-level calls show up as a false result and an error text on the store, which a later
 * success clears. The lower-level copy throws instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "../../Support/TestMedia.h"
#include "ImportTestSupport.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"
#include "Vexelo/TimelineEditor/Import/TimelineMediaImport.h"
#include "Vexelo/TimelineEditor/Import/TimelineVisualAssetImport.h"

namespace vexelo {
namespace visual_asset_placement_tests {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using importtests::RecordedOperations;

std::string placementPNG(std::uint32_t width, std::uint32_t height) {
    // The sv suffix keeps the zero bytes in the literal, which a plain character pointer would cut
    // at the first one.
    std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"sv);
    // Four bytes per number, highest first: 400 is 0x190 and gives 00 00 01 90.
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((v >> shift) & 0xFF);
    bytes += "\x08\x06\0\0\0"sv;
    return bytes;
}

void expectBox(const TimelineNormalizedRect& frame, TimelineNormalizedRect expected) {
    EXPECT_NEAR(frame.x, expected.x, 1e-9);
    EXPECT_NEAR(frame.y, expected.y, 1e-9);
    EXPECT_NEAR(frame.width, expected.width, 1e-9);
    EXPECT_NEAR(frame.height, expected.height, 1e-9);
}

// The files of a folder by name, temporaries of interrupted writes included.
std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code a missing folder gives an empty list rather than an exception.
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets callers compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

class VisualAssetPlacementTests : public ::testing::Test {
protected:
    // The output shape is fixed at 16:9 because the expected boxes depend on it, and the short
    // duration puts the project's end within reach of a three-second placement.
    VisualAssetPlacementTests() {
        project.packageURL = folder / "Demo.vexelo";
        fs::create_directories(project.packageURL);
        project.duration = project.outPoint = 12;
        project.outputAspectPreset = TimelineOutputAspectPreset::ratio16x9;
    }
    // Picked files lie outside the package, so a file under assets can only come from the code
    // under test or from `libraryItem`.
    fs::path pick(std::string_view name, std::string_view bytes) {
        const fs::path file = folder / "picked" / name;
        testmedia::writeBytes(file, bytes);
        return file;
    }
    // A library item whose file lies in the package, or is missing when `bytes` is empty.
    TimelineVisualAssetLibraryItem libraryItem(std::string relativePath, std::string_view bytes,
                                               std::optional<std::int64_t> width = std::nullopt,
                                               std::optional<std::int64_t> height = std::nullopt) {
        if (!bytes.empty()) testmedia::writeBytes(project.packageURL / relativePath, bytes);
        TimelineVisualAssetLibraryItem item;
        item.id = Uuid::random();
        // Read before the next line moves `relativePath` away; after that only `item.relativePath`
        // holds the text, which is why the content type is taken from there.
        item.originalFilename = fs::path(relativePath).filename().string();
        item.relativePath = std::move(relativePath);
        item.contentTypeIdentifier =
            item.relativePath.ends_with(".svg") ? "public.svg-image" : "public.png";
        item.pixelWidth = width;
        item.pixelHeight = height;
        return item;
    }
    // Builds a store from the project's present state, so project changes come first.
    TimelineEditorStore makeStore() {
        return TimelineEditorStore(project, importtests::recordingEnvironment(recorded));
    }

    testmedia::TemporaryFolder folder;
    TimelineProject project;
    std::shared_ptr<RecordedOperations> recorded = std::make_shared<RecordedOperations>();
};

TEST(VisualAssetPlacementFrameTests, DefaultBoxOfANewPlacement) {
    struct Row {
        const char* name;
        double aspect;
        double output;
        TimelineNormalizedRect expected;
    };
    // Boxes are fractions of the output, so the shape that counts is aspect / output. Width starts
    // at 0.24, and a height above 0.34 is cut with the width following: a square on 16:9 has shape
    // 0.5625, its height 0.24 / 0.5625 is too tall, so it gets 0.34 high and 0.34 * 0.5625 =
    // 0.19125 wide. Neither side goes below 0.08, and the box is centred.
    const Row rows[] = {
        {"same shape as the output", 16.0 / 9.0, 16.0 / 9.0, {0.38, 0.38, 0.24, 0.24}},
        {"square on 16:9 is 34 % high", 1, 16.0 / 9.0, {0.404375, 0.33, 0.19125, 0.34}},
        {"very wide keeps the height floor", 20, 16.0 / 9.0, {0.38, 0.46, 0.24, 0.08}},
        {"a ratio at the floor is narrow", 0.05, 16.0 / 9.0, {0.46, 0.33, 0.08, 0.34}},
        {"no output shape counts as 0.05", 1, 0, {0.38, 0.46, 0.24, 0.08}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectBox(defaultVisualAssetFrame(row.aspect, row.output), row.expected);
    }
    // An aspect that is not a number must still give a finite box, since comparisons with NaN are
    // false and would let it slip through a plain minimum or maximum.
    const TimelineNormalizedRect notANumber = defaultVisualAssetFrame(std::nan(""), 1);
    EXPECT_TRUE(std::isfinite(notANumber.width) && std::isfinite(notANumber.height));
}

TEST_F(VisualAssetPlacementTests, AspectRatioFromTheFileElseTheStoredSize) {
    EXPECT_DOUBLE_EQ(
        visualAssetAspectRatio(project, libraryItem("assets/wide.png", placementPNG(400, 100))), 4);
    EXPECT_DOUBLE_EQ(visualAssetAspectRatio(
                         project, libraryItem("assets/tall.svg", R"(<svg viewBox="0 0 10 40"/>)")),
                     0.25);
    // Unreadable with no stored size: square.
    EXPECT_DOUBLE_EQ(visualAssetAspectRatio(project, libraryItem("assets/gone.png", "")), 1);
    // Unreadable, stored 1 × 400: the ratio's floor.
    EXPECT_DOUBLE_EQ(visualAssetAspectRatio(project, libraryItem("assets/gone.png", "", 1, 400)),
                     0.05);
    // With no file to read, the stored 300 by 150 decides.
    EXPECT_DOUBLE_EQ(visualAssetAspectRatio(project, libraryItem("assets/gone.png", "", 300, 150)),
                     2);
    // A decoder the caller hands in is asked first for raster files.
    const auto decoder = [](const fs::path&) {
        return std::optional<VisualAssetPixelSize>(VisualAssetPixelSize{30, 10});
    };
    // The file's own header would give 400 / 100 = 4; the answer 3 comes from the decoder's 30 by
    // 10.
    EXPECT_DOUBLE_EQ(visualAssetAspectRatio(
                         project, libraryItem("assets/wide.png", placementPNG(400, 100)), decoder),
                     3);
}

TEST_F(VisualAssetPlacementTests, PathsLeavingThePackageAreRefusedAndLogged) {
    std::vector<std::string> messages;
    // The sink is shared by the whole program and holds a reference to the local `messages`, so it
    // has to be taken out again before this test ends.
    Logger::setSink([&](LogLevel, std::string_view, std::string_view message) {
        messages.emplace_back(message);
    });
    // A real, measurable picture with ratio 4 lies at the forbidden path. The ratio of 1 below can
    // then only come from the stored 10 by 10.
    testmedia::writeBytes(folder / "outside.png", placementPNG(400, 100));
    const TimelineVisualAssetLibraryItem item = libraryItem("../outside.png", "", 10, 10);
    EXPECT_EQ(resolvedProjectAssetPath(project, item.relativePath), std::nullopt);
    // The file outside is never measured: the stored size decides.
    EXPECT_DOUBLE_EQ(visualAssetAspectRatio(project, item), 1);
    // An absolute path is refused just like one that climbs out with two dots.
    project.watermarkSettings.imageAssetPath = "/etc/hostname";
    EXPECT_EQ(watermarkImageURL(project), std::nullopt);
    Logger::setSink({});
    // One message for each refused lookup: the direct one, the one inside the aspect ratio and the
    // watermark's.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].find("../outside.png"), std::string::npos);

    project.watermarkSettings.imageAssetPath = "";
    EXPECT_EQ(watermarkImageURL(project), std::nullopt);
    // No such file was written: the path is resolved by its form, without asking whether the file
    // exists.
    project.watermarkSettings.imageAssetPath = "assets/logo.png";
    EXPECT_EQ(watermarkImageURL(project), project.packageURL / "assets/logo.png");
}

TEST_F(VisualAssetPlacementTests, PlacingAtThePlayhead) {
    const TimelineVisualAssetLibraryItem item =
        libraryItem("assets/wide.png", placementPNG(1920, 1080));
    // The item is already in the library, so only the placement is added.
    project.visualAssetLibrary.push_back(item);
    struct Row {
        double playhead;
        double start, end;
    };
    // Three seconds, cut at the project end, but never ending at or before the start.
    for (const Row& row : {Row{2, 2, 5}, Row{10, 10, 12}, Row{12, 12, 12.1}, Row{20, 20, 20.1}}) {
        SCOPED_TRACE(row.playhead);
        // Set before the store is built, since the store starts from the project as it is then. At
        // 10 the three seconds are cut at 12; at 20, past the end, the start stays at 20 and the
        // placement lasts a tenth of a second.
        project.playhead = row.playhead;
        TimelineEditorStore store = makeStore();
        const TimelineVisualAsset asset = placeVisualAssetAtPlayhead(store, item);
        EXPECT_DOUBLE_EQ(asset.startTime, row.start);
        EXPECT_DOUBLE_EQ(asset.endTime, row.end);
        EXPECT_GT(asset.endTime, asset.startTime);
        EXPECT_EQ(asset.assetID, item.id);
        // The picture has the output's shape, so width and height are the same fraction, 0.24.
        expectBox(asset.frame, {0.38, 0.38, 0.24, 0.24});
        EXPECT_EQ(asset.entranceAnimation, TimelineAnnotationAnimation::defaultFade());
        EXPECT_EQ(asset.exitAnimation, TimelineAnnotationAnimation::defaultFade());
        EXPECT_EQ(asset.zOrder, 110);
        ASSERT_EQ(store.project().visualAssets.size(), 1u);
        // What the call returns is exactly what the project stores, and it becomes the selection.
        EXPECT_EQ(store.project().visualAssets[0], asset);
        EXPECT_EQ(store.project().selectedVisualAssetID, asset.id);
    }
}

TEST_F(VisualAssetPlacementTests, ImportErrorTextIsSetOnFailureAndClearedOnSuccess) {
    TimelineEditorStore store = makeStore();
    // An empty list returns false and makes no edit, unlike a list of unsupported files, which
    // counts as a success further down.
    EXPECT_FALSE(importVisualAssets(store, {}, true));
    EXPECT_TRUE(recorded->operations.empty());

    const fs::path first = pick("first.png", placementPNG(2, 2));
    // The first picture is imported, then the missing second one fails the call; the error text
    // names the file that failed.
    EXPECT_FALSE(importVisualAssets(store, {first, folder / "picked" / "gone.png"}, false));
    ASSERT_TRUE(store.backgroundImageError());
    EXPECT_TRUE(
        store.backgroundImageError()->starts_with("Failed to import visual asset: “gone.png”"))
        << *store.backgroundImageError();
    // What was imported before the failure stays.
    EXPECT_EQ(store.project().visualAssetLibrary.size(), 1u);

    // Only files of other kinds: nothing added, still a success that clears the text.
    EXPECT_TRUE(importVisualAssets(store, {pick("scan.tiff", "II*\0\x08\0\0\0"sv)}, true));
    EXPECT_EQ(store.backgroundImageError(), std::nullopt);
    EXPECT_EQ(store.project().visualAssetLibrary.size(), 1u);

    // Importing the same file again makes a second library item. It is the only one placed,
    // because the earlier import asked for no placement.
    EXPECT_TRUE(importVisualAssets(store, {first}, true));
    EXPECT_EQ(store.project().visualAssetLibrary.size(), 2u);
    EXPECT_EQ(store.project().visualAssets.size(), 1u);
}

TEST_F(VisualAssetPlacementTests, CopiesArriveWholeAndLeaveNoTemporary) {
    std::string big(3 << 20, '\0');
    // A changing byte pattern, so that missing or shifted content would show in the comparison;
    // the 3 MiB size makes a copy in one small read unlikely to pass.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    const fs::path source = pick("big.png", big);
    // The folder is made before the copy that goes into it.
    createPackageFolder(project.packageURL, "assets");
    copyFileIntoPackageAtomically(source, project.packageURL, "assets/copy.png");
    EXPECT_EQ(testmedia::readBytes(project.packageURL / "assets/copy.png"), big);
    // Only the final name is in the folder, so any temporary used while copying is gone.
    EXPECT_EQ(folderNames(project.packageURL / "assets"), std::vector<std::string>{"copy.png"});

    // A folder, a missing file and a FIFO fail before anything appears in the package.
    fs::create_directories(folder / "picked" / "folder.png");
    const fs::path fifo = folder / "picked" / "pipe.png";
    // Opening a FIFO for reading normally waits until someone writes to it, so a copy that did not
    // turn it away would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& bad :
         {folder / "picked" / "folder.png", folder / "picked" / "gone.png", fifo})
        EXPECT_THROW(copyFileIntoPackageAtomically(bad, project.packageURL, "assets/bad.png"),
                     TimelineImportError)
            << bad;
    // Here the source is good and the destination leaves the package, which is reported with a
    // different error type.
    EXPECT_THROW(copyFileIntoPackageAtomically(source, project.packageURL, "../escape.png"),
                 PackagePathError);
    EXPECT_EQ(folderNames(project.packageURL / "assets"), std::vector<std::string>{"copy.png"});
    EXPECT_FALSE(fs::exists(folder / "escape.png"));
}

TEST(WatermarkDefaultFrameTests, BoxInTheTopRightCorner) {
    struct Row {
        const char* name;
        double aspect;
        double output;
        TimelineNormalizedRect expected;
    };
    // The box keeps 0.06 from the top and right edges, so x = 0.94 - width. Both sides are at most
    // 0.18: a square on 16:9 would be 0.18 / 0.5625 = 0.32 high, so it becomes 0.18 high and 0.18
    // * 0.5625 = 0.10125 wide, with x = 0.83875. The floors are 0.06 for the width and 0.04 for
    // the height.
    const Row rows[] = {
        {"square on 16:9", 1, 16.0 / 9.0, {0.83875, 0.06, 0.10125, 0.18}},
        {"4:1 on 16:9", 4, 16.0 / 9.0, {0.76, 0.06, 0.18, 0.08}},
        {"20:1 takes the height floor", 20, 16.0 / 9.0, {0.76, 0.06, 0.18, 0.04}},
        {"1:4 takes the width floor", 0.25, 16.0 / 9.0, {0.88, 0.06, 0.06, 0.18}},
        {"square on 9:16", 1, 0.5625, {0.76, 0.06, 0.18, 0.10125}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectBox(defaultWatermarkFrame(row.aspect, row.output), row.expected);
    }
    const TimelineNormalizedRect notANumber = defaultWatermarkFrame(std::nan(""), 1);
    EXPECT_TRUE(std::isfinite(notANumber.x) && std::isfinite(notANumber.height));
}

TEST_F(VisualAssetPlacementTests, ChoosingALogoCopiesItAndSwitchesTheWatermarkOn) {
    // Set away from the default to show that choosing a logo replaces the path, the box and the
    // switch but keeps the other settings.
    project.watermarkSettings.opacity = 0.4;
    TimelineEditorStore store = makeStore();
    // Left over from before, so that the success below has a text to clear.
    store.setBackgroundImageError("an earlier failure");

    ASSERT_TRUE(setWatermarkImage(store, pick("Logo.PNG", placementPNG(100, 100))));
    const TimelineWatermarkSettings& first = store.project().watermarkSettings;
    ASSERT_TRUE(first.imageAssetPath);
    EXPECT_TRUE(
        std::regex_match(*first.imageAssetPath, std::regex("assets/watermark-[0-9A-F-]{36}\\.png")))
        << *first.imageAssetPath;
    EXPECT_TRUE(first.isEnabled);
    EXPECT_DOUBLE_EQ(first.opacity, 0.4);
    expectBox(first.frame, {0.83875, 0.06, 0.10125, 0.18});
    EXPECT_EQ(store.backgroundImageError(), std::nullopt);
    // Path, box and switch change in a single operation.
    EXPECT_EQ(recorded->caseNames(), std::vector<std::string>{"setWatermarkSettings"});
    // Copied out, because `first` refers to the store's own settings, which the next call changes.
    const std::string firstPath = *first.imageAssetPath;

    // No extension: "png", whatever the content; an SVG without a size keeps the box.
    ASSERT_TRUE(
        setWatermarkImage(store, pick("mark", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)")));
    const TimelineWatermarkSettings& second = store.project().watermarkSettings;
    EXPECT_TRUE(second.imageAssetPath->ends_with(".png"));
    // Without a size there is nothing to compute a box from, so the one from the first logo stays.
    expectBox(second.frame, {0.83875, 0.06, 0.10125, 0.18});
    // The first file stays in the package.
    EXPECT_TRUE(fs::exists(project.packageURL / firstPath));
    EXPECT_EQ(folderNames(project.packageURL / "assets").size(), 2u);
}

TEST_F(VisualAssetPlacementTests, AnUnmeasurableLogoKeepsTheDefaultBox) {
    TimelineEditorStore store = makeStore();
    ASSERT_TRUE(setWatermarkImage(store, pick("logo.svg", "<svg/>")));
    const TimelineWatermarkSettings& settings = store.project().watermarkSettings;
    EXPECT_TRUE(settings.imageAssetPath->ends_with(".svg"));
    // No earlier logo set a box here, so the default settings' box remains, and the watermark is
    // still switched on.
    expectBox(settings.frame, {0.72, 0.06, 0.22, 0.12});
    EXPECT_TRUE(settings.isEnabled);
}

TEST_F(VisualAssetPlacementTests, AFailedLogoCopyChangesNothingButTheErrorText) {
    // "assets" is a file, so the folder cannot be made.
    testmedia::writeBytes(project.packageURL / "assets", "not a folder");
    TimelineEditorStore store = makeStore();
    EXPECT_FALSE(setWatermarkImage(store, pick("logo.png", placementPNG(10, 10))));
    ASSERT_TRUE(store.backgroundImageError());
    EXPECT_TRUE(store.backgroundImageError()->starts_with("Failed to set watermark image: "));
    // The copy comes before the edit, so when the copy fails no operation is applied and the
    // settings are still the defaults.
    EXPECT_TRUE(recorded->operations.empty());
    EXPECT_EQ(store.project().watermarkSettings, TimelineWatermarkSettings::defaultValue());
}

}  // namespace visual_asset_placement_tests
}  // namespace vexelo
