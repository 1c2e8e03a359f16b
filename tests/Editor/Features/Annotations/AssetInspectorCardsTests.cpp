/*
 * Checks the logic behind the canvas asset, media library and watermark cards without any widgets.
 * Free functions that clamp, parse and format are tested on plain values first, then the inspector
 * and card classes are run against a store to see what lands in the project and on the undo stack.
 * The two fixture classes prepare a project from which each test builds its own store; edits reach
 * the store's project only, so the fixture's members keep the state from before the edit and serve
 * as the expected values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Vexelo/Editor/Features/Annotations/CanvasAssetInspector.h"
#include "Vexelo/Editor/Features/Annotations/MediaLibraryPanel.h"
#include "Vexelo/Editor/Features/Annotations/WatermarkInspectorCard.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace asset_inspector_cards_tests {

using Field = CanvasAssetField;

// Both ids are random, so the asset matches no library item until a test sets assetID itself.
TimelineVisualAsset shownAsset(double start, double end, TimelineNormalizedRect frame) {
    TimelineVisualAsset asset;
    asset.id = Uuid::random();
    asset.assetID = Uuid::random();
    asset.startTime = start;
    asset.endTime = end;
    asset.frame = frame;
    asset.zOrder = 110;
    return asset;
}

// The content type is the same for every item, even one named "logo.svg", so whatever a test
// learns about the kind of an item has to come from its file name.
TimelineVisualAssetLibraryItem cardLibraryItem(std::string filename, double importedAt) {
    TimelineVisualAssetLibraryItem item;
    item.id = Uuid::random();
    item.originalFilename = filename;
    item.relativePath = "assets/" + filename;
    item.contentTypeIdentifier = "public.png";
    item.importedAt = Date{importedAt};
    return item;
}

// The clamping keeps an asset at least 0.1 s long, so a start of 9 against an end of 6 becomes
// 5.9, and a duration of 30 from a start of 2 is cut at the project's 10. The mode names the edge
// that moves: the start field trims the start, while duration and end both trim the end.
TEST(CanvasAssetTimingTests, CommittedTimesAreClampedAsTheFieldsSay) {
    const TimelineVisualAsset asset = shownAsset(2, 6, {});
    struct Row {
        const char* name;
        Field field;
        double value;
        double projectDuration;
        CanvasAssetTimingEdit expected;
    };
    using Mode = TimelineClipEditMode;
    const Row rows[] = {
        {"start below zero", Field::start, -5, 10, {0, 6, Mode::trimStart}},
        {"start at the end", Field::start, 6, 10, {5.9, 6, Mode::trimStart}},
        {"start past the end", Field::start, 9, 10, {5.9, 6, Mode::trimStart}},
        {"duration zero", Field::duration, 0, 10, {2, 2.1, Mode::trimEnd}},
        {"duration past the project", Field::duration, 30, 10, {2, 10, Mode::trimEnd}},
        {"end below the start", Field::end, 1, 10, {2, 2.1, Mode::trimEnd}},
        {"end past the project", Field::end, 11, 10, {2, 10, Mode::trimEnd}},
        // A project shorter than the asset's start would end it before it starts.
        {"project ends before the start", Field::end, 4, 1.5, {2, 2.1, Mode::trimEnd}},
        {"duration in a short project", Field::duration, 4, 1.5, {2, 2.1, Mode::trimEnd}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CanvasAssetTimingEdit edit =
            canvasAssetTimingEdit(asset, row.field, row.value, row.projectDuration);
        EXPECT_NEAR(edit.start, row.expected.start, 1e-9);
        EXPECT_NEAR(edit.end, row.expected.end, 1e-9);
        EXPECT_EQ(edit.mode, row.expected.mode);
        // Holds for each row, the short projects included: the minimum length wins over the
        // project's end.
        EXPECT_GT(edit.end, edit.start);
    }
}

// Values come in as percents and are stored as fractions. Position is limited by the room the box
// leaves: with a width of 0.3, an x of 150 stops at 1 - 0.3 = 0.7. Size is limited by the room
// right of or below the origin: with x at 0.2, a width of 100 stops at 0.8.
TEST(CanvasAssetPlacementTests, CommittedPercentsStayInsideThePicture) {
    struct Row {
        const char* name;
        TimelineNormalizedRect shown;
        Field field;
        double value;
        TimelineNormalizedRect expected;
    };
    // Two limits can collide. A box of height 1.2 leaves negative room, so y goes to 0. A width
    // has a floor of 0.04, but at x = 0.99 only 0.01 is left, and staying inside the picture takes
    // priority over the floor.
    const Row rows[] = {
        {"x beyond the room", {0.1, 0.1, 0.3, 0.3}, Field::x, 150, {0.7, 0.1, 0.3, 0.3}},
        {"x below zero", {0.1, 0.1, 0.3, 0.3}, Field::x, -10, {0, 0.1, 0.3, 0.3}},
        {"y in percent", {0.1, 0.1, 0.3, 0.3}, Field::y, 26, {0.1, 0.26, 0.3, 0.3}},
        {"y of a box taller than the picture", {0, 0, 0.5, 1.2}, Field::y, 10, {0, 0, 0.5, 1.2}},
        {"width below the floor", {0.1, 0.1, 0.3, 0.3}, Field::width, 2, {0.1, 0.1, 0.04, 0.3}},
        {"width up to the edge", {0.2, 0.1, 0.3, 0.3}, Field::width, 100, {0.2, 0.1, 0.8, 0.3}},
        {"the floor gives way to the room left",
         {0.99, 0.1, 0.01, 0.3},
         Field::width,
         50,
         {0.99, 0.1, 0.01, 0.3}},
        {"height up to the edge", {0.1, 0.7, 0.3, 0.3}, Field::height, 90, {0.1, 0.7, 0.3, 0.3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TimelineVisualAsset shown = shownAsset(0, 3, row.shown);
        const TimelineVisualAsset edited = canvasAssetPlacementEdit(shown, row.field, row.value);
        EXPECT_NEAR(edited.frame.x, row.expected.x, 1e-9);
        EXPECT_NEAR(edited.frame.y, row.expected.y, 1e-9);
        EXPECT_NEAR(edited.frame.width, row.expected.width, 1e-9);
        EXPECT_NEAR(edited.frame.height, row.expected.height, 1e-9);
        // Putting the old frame back and comparing whole assets shows that times, ids, layer and
        // animations came through untouched, without listing them.
        TimelineVisualAsset rest = edited;
        rest.frame = shown.frame;
        EXPECT_EQ(rest, shown) << "only the frame changes";
    }
}

// These fields drop trailing zeros, so 2 shows as "2" even with two decimals allowed. A small
// negative that rounds to nothing shows as "0" without a sign, and NaN also shows as "0".
TEST(CanvasAssetFieldTextTests, NumbersShownAndReadBack) {
    EXPECT_EQ(canvasAssetNumberText(1.5, 2), "1.5");
    EXPECT_EQ(canvasAssetNumberText(2, 2), "2");
    EXPECT_EQ(canvasAssetNumberText(1.234, 2), "1.23");
    EXPECT_EQ(canvasAssetNumberText(26.4, 0), "26");
    EXPECT_EQ(canvasAssetNumberText(-0.001, 2), "0");
    EXPECT_EQ(canvasAssetNumberText(std::nan(""), 2), "0");
    // The field value is what the user sees: a frame x of 0.26 reads as 26 percent, and the
    // duration is derived as 6.5 - 2 = 4.5.
    EXPECT_DOUBLE_EQ(canvasAssetFieldValue(shownAsset(2, 6.5, {0.26, 0, 0.5, 0.5}), Field::x), 26);
    EXPECT_DOUBLE_EQ(canvasAssetFieldValue(shownAsset(2, 6.5, {}), Field::duration), 4.5);

    EXPECT_EQ(parseCanvasAssetNumber("12.5"), 12.5);
    // Spaces around the number are accepted here, while parts of numbers, hexadecimal and values
    // too large for a double, such as "1e999", give no value.
    EXPECT_EQ(parseCanvasAssetNumber(" -3 "), -3);
    for (const char* unreadable : {"", "abc", "1,5", "12s", "inf", "nan", "0x10", "1e999"})
        EXPECT_EQ(parseCanvasAssetNumber(unreadable), std::nullopt) << unreadable;
}

class CanvasAssetInspectorTests : public ::testing::Test {
protected:
    // Links one placement to one library item and selects it, so a test can follow what an edit or
    // a delete does to each of the three.
    CanvasAssetInspectorTests() {
        project.duration = project.outPoint = 10;
        item = cardLibraryItem("chart.final.png", 0);
        project.visualAssetLibrary.push_back(item);
        asset = shownAsset(2, 6, {0.1, 0.1, 0.3, 0.3});
        // Replaces the random id from shownAsset; without this line the placement would have no
        // library item.
        asset.assetID = item.id;
        project.visualAssets.push_back(asset);
        project.selectedVisualAssetID = asset.id;
    }
    // Reads the first placement of the store's project, so call it only while that asset has not
    // been deleted.
    TimelineVisualAsset stored(const TimelineEditorStore& store) {
        return store.project().visualAssets[0];
    }

    TimelineProject project;
    TimelineVisualAssetLibraryItem item;
    TimelineVisualAsset asset;
};

TEST_F(CanvasAssetInspectorTests, FieldsApplyOneEditEachAndUnreadableTextNone) {
    TimelineEditorStore store(project);
    CanvasAssetInspector inspector(store);

    // Unreadable text has to stop before the store, so no empty step appears on the undo stack.
    EXPECT_FALSE(inspector.commitField(asset, Field::start, "soon"));
    EXPECT_TRUE(store.undoStack().empty());

    EXPECT_TRUE(inspector.commitField(asset, Field::start, "-5"));
    EXPECT_DOUBLE_EQ(stored(store).startTime, 0);
    EXPECT_DOUBLE_EQ(stored(store).endTime, 6);
    EXPECT_EQ(store.undoStack().size(), 1u);

    // Each field edits the asset as the cards showed it.
    EXPECT_TRUE(inspector.commitField(asset, Field::end, "99"));
    // The start goes from 0 back to 2, because the asset passed in still has its old start and the
    // edit is worked out from that asset. The end of 99 is cut to the project's 10.
    EXPECT_DOUBLE_EQ(stored(store).startTime, 2);
    EXPECT_DOUBLE_EQ(stored(store).endTime, 10);

    EXPECT_TRUE(inspector.commitField(asset, Field::width, "26"));
    EXPECT_DOUBLE_EQ(stored(store).frame.width, 0.26);
    EXPECT_EQ(store.undoStack().size(), 3u);
}

// Layers of canvas assets run from 0 to 300, so 301 and -1 end up at the bounds.
TEST_F(CanvasAssetInspectorTests, LayerAnimationAndDelete) {
    TimelineEditorStore store(project);
    CanvasAssetInspector inspector(store);
    inspector.setZOrder(asset, 301);
    EXPECT_EQ(stored(store).zOrder, 300);
    inspector.setZOrder(asset, -1);
    EXPECT_EQ(stored(store).zOrder, 0);
    EXPECT_EQ(canvasAssetZOrderLabel(42), "Z-Order 42");

    TimelineAnnotationAnimation slide = TimelineAnnotationAnimation::defaultFade();
    slide.kind = TimelineAnnotationAnimationKind::slide;
    inspector.setExitAnimation(asset, slide);
    EXPECT_EQ(stored(store).exitAnimation, slide);
    // Entrance and exit are set separately; changing one must not write the other.
    EXPECT_EQ(stored(store).entranceAnimation, asset.entranceAnimation);

    // Deleting removes the placement and clears the selection that pointed to it, but the library
    // item stays available for placing again.
    inspector.deleteAsset(asset);
    EXPECT_TRUE(store.project().visualAssets.empty());
    EXPECT_EQ(store.project().visualAssetLibrary.size(), 1u);
    EXPECT_EQ(store.project().selectedVisualAssetID, std::nullopt);
}

// Only the last extension is dropped, so "chart.final.png" becomes "chart.final". A placement
// whose id matches no library item yields no item, and the title falls back to a fixed text.
TEST_F(CanvasAssetInspectorTests, TitleOfAnAssetWithAndWithoutItsLibraryItem) {
    const auto found = canvasAssetLibraryItem(project, asset);
    ASSERT_TRUE(found);
    EXPECT_EQ(canvasAssetTitle(found), "chart.final");
    TimelineVisualAsset orphan = asset;
    orphan.assetID = Uuid::random();
    EXPECT_EQ(canvasAssetLibraryItem(project, orphan), std::nullopt);
    EXPECT_EQ(canvasAssetTitle(std::nullopt), "Missing Asset");
}

// Two items share the time 100, so the sort must be stable to keep a before b. It also has to work
// on a copy, since the project's own list keeps its order.
TEST(MediaLibraryPanelTests, NewestFirstWithTiesInStoredOrder) {
    TimelineProject project;
    const auto a = cardLibraryItem("a.png", 100);
    const auto b = cardLibraryItem("b.png", 100);
    const auto later = cardLibraryItem("later.png", 200);
    const auto earliest = cardLibraryItem("earliest.png", 50);
    for (const auto& item : {a, b, later, earliest}) project.visualAssetLibrary.push_back(item);
    const auto rows = mediaLibraryRows(project);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].id, later.id);
    EXPECT_EQ(rows[1].id, a.id);
    EXPECT_EQ(rows[2].id, b.id);
    EXPECT_EQ(rows[3].id, earliest.id);
    EXPECT_EQ(project.visualAssetLibrary[0].id, a.id) << "the stored order stays";

    EXPECT_EQ(mediaLibraryCountText(0), "0 items");
    EXPECT_EQ(mediaLibraryCountText(1), "1 item");
    EXPECT_EQ(mediaLibraryCountText(3), "3 items");
}

TEST(MediaLibraryPanelTests, RemovingAnItemRemovesEveryPlacementOfIt) {
    TimelineProject project;
    project.duration = 10;
    const auto item = cardLibraryItem("logo.svg", 1);
    const auto other = cardLibraryItem("other.png", 2);
    project.visualAssetLibrary.push_back(item);
    project.visualAssetLibrary.push_back(other);
    // Two placements of the same item make sure that the removal does not stop at the first match.
    for (int i = 0; i < 2; ++i) {
        TimelineVisualAsset placed = shownAsset(i, i + 2, {0, 0, 0.2, 0.2});
        placed.assetID = item.id;
        project.visualAssets.push_back(placed);
    }
    TimelineVisualAsset kept = shownAsset(5, 7, {0, 0, 0.2, 0.2});
    kept.assetID = other.id;
    project.visualAssets.push_back(kept);
    // Selects one of the placements about to disappear, so the removal has to clear the selection
    // as well.
    project.selectedVisualAssetID = project.visualAssets[1].id;

    TimelineEditorStore store(project);
    removeVisualAssetLibraryItem(store, item.id);
    ASSERT_EQ(store.project().visualAssetLibrary.size(), 1u);
    ASSERT_EQ(store.project().visualAssets.size(), 1u);
    EXPECT_EQ(store.project().visualAssets[0].id, kept.id);
    EXPECT_EQ(store.project().selectedVisualAssetID, std::nullopt);
    // One undo brings back all three placements, so removing the item and its placements forms a
    // single step.
    store.undo();
    EXPECT_EQ(store.project().visualAssets.size(), 3u);

    // An SVG is recognised by its name and ignores the flag, while for other images the flag
    // decides between the picture and the missing marker.
    EXPECT_EQ(visualAssetThumbnailKind(item, false), VisualAssetThumbnailKind::svg);
    EXPECT_EQ(visualAssetThumbnailKind(other, true), VisualAssetThumbnailKind::image);
    EXPECT_EQ(visualAssetThumbnailKind(other, false), VisualAssetThumbnailKind::missingImage);
}

TEST(WatermarkCardTextTests, WhatTheCardShowsWithAndWithoutALogo) {
    TimelineWatermarkSettings none;
    EXPECT_FALSE(watermarkHasLogo(none));
    EXPECT_EQ(watermarkLogoName(none), "No logo selected");
    EXPECT_EQ(watermarkChooseButtonTitle(none), "Choose Logo…");
    EXPECT_EQ(watermarkHint(none),
              "Choose a PNG, JPEG, TIFF, or SVG logo to enable the watermark.");

    TimelineWatermarkSettings logo;
    logo.imageAssetPath = "assets/watermark-1.png";
    EXPECT_TRUE(watermarkHasLogo(logo));
    EXPECT_EQ(watermarkLogoName(logo), "watermark-1.png");
    EXPECT_EQ(watermarkChooseButtonTitle(logo), "Replace…");
    EXPECT_EQ(watermarkHint(logo),
              "Click the logo to show resize handles, or drag it in the preview to reposition it.");
    // An empty path is still a logo as far as the card is concerned.
    TimelineWatermarkSettings empty;
    empty.imageAssetPath = "";
    EXPECT_TRUE(watermarkHasLogo(empty));

    // This percent is rounded, so 0.125 becomes 12.5 and then "13%". The box fields below show one
    // decimal, so 0.72 reads "72.0".
    EXPECT_EQ(watermarkOpacityText(0.8), "80%");
    EXPECT_EQ(watermarkOpacityText(0.125), "13%");
    EXPECT_EQ(watermarkPercentFieldText(logo, WatermarkFrameField::x), "72.0");
    EXPECT_EQ(watermarkPercentFieldText(logo, WatermarkFrameField::height), "12.0");
    EXPECT_EQ(watermarkFieldHelpText("W"), "Set the watermark width relative to the output frame.");
    EXPECT_EQ(watermarkFieldHelpText("Y"), "Set the watermark's vertical position.");
    // The general text puts the label in lower case after "Turn"; the background switch has
    // wording of its own.
    EXPECT_EQ(inspectorToggleHelpText("Show watermark"), "Turn show watermark on or off.");
    EXPECT_EQ(inspectorToggleHelpText("Show Background"),
              "Show or hide the background behind the screencast.");
}

class WatermarkCardEditTests : public ::testing::Test {
protected:
    // Starts with a logo, switched on and at an opacity of 0.6, so that losing any of the three
    // shows up in a comparison.
    WatermarkCardEditTests() {
        project.watermarkSettings.imageAssetPath = "assets/watermark-1.png";
        project.watermarkSettings.isEnabled = true;
        project.watermarkSettings.opacity = 0.6;
    }
    TimelineProject project;
};

// A typed side is divided by 100 and replaces only that side of the frame: x becomes 0.1 while y,
// width and height keep the values they had.
TEST_F(WatermarkCardEditTests, BoxFieldsReplaceOneSideOfTheCopy) {
    TimelineEditorStore store(project);
    EXPECT_TRUE(WatermarkInspectorCard(store).setFrameFieldText(WatermarkFrameField::x, "10"));
    const TimelineNormalizedRect moved = store.project().watermarkSettings.frame;
    EXPECT_DOUBLE_EQ(moved.x, 0.1);
    EXPECT_DOUBLE_EQ(moved.y, 0.06);
    EXPECT_DOUBLE_EQ(moved.width, 0.22);
    EXPECT_DOUBLE_EQ(moved.height, 0.12);

    // The reducer clamps: a box as wide as the picture starts at its left edge.
    EXPECT_TRUE(WatermarkInspectorCard(store).setFrameFieldText(WatermarkFrameField::width, "150"));
    EXPECT_DOUBLE_EQ(store.project().watermarkSettings.frame.width, 1);
    EXPECT_DOUBLE_EQ(store.project().watermarkSettings.frame.x, 0);

    const std::size_t steps = store.undoStack().size();
    WatermarkInspectorCard card(store);
    // Spaces around a number are refused here, unlike in parseCanvasAssetNumber, so the two
    // parsers cannot be swapped for each other.
    for (const char* unreadable : {"1,5", " 10", "10 ", "", "ten", "nan", "inf", "0x1"})
        EXPECT_FALSE(card.setFrameFieldText(WatermarkFrameField::y, unreadable)) << unreadable;
    // Measured against the depth taken before the loop, so none of the refused texts has left an
    // undo step.
    EXPECT_EQ(store.undoStack().size(), steps);
    EXPECT_EQ(parseWatermarkNumber("12.5"), 12.5);
    EXPECT_EQ(parseWatermarkNumber("-4"), -4);
}

TEST_F(WatermarkCardEditTests, SwitchOpacityAndRemove) {
    TimelineEditorStore store(project);
    WatermarkInspectorCard(store).setEnabled(false);
    // Copies the original settings and changes one flag, so the comparison fails if switching off
    // also touches the logo, box or opacity.
    TimelineWatermarkSettings expected = project.watermarkSettings;
    expected.isEnabled = false;
    EXPECT_EQ(store.project().watermarkSettings, expected) << "the logo, box and opacity stay";
    WatermarkInspectorCard(store).setEnabled(true);
    EXPECT_EQ(store.project().watermarkSettings, project.watermarkSettings);

    WatermarkInspectorCard(store).setOpacity(0.3);
    EXPECT_DOUBLE_EQ(store.project().watermarkSettings.opacity, 0.3);

    // Removing the logo also switches the watermark off, which keeps it from being enabled with
    // nothing to draw, and the card's controls become disabled.
    WatermarkInspectorCard(store).removeLogo();
    EXPECT_EQ(store.project().watermarkSettings.imageAssetPath, std::nullopt);
    EXPECT_FALSE(store.project().watermarkSettings.isEnabled);
    EXPECT_FALSE(WatermarkInspectorCard(store).controlsEnabled());
    // The fixture's project still has its logo, because the edits above changed only the first
    // store's project.
    TimelineEditorStore withLogo(project);
    EXPECT_TRUE(WatermarkInspectorCard(withLogo).controlsEnabled());
}

}  // namespace asset_inspector_cards_tests
}  // namespace vexelo
