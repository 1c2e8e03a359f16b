/*
 * Checks how picked pictures become part of a project: each is copied into the package's assets
 * folder, typed and measured, recorded as a library item and, if asked, placed at the playhead.
 * The pictures are short headers or small SVG texts written to a temporary folder, since measuring
 * needs no more. Besides the one-call import, the tests take the path in two steps, copying
 * without the store on another thread and adding the copies afterwards, where a failure from the
 * copying comes out. Others cover pictures refused for their size or by a decoder, the default
 * frame by orientation, and the choice of content type.
 */
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "../../Support/TestMedia.h"
#include "ImportTestSupport.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"
#include "Vexelo/TimelineEditor/Import/TimelineVisualAssetImport.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using importtests::RecordedOperations;
using AddVisualAssetLibraryItem = TimelineEditOperation::AddVisualAssetLibraryItem;
using AddVisualAsset = TimelineEditOperation::AddVisualAsset;

// A PNG header of the given size: all the import reads of a raster picture.
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
    // The sv suffix keeps the zero bytes inside the literal; built from a plain character pointer,
    // the string would end at the first of them.
    std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"sv);
    // Width, then height, each as four bytes with the highest first: 1920 is 0x780 and gives 00 00
    // 07 80.
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((v >> shift) & 0xFF);
    bytes += "\x08\x06\0\0\0"sv;
    return bytes;
}

class TimelineVisualAssetImportTests : public ::testing::Test {
protected:
    // The package folder is made but not its assets folder, so tests can tell whether an import
    // created that. The playhead at 10 leaves room for a full placement before the end at 60.
    TimelineVisualAssetImportTests() {
        project.packageURL = folder / "Demo.vexelo";
        fs::create_directories(project.packageURL);
        project.duration = project.outPoint = 60;
        project.playhead = 10;
    }
    // Writes the file beside the package, not in it, so whatever turns up under assets was put
    // there by the import.
    fs::path pick(std::string_view name, std::string_view bytes) {
        const fs::path file = folder / "picked" / name;
        testmedia::writeBytes(file, bytes);
        return file;
    }
    // Takes the project as it stands now: a test that moves the playhead does so before this call.
    TimelineEditorStore makeStore() {
        return TimelineEditorStore(project, importtests::recordingEnvironment(recorded));
    }
    // Imports one picture, placed, and returns the item and the placement.
    std::pair<TimelineVisualAssetLibraryItem, TimelineVisualAsset> placeOne(const fs::path& file) {
        // All stores of a test share one recorder, so it is emptied to make the counts below speak
        // of this import alone.
        recorded->operations.clear();
        TimelineEditorStore store = makeStore();
        const auto added = importVisualAsset(store, {file}, true);
        EXPECT_EQ(added.size(), 1u);
        const auto placed = recorded->payloads<AddVisualAsset>();
        EXPECT_EQ(placed.size(), 1u);
        // The fatal assertions of GoogleTest cannot be used in a function that returns a value.
        // The checks above only note the failure, and this line keeps the indexing below off an
        // empty list.
        if (added.empty() || placed.empty()) return {};
        return {added[0], placed[0].value};
    }

    testmedia::TemporaryFolder folder;
    TimelineProject project;
    std::shared_ptr<RecordedOperations> recorded = std::make_shared<RecordedOperations>();
};

// Compares with a small tolerance, because the frames come from divisions and need not match the
// written decimals bit for bit.
void expectFrame(const TimelineNormalizedRect& frame, double x, double y, double width,
                 double height) {
    EXPECT_NEAR(frame.x, x, 1e-9);
    EXPECT_NEAR(frame.y, y, 1e-9);
    EXPECT_NEAR(frame.width, width, 1e-9);
    EXPECT_NEAR(frame.height, height, 1e-9);
}

TEST_F(TimelineVisualAssetImportTests, CopiesIntoAssetsAndRecordsTheLibraryItem) {
    const std::string bytes = pngHeader(1920, 1080);
    const fs::path picked = pick("logo.PNG", bytes);
    TimelineEditorStore store = makeStore();

    const auto added = importVisualAsset(store, {picked}, false);

    ASSERT_EQ(added.size(), 1u);
    const TimelineVisualAssetLibraryItem& item = added[0];
    // The copy gets a new name with a 36-character id and a lower-case extension, so logo.PNG ends
    // in .png here while the original filename below keeps its capitals.
    EXPECT_TRUE(
        std::regex_match(item.relativePath, std::regex("assets/visual-asset-[0-9A-F-]{36}\\.png")))
        << item.relativePath;
    EXPECT_EQ(testmedia::readBytes(project.packageURL / item.relativePath), bytes);
    // The picked file must still be there, unchanged: the import copies and does not move.
    EXPECT_EQ(testmedia::readBytes(picked), bytes);
    EXPECT_EQ(item.originalFilename, "logo.PNG");
    EXPECT_EQ(item.contentTypeIdentifier, "public.png");
    EXPECT_EQ(item.pixelWidth, 1920);
    EXPECT_EQ(item.pixelHeight, 1080);
    EXPECT_EQ(recorded->caseNames(), std::vector<std::string>{"addVisualAssetLibraryItem"});
    // The returned item is the same one that the operation recorded, id included.
    EXPECT_EQ(recorded->payloads<AddVisualAssetLibraryItem>()[0].value, item);
}

TEST_F(TimelineVisualAssetImportTests, PlacingALandscapePictureAtThePlayhead) {
    const auto [item, asset] = placeOne(pick("wide.png", pngHeader(1920, 1080)));
    EXPECT_EQ(recorded->caseNames(),
              (std::vector<std::string>{"addVisualAssetLibraryItem", "addVisualAsset"}));
    // The placement refers to the library item through `assetID` and has an id of its own.
    EXPECT_EQ(asset.assetID, item.id);
    EXPECT_NE(asset.id, item.id);
    EXPECT_DOUBLE_EQ(asset.startTime, 10);
    EXPECT_DOUBLE_EQ(asset.endTime, 13);
    // A landscape picture is 0.34 wide. Its height is 0.34 / (16/9) = 0.19125, and centring gives
    // y = (1 - 0.19125) / 2 = 0.404375.
    expectFrame(asset.frame, 0.33, 0.404375, 0.34, 0.34 / (1920.0 / 1080.0));
    EXPECT_EQ(asset.entranceAnimation, TimelineAnnotationAnimation::defaultFade());
    EXPECT_EQ(asset.exitAnimation, TimelineAnnotationAnimation::defaultFade());
    EXPECT_EQ(asset.zOrder, 110);
}

TEST_F(TimelineVisualAssetImportTests, PlacementEndsAtTheProjectEndButLastsAtLeastATenth) {
    // Three seconds from 59 would reach 62, so the end is cut to 60.
    project.playhead = 59;
    EXPECT_DOUBLE_EQ(placeOne(pick("a.png", pngHeader(10, 10))).second.endTime, 60);
    // From 60 the cut would leave no length at all, so the placement runs a tenth of a second past
    // the project's end.
    project.playhead = 60;
    const TimelineVisualAsset atEnd = placeOne(pick("a.png", pngHeader(10, 10))).second;
    EXPECT_DOUBLE_EQ(atEnd.startTime, 60);
    EXPECT_DOUBLE_EQ(atEnd.endTime, 60.1);
}

TEST_F(TimelineVisualAssetImportTests, PortraitSquareAndUnmeasuredPictures) {
    // Portrait pictures are 0.24 wide. At 1080 by 1920 the height would be 0.24 / 0.5625, about
    // 0.427, so the cap of 0.42 applies and y is (1 - 0.42) / 2 = 0.29.
    expectFrame(placeOne(pick("tall.png", pngHeader(1080, 1920))).second.frame, 0.38, 0.29, 0.24,
                0.42);
    expectFrame(placeOne(pick("square.svg", R"(<svg viewBox="0 0 100 100"/>)")).second.frame, 0.33,
                0.33, 0.34, 0.34);
    // A picture whose size cannot be read keeps its copy, has no size and is placed square.
    const auto [item, asset] = placeOne(pick("broken.png", "\x89PNG\r\n\x1A\n garbage"sv));
    EXPECT_EQ(item.pixelWidth, std::nullopt);
    EXPECT_EQ(item.pixelHeight, std::nullopt);
    EXPECT_TRUE(fs::exists(project.packageURL / item.relativePath));
    expectFrame(asset.frame, 0.33, 0.33, 0.34, 0.34);
}

TEST_F(TimelineVisualAssetImportTests, SVGSizesComeFromTheirText) {
    TimelineEditorStore store = makeStore();
    const auto added = importVisualAsset(
        store,
        {pick("wide.svg", R"(<svg width="200" viewBox="0 0 100 50"></svg>)"),
         pick("nothing.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"></svg>)"),
         pick("latin1.svg", "<svg width=\"10\" height=\"10\"><title>\xE9</title></svg>"),
         pick("decimal.svg", R"(<svg width="10.5" height="20.49"/>)")},
        false);
    // All four are in: an SVG whose size cannot be found is still imported, just without a size.
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[0].contentTypeIdentifier, "public.svg-image");
    // The width attribute wins over the viewBox, and the missing height follows from the viewBox's
    // shape: 200 * 50 / 100 = 100.
    EXPECT_EQ(added[0].pixelWidth, 200);
    EXPECT_EQ(added[0].pixelHeight, 100);
    EXPECT_EQ(added[1].pixelWidth, std::nullopt);
    EXPECT_EQ(added[2].pixelWidth, std::nullopt);  // not UTF-8
    // Sizes are rounded to whole pixels: 10.5 becomes 11 and 20.49 becomes 20.
    EXPECT_EQ(added[3].pixelWidth, 11);
    EXPECT_EQ(added[3].pixelHeight, 20);
    EXPECT_TRUE(added[0].relativePath.ends_with(".svg"));
    // The SVG is copied as it is.
    EXPECT_EQ(testmedia::readBytes(project.packageURL / added[0].relativePath),
              R"(<svg width="200" viewBox="0 0 100 50"></svg>)");
}

TEST_F(TimelineVisualAssetImportTests, OnlyTheFivePictureTypesAreImported) {
    TimelineEditorStore store = makeStore();
    const auto added =
        importVisualAsset(store,
                          {pick("scan.tiff", "II*\0\x08\0\0\0"sv),
                           pick("clip.mp4",
                                "\0\0\0\x18"
                                "ftypisom"sv),
                           pick("notes.txt", "words"),
                           pick("photo.jpg", "\xFF\xD8\xFF\xC0\0\x11\x08\0\x10\0\x20\x03"sv),
                           pick("anim.gif", "GIF89a\x02\0\x03\0"sv),
                           pick("still.webp", "RIFF\0\0\0\0WEBPVP8L\0\0\0\0\x2F\x63\x40\x0C\x00"sv),
                           pick("no extension", pngHeader(4, 2))},
                          true);
    // The TIFF, the video and the text file are skipped without an error, so the positions in
    // `added` differ from those in the list given: photo.jpg, given fourth, comes first.
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[0].contentTypeIdentifier, "public.jpeg");
    EXPECT_EQ(added[0].pixelWidth, 32);
    EXPECT_EQ(added[1].contentTypeIdentifier, "com.compuserve.gif");
    EXPECT_EQ(added[1].pixelHeight, 3);
    EXPECT_EQ(added[2].contentTypeIdentifier, "org.webmproject.webp");
    EXPECT_EQ(added[2].pixelWidth, 100);
    // The last file has no extension and is recognised by its content.
    EXPECT_EQ(added[3].contentTypeIdentifier, "public.png");
    EXPECT_TRUE(added[3].relativePath.ends_with(".png"));  // no extension: "png"
    EXPECT_EQ(recorded->payloads<AddVisualAssetLibraryItem>().size(), 4u);
    EXPECT_EQ(recorded->payloads<AddVisualAsset>().size(), 4u);
}

TEST_F(TimelineVisualAssetImportTests, FailuresKeepEarlierItemsAndNothingElse) {
    TimelineEditorStore store = makeStore();
    // With nothing to import, not even the assets folder is created.
    EXPECT_TRUE(importVisualAsset(store, {}, true).empty());
    EXPECT_FALSE(fs::exists(project.packageURL / "assets"));

    const fs::path first = pick("first.png", pngHeader(2, 2));
    // The second file was never written. The first is already recorded and placed when the error
    // is thrown, and it stays that way.
    EXPECT_THROW(importVisualAsset(store, {first, folder / "picked" / "gone.png"}, true),
                 TimelineImportError);
    EXPECT_EQ(recorded->caseNames(),
              (std::vector<std::string>{"addVisualAssetLibraryItem", "addVisualAsset"}));
    // Exactly one file in assets: the first picture's copy, with no remnant of the failed one.
    EXPECT_EQ(std::distance(fs::directory_iterator(project.packageURL / "assets"),
                            fs::directory_iterator()),
              1);
}

TEST_F(TimelineVisualAssetImportTests, CopiesMadeOffTheStoreAreAddedAtThePlayheadOfTheirAdding) {
    const fs::path first = pick("first.png", pngHeader(400, 200));
    TimelineEditorStore store = makeStore();
    VisualAssetCopies copies;
    // The worker gets the package path and no store, which is what lets the copying run on another
    // thread. It writes `copies` by reference, so nothing may read that before the join.
    std::thread worker([&] {
        copies = copyVisualAssetsIntoPackage(project.packageURL,
                                             {first, folder / "picked" / "gone.png"});
    });
    worker.join();
    // The copying made no edit; its failure waits for the adding.
    EXPECT_TRUE(recorded->operations.empty());
    ASSERT_EQ(copies.items.size(), 1u);
    EXPECT_EQ(copies.items[0].pixelWidth, 400);
    EXPECT_TRUE(fs::exists(project.packageURL / copies.items[0].relativePath));
    // The missing file did not throw on the worker; the failure travels in the result beside the
    // one good copy.
    ASSERT_TRUE(copies.failure);

    // Moved from 10 to 25 between copying and adding. The placement starting at 25 shows that the
    // playhead is read when the copies are added.
    store.apply(TimelineEditOperation::SetPlayhead{.value = 25});
    // Throws the stored failure, but only after adding the picture that was copied, as the library
    // size below shows.
    EXPECT_THROW(addCopiedVisualAssets(store, copies, true), TimelineImportError);
    const auto placed = recorded->payloads<AddVisualAsset>();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_DOUBLE_EQ(placed[0].value.startTime, 25);
    EXPECT_EQ(store.project().visualAssetLibrary.size(), 1u);

    // The editor's side turns the failure into the image error text, keeping what was added.
    EXPECT_FALSE(finishVisualAssetImport(store, copies, false));
    // Unlike the throwing call above, this one reports by returning false and leaving the text on
    // the store.
    ASSERT_TRUE(store.backgroundImageError());
    EXPECT_EQ(store.backgroundImageError()->rfind(visualAssetImportErrorPrefix, 0), 0u);
    // The same copies were added a second time, so the library now has two entries for one copied
    // file.
    EXPECT_EQ(store.project().visualAssetLibrary.size(), 2u);
}

// A JPEG's start and a baseline frame header of the given size: what the import reads of one.
std::string jpegHeader(std::uint16_t width, std::uint16_t height) {
    std::string bytes("\xFF\xD8\xFF\xC0\x00\x11\x08"sv);
    // Height comes before width here, the reverse of the PNG header, in two bytes each with the
    // high one first: 65500 is 0xFFDC and gives FF DC.
    for (std::uint16_t v : {height, width}) {
        bytes += static_cast<char>(v >> 8);
        bytes += static_cast<char>(v & 0xFF);
    }
    bytes += "\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"sv;
    return bytes;
}

// Passing an error code makes a missing assets folder yield an empty list instead of an exception.
// Directory order is unspecified, so callers compare only the count.
std::vector<std::string> assetFiles(const fs::path& package) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(package / "assets", ignored))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST_F(TimelineVisualAssetImportTests, PicturesThatCannotBeDrawnAreRefusedAndLeaveNoCopy) {
    const fs::path good = pick("good.png", pngHeader(640, 480));
    // Over the limit by its width alone: 60000 * 200 is 12,000,000 pixels, well under the bound on
    // the total.
    const fs::path wide = pick("wide.png", pngHeader(60000, 200));
    const fs::path huge = pick("huge.png", pngHeader(60000, 60000));
    const fs::path claims = pick("claims.jpg", jpegHeader(65500, 65500));
    const fs::path damaged = pick("damaged.png", pngHeader(320, 200));
    const fs::path drawing =
        pick("large.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="90000" )"
                          R"(height="90000"><rect width="10" height="10"/></svg>)");
    // Stands in for the decoder, which finds the damaged file cut short.
    std::vector<std::string> decoded;
    // The check returns a reason when the picture cannot be drawn and nothing when it can. It is
    // given the copy in the package, whose name is new, so the damaged picture is recognised by
    // its bytes.
    const PictureDrawingCheck decoder = [&](const fs::path& copy) -> std::optional<std::string> {
        decoded.push_back(copy.filename().string());
        if (testmedia::readBytes(copy) == testmedia::readBytes(damaged))
            return std::string("it ends before its last row");
        return std::nullopt;
    };
    TimelineEditorStore store = makeStore();
    // A refused picture does not end the import. The first in the list is refused, yet the good
    // one after it and the drawing at the very end still get in; the error comes once all have
    // been tried.
    try {
        importVisualAsset(store, {wide, good, huge, claims, damaged, drawing}, true, decoder);
        ADD_FAILURE() << "the import succeeded";
    } catch (const TimelineImportError& error) {
        // The first refused picture is named, with its size and the bound.
        EXPECT_EQ(std::string(error.what()),
                  "“wide.png” cannot be drawn: its 60000 × 200 pixels are more than a picture may "
                  "have (at most 16384 on a side and 67108864 in all).");
    }
    // The good picture and the drawing (rasterised at the output's size) are in, each placed;
    // the refused ones left nothing, and the oversized ones were never handed to the decoder.
    ASSERT_EQ(store.project().visualAssetLibrary.size(), 2u);
    EXPECT_EQ(store.project().visualAssetLibrary[0].originalFilename, "good.png");
    EXPECT_EQ(store.project().visualAssetLibrary[1].originalFilename, "large.svg");
    EXPECT_EQ(store.project().visualAssets.size(), 2u);
    EXPECT_EQ(assetFiles(project.packageURL).size(), 2u);
    // The good picture, the damaged one and the drawing; the three oversized ones were turned away
    // by their headers.
    EXPECT_EQ(decoded.size(), 3u);

    // The decoder's reason reaches the message.
    const fs::path logo = pick("logo.png", testmedia::readBytes(damaged));
    // A logo goes through the same check as an imported picture, but its failure comes back in the
    // result instead of being thrown.
    const WatermarkImageCopy refusedLogo =
        copyWatermarkImageIntoPackage(project.packageURL, logo, {}, decoder);
    ASSERT_TRUE(refusedLogo.failure);
    EXPECT_EQ(*refusedLogo.failure, "“logo.png” cannot be drawn: it ends before its last row.");
    // Still the two files from before, so the refused logo's copy was removed or never kept.
    EXPECT_EQ(assetFiles(project.packageURL).size(), 2u);
    // Applying a copy that carries a failure returns false and leaves the watermark without an
    // image path.
    EXPECT_FALSE(applyWatermarkImageCopy(store, refusedLogo));
    EXPECT_FALSE(store.project().watermarkSettings.imageAssetPath);
}

TEST(VisualAssetDefaultFrameTests, SizeByOrientationAndCentred) {
    struct Row {
        double aspect;
        double width, height;
    };
    // Width is 0.34 from an aspect of 1 upwards and 0.24 below it; height is width / aspect, at
    // most 0.42. An aspect of 10 gives 0.34 / 10 = 0.034, while 0.05 would give 4.8 and is capped.
    const Row rows[] = {
        {16.0 / 9.0, 0.34, 0.19125}, {1, 0.34, 0.34},    {0.9, 0.24, 0.24 / 0.9},
        {0.5625, 0.24, 0.42},        {0.05, 0.24, 0.42}, {10, 0.34, 0.034},
    };
    for (const Row& row : rows) {
        const TimelineNormalizedRect frame = visualAssetDefaultFrame(row.aspect);
        expectFrame(frame, (1 - row.width) / 2, (1 - row.height) / 2, row.width, row.height);
    }
}

TEST(VisualAssetContentTypeTests, ContentThenExtensionThenPNG) {
    testmedia::TemporaryFolder folder;
    testmedia::writeBytes(folder / "a.svg", "GIF89a\x01\0\x01\0"sv);
    testmedia::writeBytes(folder / "b.JPG", "unknown");
    testmedia::writeBytes(folder / "c", "unknown");
    // The content decides over the extension: GIF bytes in a file named .svg count as GIF. Where
    // the content says nothing, the extension is used in any letter case, and without one the
    // answer is PNG.
    EXPECT_EQ(visualAssetContentTypeIdentifier(folder / "a.svg"), "com.compuserve.gif");
    EXPECT_EQ(visualAssetContentTypeIdentifier(folder / "b.JPG"), "public.jpeg");
    EXPECT_EQ(visualAssetContentTypeIdentifier(folder / "c"), "public.png");
    // The file does not exist, so only its name can answer, and no error is raised.
    EXPECT_EQ(visualAssetContentTypeIdentifier(folder / "missing.webp"), "org.webmproject.webp");
}

}  // namespace
}  // namespace vexelo

namespace vexelo {
namespace {

TEST_F(TimelineVisualAssetImportTests, ThePlacedPictureIsSelectedOnAVisibleOverlaysLane) {
    project.tracks = {{.id = "overlays", .kind = TimelineTrackKind::overlays}};
    TimelineEditorStore store = makeStore();

    const auto added = importVisualAsset(store, {pick("logo.png", pngHeader(400, 200))}, true);

    ASSERT_EQ(added.size(), 1u);
    ASSERT_EQ(store.project().visualAssetLibrary.size(), 1u);
    EXPECT_EQ(store.project().visualAssetLibrary[0].id, added[0].id);
    ASSERT_EQ(store.project().visualAssets.size(), 1u);
    EXPECT_EQ(store.project().visualAssets[0].assetID, added[0].id);
    EXPECT_EQ(store.project().selectedVisualAssetID, store.project().visualAssets[0].id);
    EXPECT_TRUE(store.project().tracks[0].isVisible);
    // Adding to the library and placing are two separate undo steps.
    EXPECT_EQ(store.undoStack().size(), 2u);
}

}  // namespace
}  // namespace vexelo
