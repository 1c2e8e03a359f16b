/*
 * Checks how setBackground, the visual asset operations, setWatermark and setKeyboardOverlay turn
 * from JSON into edits, descriptions or an exact error message. A test either compiles an
 * operation against the fixture's project and looks at the edits, or applies a plan to a store
 * built on that project and looks at what the store then holds. Both views are needed, as a
 * compiled value and the stored one can differ. The project and its package folder are shared
 * state within a test, so changes to the project come before the store or compilation that should
 * see them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../TimelineEditor/EditorFixtures.h"
#include "EditPlanTesting.h"
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::frame_overlay_operations_tests {

using namespace test;
using Edit = TimelineEditOperation;
namespace fs = std::filesystem;

// The editor fixture in a package folder of its own that holds one picture, with a link that
// leads out of it.
class PackagedProject : public testing::Test {
protected:
    // Runs before each test, so each one has a package folder of its own and can change the
    // project freely.
    void SetUp() override {
        // The random id in the name keeps tests that run at the same time out of each other's
        // folder.
        m_package =
            fs::temp_directory_path() / ("vexelo-plan-package-" + Uuid::random().uuidString());
        fs::create_directories(m_package / "assets");
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement. It holds three letters and no image data; the tests use its path, not its
        // content.
        std::ofstream(m_package / "assets" / "logo.png") << "png";
        // The link points at the folder that contains the package. A path such as
        // "outside/picture.png" therefore has no ".." and looks inner, yet resolves to a place
        // outside the package.
        fs::create_directory_symlink(fs::temp_directory_path(), m_package / "outside");
        // Paths in a plan are judged against this folder. Without it an image path is refused
        // whatever it says.
        f.project.packageURL = m_package;
    }
    // remove_all deletes a symbolic link itself and does not follow it, so the temporary directory
    // behind "outside" keeps its content.
    void TearDown() override { fs::remove_all(m_package); }

    // Reads the project at the time of the call, so a test can change f.project and then see how
    // the same operation fares.
    std::string failure(std::string_view json) const {
        return compileFailure(planOf({json}), f.project);
    }
    // The JSON is passed as a view. A string joined in the call's argument lives until the full
    // expression ends, which covers the compilation.
    EditPlanCompileResult compiled(std::string_view json) const {
        return compile(planOf({json}), f.project);
    }

    // GoogleTest builds a new fixture object for each test, so ids and project changes do not
    // carry over from one test to the next.
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    fs::path m_package;
};

// --- Background

using BackgroundOperation = PackagedProject;

// The JSON lists the properties in exactly the reverse of the expected order. A compiler that
// followed the text instead of its own fixed order would fail here.
TEST_F(BackgroundOperation, EveryPropertyGivesItsEditInTheFixedOrder) {
    const EditPlanCompileResult result = compiled(R"({"type": "setBackground",
        "shadowDistance": 0.2, "shadowAngle": 45, "shadowBlur": 0.3, "shadowOpacity": 0.4,
        "cornerRadius": 0.1, "padding": 0.1, "blur": 0.5, "imageAssetPath": "assets/logo.png",
        "removeGradientStop": true, "addGradientStop": true, "gradientStopPosition": 0.5,
        "gradientStopColor": {"r": 1, "g": 0, "b": 0, "a": 1},
        "assetID": "00000000-0000-4000-8000-0000000000aa", "gradientRadialInverted": true,
        "y": 0.4, "x": 0.6, "gradientAngle": 90, "gradientType": "radial",
        "gradientEndColor": {"r": 0, "g": 0, "b": 1, "a": 1},
        "gradientStartColor": {"r": 1, "g": 1, "b": 1, "a": 1},
        "regenerateProceduralWallpaperSeed": true, "randomizeProceduralWallpaperColors": true,
        "proceduralAnimationSpeed": 1.5, "proceduralAnimated": true, "proceduralColorIndex": 2.9,
        "proceduralColor": {"r": 0, "g": 1, "b": 0, "a": 1}, "proceduralStyle": "wavyBands",
        "gradientPreset": "sunset", "proceduralTemplate": "aurora", "wallpaperPreset": "bay",
        "color": {"r": 0.1, "g": 0.2, "b": 0.3, "a": 1}, "mode": " animatedGradient ",
        "backgroundEnabled": false})");
    // The 33 parameters give 29 edits. The gradient's start and end colours share one, x and y
    // share one, the procedural colour and its index share one, and assetID gives none because it
    // only says which gradient stop is meant.
    EXPECT_EQ(caseNames(result), (std::vector<std::string>{"setBackgroundEnabled",
                                                           "setBackgroundMode",
                                                           "setBackgroundSolidColor",
                                                           "setBackgroundWallpaperPreset",
                                                           "applyProceduralWallpaperTemplate",
                                                           "setBackgroundGradientPreset",
                                                           "setProceduralWallpaperStyle",
                                                           "setProceduralWallpaperColor",
                                                           "setProceduralWallpaperAnimated",
                                                           "setProceduralWallpaperAnimationSpeed",
                                                           "randomizeProceduralWallpaperColors",
                                                           "regenerateProceduralWallpaperSeed",
                                                           "setBackgroundGradient",
                                                           "setBackgroundGradientType",
                                                           "setBackgroundGradientAngle",
                                                           "setBackgroundGradientRadialCenter",
                                                           "setBackgroundGradientRadialInverted",
                                                           "setBackgroundGradientStopColor",
                                                           "setBackgroundGradientStopPosition",
                                                           "addBackgroundGradientStop",
                                                           "removeBackgroundGradientStop",
                                                           "setBackgroundImageAssetPath",
                                                           "setBackgroundBlur",
                                                           "setBackgroundPadding",
                                                           "setBackgroundCornerRadius",
                                                           "setBackgroundShadow",
                                                           "setBackgroundShadowBlur",
                                                           "setBackgroundShadowAngle",
                                                           "setBackgroundShadowDistance"}));
    // One description per edit, in the same order. The mode was given with spaces around it and
    // appears here without them, so it is trimmed before it is matched.
    EXPECT_EQ(result.descriptions,
              (std::vector<std::string>{"Set background enabled to false",
                                        "Set background mode to animatedGradient",
                                        "Set background color",
                                        "Set background wallpaper preset",
                                        "Apply procedural wallpaper template",
                                        "Set background gradient preset",
                                        "Set procedural wallpaper style",
                                        "Set procedural wallpaper color",
                                        "Set procedural wallpaper animation",
                                        "Set procedural wallpaper animation speed",
                                        "Randomize procedural wallpaper colors",
                                        "Regenerate procedural wallpaper seed",
                                        "Set background gradient",
                                        "Set background gradient type",
                                        "Set background gradient angle",
                                        "Set background radial center",
                                        "Set radial gradient inversion",
                                        "Set gradient stop color",
                                        "Set gradient stop position",
                                        "Add gradient stop",
                                        "Remove gradient stop",
                                        "Set background image",
                                        "Set background blur",
                                        "Set background padding",
                                        "Set background corner radius",
                                        "Set background shadow",
                                        "Set background shadow blur",
                                        "Set background shadow angle",
                                        "Set background shadow distance"}));
    // Positions count from zero in the list of cases above, so a change to the fixed order moves
    // both of these. The index was given as 2.9 and its fraction is dropped, which leaves 2.
    EXPECT_EQ(result.edits[7].payloadIf<Edit::SetProceduralWallpaperColor>()->index, 2);
    EXPECT_EQ(result.edits[21].payloadIf<Edit::SetBackgroundImageAssetPath>()->value,
              "assets/logo.png");
}

// Follows properties through to the store, where two of them end up in another form than the plan
// gave: the mode and the empty image path.
TEST_F(BackgroundOperation, AppliedPropertiesLandInTheProjectsBackground) {
    TimelineEditorStore store(f.project);
    const EditPlanCompileResult result =
        applyPlan(planOf({R"({"type": "setBackground", "padding": 0.1, "backgroundEnabled": true,
                    "mode": "animatedGradient", "imageAssetPath": ""})"}),
                  store);
    // Padding came first in the JSON and is last here, so the fixed order also holds when only
    // some of the properties are given.
    EXPECT_EQ(result.descriptions,
              (std::vector<std::string>{"Set background enabled to true",
                                        "Set background mode to animatedGradient",
                                        "Set background image", "Set background padding"}));
    // An empty path is a request to remove the image. It still gives an edit, one whose value is
    // unset, and is not treated as a missing parameter.
    EXPECT_FALSE(onlyEdit<Edit::SetBackgroundImageAssetPath>(
                     compiled(R"({"type": "setBackground", "imageAssetPath": ""})"))
                     .value);
    const TimelineBackgroundSettings& background = store.project().backgroundSettings;
    EXPECT_TRUE(background.isEnabled);
    // The plan's "animatedGradient" is stored as the gradient mode, so code that reads the project
    // does not find a mode of the plan's name here.
    EXPECT_EQ(background.mode, TimelineBackgroundMode::gradient);
    EXPECT_EQ(background.padding, 0.1);
    EXPECT_FALSE(background.imageAssetPath);
}

// Each row pairs an operation with its exact message. Properties that depend on each other must
// come together, and the message names the one that is lacking.
TEST_F(BackgroundOperation, RefusesIncompleteOrUnknownProperties) {
    struct Row {
        const char* json;
        const char* message;
    };
    for (
        const Row& row : {
            // The first two rows fail alike. A flag that is false asks for nothing, and a colour
            // given as text does not count as a colour, so the second row has no usable property
            // either. A mode is stricter: an unknown or blank one is reported by name, and upper
            // and lower case differ. An index of 1e30 fits no integer and is reported as missing,
            // not cut down to a limit.
            Row{R"({"type": "setBackground"})", "setBackground needs at least one property."},
            Row{R"({"type": "setBackground", "removeGradientStop": false,
                     "randomizeProceduralWallpaperColors": false, "color": "red"})",
                "setBackground needs at least one property."},
            Row{R"({"type": "setBackground", "mode": "Wallpaper"})",
                "Unsupported value 'Wallpaper' for 'mode'."},
            Row{R"({"type": "setBackground", "mode": "   "})",
                "Missing required string parameter 'mode'."},
            Row{R"({"type": "setBackground", "gradientType": "conic"})",
                "Unsupported value 'conic' for 'gradientType'."},
            Row{R"({"type": "setBackground", "gradientEndColor": {"r": 0, "g": 0, "b": 1, "a": 1}})",
                "Missing required color parameter 'gradientStartColor'."},
            Row{R"({"type": "setBackground", "gradientStartColor": {"r": 0, "g": 0, "b": 1, "a": 1},
                     "gradientEndColor": {"r": 0}})",
                "Missing required color parameter 'gradientEndColor'."},
            Row{R"({"type": "setBackground", "x": 0.5})", "Missing valid number parameter 'y'."},
            Row{R"({"type": "setBackground", "y": 0.5})", "Missing valid number parameter 'x'."},
            Row{R"({"type": "setBackground", "proceduralColor": {"r": 0, "g": 1, "b": 0, "a": 1}})",
                "Missing valid integer parameter 'proceduralColorIndex'."},
            Row{R"({"type": "setBackground", "proceduralColor": {"r": 0, "g": 1, "b": 0, "a": 1},
                     "proceduralColorIndex": 1e30})",
                "Missing valid integer parameter 'proceduralColorIndex'."},
            Row{R"({"type": "setBackground", "removeGradientStop": true})",
                "Missing required UUID parameter 'assetID'."},
            Row{R"({"type": "setBackground", "gradientStopPosition": 0.3, "assetID": "stop"})",
                "Missing required UUID parameter 'assetID'."},
        }) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(failure(row.json), row.message);
    }
}

// Covers the path rule for setBackground, then what a refused path means for the rest of its plan,
// and last a project without a package.
TEST_F(BackgroundOperation, AnImagePathMustStayInsideThePackage) {
    // The spaces around the path are kept, unlike those around a mode, since they can be part of a
    // file name. No file of that exact name is in the package, so compiling does not require the
    // file to exist.
    EXPECT_EQ(onlyEdit<Edit::SetBackgroundImageAssetPath>(
                  compiled(R"({"type": "setBackground", "imageAssetPath": " assets/logo.png "})"))
                  .value,
              " assets/logo.png ");
    struct Row {
        const char* path;
        const char* reason;
    };
    // Three ways out of the package. The first two show in the text of the path; the third is
    // found only by resolving the link that SetUp made.
    for (const Row& row : {
             Row{"../secret.png", "it leads to a parent folder"},
             Row{"/etc/passwd", "it is absolute"},
             Row{"outside/picture.png", "a link leads out of the package"},
         }) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(failure(std::string(R"({"type": "setBackground", "imageAssetPath": ")") +
                          row.path + "\"}"),
                  std::string("Parameter 'imageAssetPath' is invalid: The path \"") + row.path +
                      "\" is not inside the project package: " + row.reason + ".");
    }
    // A plan that names such a path changes nothing, not even by the operations before it.
    TimelineEditorStore store(f.project);
    // A copy, not a reference, so that it still holds the old state if the plan were to change the
    // store.
    const TimelineProject before = store.project();
    // The padding operation is valid and comes first. Applied as it was reached, it would already
    // be in the store when the second operation fails.
    EXPECT_THROW(
        applyEditPlan(planOf({R"({"type": "setBackground", "padding": 0.2})",
                              R"({"type": "setBackground", "imageAssetPath": "../a.png"})"}),
                      store, "target", "session", false),
        VexelAgentError);
    EXPECT_TRUE(store.project() == before);
    // Equal projects alone would not rule out an edit that was made and then undone; an empty undo
    // stack shows that no step was left behind.
    EXPECT_TRUE(store.undoStack().empty());

    // This path was accepted above with spaces and now fails even without them, because there is
    // no folder to judge it against. It stands last because it changes the project for the rest of
    // the test.
    f.project.packageURL.clear();
    EXPECT_EQ(failure(R"({"type": "setBackground", "imageAssetPath": "assets/logo.png"})"),
              "Parameter 'imageAssetPath' is invalid: the project has no package to hold the "
              "file.");
}

// --- Visual assets

using VisualAssetOperation = PackagedProject;

// Goes from a registration with defaults to one with its type and size given, and then to the
// refusals.
TEST_F(VisualAssetOperation, RegistersALibraryItemInsideThePackage) {
    TimelineEditorStore store(f.project);
    // The assetID is not a UUID, and here that is no error: the id is optional for this operation
    // and the item still gets one. The title is trimmed and becomes the file name.
    const EditPlanCompileResult result =
        applyPlan(planOf({R"({"type": "addVisualAssetLibraryItem", "title": "  logo.png ",
                    "relativePath": "assets/logo.png", "assetID": "not-a-uuid"})"}),
                  store);
    const TimelineVisualAssetLibraryItem item =
        onlyEdit<Edit::AddVisualAssetLibraryItem>(result).value;
    EXPECT_NE(item.id, f.visualAssetLibraryItem);
    EXPECT_EQ(item.originalFilename, "logo.png");
    EXPECT_EQ(item.relativePath, "assets/logo.png");
    // The general image type is the default. The plan's "mode" parameter replaces it, as the sized
    // item below shows.
    EXPECT_EQ(item.contentTypeIdentifier, "public.image");
    EXPECT_FALSE(item.pixelWidth);
    EXPECT_FALSE(item.pixelHeight);
    EXPECT_EQ(result.descriptions, std::vector<std::string>{"Add visual asset library item"});
    // Found by path, because the plan gave no usable id to search for.
    std::vector<TimelineVisualAssetLibraryItem> registered;
    for (const TimelineVisualAssetLibraryItem& stored : store.project().visualAssetLibrary)
        if (stored.relativePath == "assets/logo.png") registered.push_back(stored);
    // Stops the test unless there is exactly one match, since the lines below read the first
    // element.
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].originalFilename, "logo.png");
    EXPECT_EQ(registered[0].contentTypeIdentifier, "public.image");

    const TimelineVisualAssetLibraryItem sized =
        onlyEdit<Edit::AddVisualAssetLibraryItem>(
            compiled(R"({"type": "addVisualAssetLibraryItem", "title": "logo.png",
                         "relativePath": "assets/logo.png", "mode": "public.png",
                         "width": 640.7, "height": 480})"))
            .value;
    EXPECT_EQ(sized.contentTypeIdentifier, "public.png");
    // The width of 640.7 loses its fraction and is not rounded up to 641.
    EXPECT_EQ(sized.pixelWidth, 640);
    EXPECT_EQ(sized.pixelHeight, 480);

    struct Row {
        std::string json;
        std::string message;
    };
    // A blank title is reported as 'filename', the name of what it fills, not of the parameter. An
    // id that is already in the library is refused, so a registration cannot replace an item. A
    // width of 1e19 is above the 64-bit signed limit of about 9.2e18 and gets an error of its own
    // instead of being shortened.
    for (const Row& row : {
             Row{R"({"type": "addVisualAssetLibraryItem", "title": " ", "relativePath": "a.png"})",
                 "Missing required string parameter 'filename'."},
             Row{R"({"type": "addVisualAssetLibraryItem", "title": "a.png"})",
                 "Missing required string parameter 'relativePath'."},
             Row{R"({"type": "addVisualAssetLibraryItem", "title": "a.png",
                     "relativePath": "../../a.png"})",
                 "Parameter 'relativePath' is invalid: The path \"../../a.png\" is not inside "
                 "the project package: it leads to a parent folder."},
             Row{R"({"type": "addVisualAssetLibraryItem", "title": "a.png",
                     "relativePath": "outside/a.png"})",
                 "Parameter 'relativePath' is invalid: The path \"outside/a.png\" is not inside "
                 "the project package: a link leads out of the package."},
             Row{R"({"type": "addVisualAssetLibraryItem", "title": "a.png",
                     "relativePath": "assets/logo.png", "assetID": ")" +
                     f.visualAssetLibraryItem.uuidString() + "\"}",
                 "Visual asset library item '" + f.visualAssetLibraryItem.uuidString() +
                     "' already exists."},
             Row{R"({"type": "addVisualAssetLibraryItem", "title": "a.png",
                     "relativePath": "assets/logo.png", "width": 1e19})",
                 "Parameter 'width' must be an integer within the 64-bit signed range."},
         }) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(failure(row.json), row.message);
    }
}

TEST_F(VisualAssetOperation, PlacesALibraryItemAtThePlayhead) {
    // The lengths are set together so that the playhead positions used below, 10 and 58, both lie
    // inside the project.
    f.project.duration = f.project.sourceDuration = f.project.outPoint = 60;
    f.project.playhead = 10;
    const std::string item = f.visualAssetLibraryItem.uuidString();
    const std::string place = R"({"type": "addVisualAsset", "assetID": ")" + item + "\"";
    const EditPlanCompileResult result = compiled(place + "}");
    const TimelineVisualAsset asset = onlyEdit<Edit::AddVisualAsset>(result).value;
    EXPECT_EQ(asset.assetID, f.visualAssetLibraryItem);
    EXPECT_NE(asset.id, f.visualAsset);
    // Without a start the playhead is used, and without an end the placement lasts five seconds:
    // 10 to 15.
    EXPECT_EQ(asset.startTime, 10);
    EXPECT_EQ(asset.endTime, 15);
    EXPECT_EQ(asset.frame, (TimelineNormalizedRect{0.3, 0.3, 0.4, 0.3}));
    EXPECT_EQ(asset.zOrder, 110);
    EXPECT_EQ(asset.entranceAnimation, TimelineAnnotationAnimation::defaultFade());
    EXPECT_EQ(asset.exitAnimation, TimelineAnnotationAnimation::defaultFade());
    EXPECT_EQ(result.descriptions,
              std::vector<std::string>{"Add visual asset from 10.00s to 15.00s"});

    // Five seconds from 58 would reach 63, so the end is cut to the project's 60 and the placement
    // lasts two seconds.
    f.project.playhead = 58;
    const TimelineVisualAsset late =
        onlyEdit<Edit::AddVisualAsset>(
            compiled(
                place +
                R"(, "frame": {"x": 0.9, "y": -0.2, "width": 0.5, "height": 2}, "zOrder": 3.7})"))
            .value;
    EXPECT_EQ(late.startTime, 58);
    EXPECT_EQ(late.endTime, 60);
    // The frame is fitted into the unit square. A width of 0.5 is kept and x moves from 0.9 to 0.5
    // so that the right edge is at 1; y rises from -0.2 to 0 and the height of 2 shrinks to 1.
    EXPECT_EQ(late.frame, (TimelineNormalizedRect{0.5, 0, 0.5, 1}));
    EXPECT_EQ(late.zOrder, 3);

    // The plan writes the id in lower case and the message in upper case, because it prints the
    // parsed id and not the text it was given.
    EXPECT_EQ(
        failure(R"({"type": "addVisualAsset", "assetID": "00000000-0000-4000-8000-0000000000ff"})"),
        "Visual asset library item '00000000-0000-4000-8000-0000000000FF' was not found.");
    EXPECT_EQ(failure(R"({"type": "addVisualAsset"})"),
              "Missing required UUID parameter 'assetID'.");
}

// The project has no such item when compilation begins. The second operation can only be compiled
// if the effect of the first is already visible to it.
TEST_F(VisualAssetOperation, AnItemRegisteredEarlierInThePlanCanBePlaced) {
    TimelineEditorStore store(f.project);
    const std::string id = "00000000-0000-4000-8000-0000000000aa";
    const EditPlanCompileResult result = applyPlan(
        planOf({R"({"type": "addVisualAssetLibraryItem", "title": "logo.png",
                    "relativePath": "assets/logo.png", "assetID": ")" +
                    id + "\"}",
                R"({"type": "addVisualAsset", "assetID": ")" + id + R"(", "start": 1, "end": 2})"}),
        store);
    EXPECT_EQ(caseNames(result),
              (std::vector<std::string>{"addVisualAssetLibraryItem", "addVisualAsset"}));
    // Matched by the library item's id, which shows that the id given in the plan was kept. The
    // placement has an id of its own that the plan does not know.
    std::vector<TimelineVisualAsset> placed;
    for (const TimelineVisualAsset& asset : store.project().visualAssets)
        if (asset.assetID == *Uuid::fromString(id)) placed.push_back(asset);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].startTime, 1);
    EXPECT_EQ(placed[0].endTime, 2);
}

// An update takes times and frame as given, where adding an asset fits them to the project and the
// unit square.
TEST_F(VisualAssetOperation, UpdatesKeepWhatTheyAreGivenUnclamped) {
    const std::string id = f.visualAsset.uuidString();
    const std::string update = R"({"type": "updateVisualAsset", "visualAssetID": ")" + id + "\"";
    const TimelineVisualAsset original = *fixtures::findByID(f.project.visualAssets, f.visualAsset);

    // An update without any property is allowed and gives an edit that carries the asset
    // unchanged. setBackground refuses the same situation.
    const EditPlanCompileResult same = compiled(update + "}");
    EXPECT_EQ(onlyEdit<Edit::UpdateVisualAsset>(same).value, original);
    EXPECT_EQ(same.descriptions, std::vector<std::string>{"Update visual asset " + id});

    const TimelineVisualAsset moved =
        onlyEdit<Edit::UpdateVisualAsset>(
            compiled(
                update +
                R"(, "start": -1, "end": 90, "frame": {"x": 0.9, "y": 0.9, "width": 0.5, "height": 0.5},
                   "entranceAnimation": {"kind": "blur", "duration": 1}, "zOrder": -1.5})"))
            .value;
    EXPECT_EQ(moved.startTime, -1);
    EXPECT_EQ(moved.endTime, 90);
    // The right edge is at 0.9 + 0.5 = 1.4 and stays there. The same x and width were moved to fit
    // when an asset was added.
    EXPECT_EQ(moved.frame, (TimelineNormalizedRect{0.9, 0.9, 0.5, 0.5}));
    EXPECT_EQ(moved.entranceAnimation.kind, TimelineAnnotationAnimationKind::blur);
    EXPECT_EQ(moved.entranceAnimation.duration, 1);
    EXPECT_EQ(moved.exitAnimation, original.exitAnimation);
    // The fraction is cut toward zero, so -1.5 gives -1 and not -2.
    EXPECT_EQ(moved.zOrder, -1);

    // Only the end is given, so it is compared with the start the asset already has. The order of
    // the two times is still checked although neither is clamped.
    EXPECT_EQ(failure(update + R"(, "end": 10})"), "Visual asset end must be after start.");
}

TEST_F(VisualAssetOperation, DeleteDuplicateAndLibraryRemoval) {
    const std::string id = f.visualAsset.uuidString();
    const std::string item = f.visualAssetLibraryItem.uuidString();
    TimelineEditorStore store(f.project);
    // The order matters: the duplicate needs its original, so the delete comes second. The library
    // item goes last, while the duplicate still uses it.
    const EditPlanCompileResult result = applyPlan(
        planOf({R"({"type": "duplicateVisualAsset", "visualAssetID": ")" + id + "\"}",
                R"({"type": "deleteVisualAsset", "visualAssetID": ")" + id + "\"}",
                R"({"type": "deleteVisualAssetLibraryItem", "assetID": ")" + item + "\"}"}),
        store);
    EXPECT_EQ(result.descriptions,
              (std::vector<std::string>{"Duplicate visual asset", "Delete visual asset " + id,
                                        "Delete visual asset library item"}));
    // The library item goes with every placement of it, the duplicate's too.
    EXPECT_TRUE(store.project().visualAssets.empty());
    EXPECT_TRUE(store.project().visualAssetLibrary.empty());

    const std::string unknown = "00000000-0000-4000-8000-0000000000ff";
    // Deleting a library item does not look it up when compiling, so an unknown id gives an edit
    // and no failure. The asset operations below do look theirs up.
    EXPECT_EQ(caseNames(compiled(R"({"type": "deleteVisualAssetLibraryItem", "assetID": ")" +
                                 unknown + "\"}")),
              std::vector<std::string>{"deleteVisualAssetLibraryItem"});
    for (const char* type : {"updateVisualAsset", "deleteVisualAsset", "duplicateVisualAsset"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(failure(std::string(R"({"type": ")") + type + R"(", "visualAssetID": ")" +
                          unknown + "\"}"),
                  "Visual asset '00000000-0000-4000-8000-0000000000FF' was not found.");
        EXPECT_EQ(failure(std::string(R"({"type": ")") + type + "\"}"),
                  "Missing required UUID parameter 'visualAssetID'.");
    }
}

// --- Watermark and keystroke overlay

using WatermarkOperation = PackagedProject;

// setWatermark gives one description for the whole operation, unlike setBackground with one per
// edit. Code that pairs descriptions with edits by position cannot do so here.
TEST_F(WatermarkOperation, OneDescriptionHoweverManyEdits) {
    const EditPlanCompileResult opacity = compiled(R"({"type": "setWatermark", "opacity": 0.5})");
    EXPECT_EQ(onlyEdit<Edit::SetWatermarkOpacity>(opacity).value, 0.5);
    EXPECT_EQ(opacity.descriptions, std::vector<std::string>{"Update watermark"});

    // Enabling needs a picture, and this plan gives none, so the project must have one before the
    // store is built from it.
    f.project.watermarkSettings.imageAssetPath = "assets/logo.png";
    TimelineEditorStore store(f.project);
    const EditPlanCompileResult three =
        applyPlan(planOf({R"({"type": "setWatermark", "opacity": 2, "enabled": true,
                    "region": {"x": 0.9, "y": 0, "width": 0.5, "height": 0.01}})"}),
                  store);
    // Opacity came first in the JSON; the edits have a fixed order here too.
    EXPECT_EQ(caseNames(three),
              (std::vector<std::string>{"setWatermarkEnabled", "setWatermarkFrame",
                                        "setWatermarkOpacity"}));
    EXPECT_EQ(three.descriptions, std::vector<std::string>{"Update watermark"});
    const TimelineWatermarkSettings& watermark = store.project().watermarkSettings;
    EXPECT_TRUE(watermark.isEnabled);
    // x moves from 0.9 to 0.5 to make room for the width, and the height of 0.01 is raised to the
    // smallest one kept, 0.04. Below, an opacity of 2 becomes 1.
    EXPECT_EQ(watermark.frame, (TimelineNormalizedRect{0.5, 0, 0.5, 0.04}));
    EXPECT_EQ(watermark.opacity, 1);

    // A list is not a region, so it counts as absent and leaves the operation with nothing to do.
    EXPECT_EQ(failure(R"({"type": "setWatermark", "region": [1, 2]})"),
              "setWatermark needs enabled, image path, frame, or opacity.");
}

// When "enabled" is left out, the path decides: setting a picture shows the watermark and clearing
// it hides it. An explicit false wins over a new picture.
TEST_F(WatermarkOperation, EnabledSaysWhetherTheWatermarkEndsUpShown) {
    struct Row {
        const char* json;
        std::optional<std::string> path;
        bool enabled;
    };
    for (
        const Row& row : {
            Row{R"({"type": "setWatermark", "imageAssetPath": "assets/logo.png"})",
                "assets/logo.png", true},
            Row{R"({"type": "setWatermark", "imageAssetPath": ""})", std::nullopt, false},
            Row{R"({"type": "setWatermark", "imageAssetPath": "assets/logo.png", "enabled": false})",
                "assets/logo.png", false},
            Row{R"({"type": "setWatermark", "imageAssetPath": "", "enabled": false})", std::nullopt,
                false},
            Row{R"({"type": "setWatermark", "imageAssetPath": "assets/logo.png", "enabled": true})",
                "assets/logo.png", true},
        }) {
        SCOPED_TRACE(row.json);
        // A new store for each row, so that a picture set by one row does not help the next.
        TimelineEditorStore store(f.project);
        const EditPlanCompileResult result = applyPlan(planOf({row.json}), store);
        EXPECT_EQ(result.descriptions, std::vector<std::string>{"Update watermark"});
        EXPECT_EQ(store.project().watermarkSettings.imageAssetPath, row.path);
        EXPECT_EQ(store.project().watermarkSettings.isEnabled, row.enabled);
    }

    // A watermark cannot be shown without a picture.
    const char* noPicture =
        "setWatermark cannot enable a watermark without an image; pass an imageAssetPath inside "
        "the project package.";
    // A path of spaces counts as no picture. The next check gives no path at all and fails alike,
    // because the project has none either.
    EXPECT_EQ(failure(R"({"type": "setWatermark", "imageAssetPath": "  ", "enabled": true})"),
              noPicture);
    EXPECT_EQ(failure(R"({"type": "setWatermark", "enabled": true})"), noPicture);
    // With a picture already in the project, "enabled" alone is enough and gives a single edit.
    f.project.watermarkSettings.imageAssetPath = "assets/logo.png";
    EXPECT_EQ(caseNames(compiled(R"({"type": "setWatermark", "enabled": true})")),
              std::vector<std::string>{"setWatermarkEnabled"});
    EXPECT_EQ(failure(R"({"type": "setWatermark", "imageAssetPath": "outside/logo.png"})"),
              "Parameter 'imageAssetPath' is invalid: The path \"outside/logo.png\" is not "
              "inside the project package: a link leads out of the package.");
}

// Each edit replaces the whole settings, so the second operation must be compiled from the result
// of the first. Otherwise it would bring back the old position, scale and enabled state.
TEST_F(WatermarkOperation, KeystrokeOverlayCarriesTheWholeSettings) {
    TimelineEditorStore store(f.project);
    const EditPlanCompileResult result =
        applyPlan(planOf({R"({"type": "setKeyboardOverlay", "keyboardEnabled": false,
                    "keyboardPosition": "  top ", "keyboardScale": 2})",
                          R"({"type": "setKeyboardOverlay", "displayMode": "shortcutsOnly",
                    "displayDuration": 2, "keyboardOpacity": 0.5})"}),
                  store);
    EXPECT_EQ(result.descriptions,
              (std::vector<std::string>{"Update keyboard overlay", "Update keyboard overlay"}));
    // The compiled edit still has the scale of 2 from the plan. The limit is applied when the
    // store takes the edit, which is why 1.8 is expected there.
    EXPECT_EQ(result.edits[0].payloadIf<Edit::SetKeyboardOverlaySettings>()->value.scale, 2);
    const TimelineKeyboardOverlaySettings& overlay = store.project().keyboardOverlaySettings;
    EXPECT_FALSE(overlay.isEnabled);
    EXPECT_EQ(overlay.position, TimelineKeyboardOverlayPosition::top);
    EXPECT_EQ(overlay.displayMode, TimelineKeyboardOverlayDisplayMode::shortcutsOnly);
    EXPECT_EQ(overlay.displayDuration, 2);
    EXPECT_EQ(overlay.scale, 1.8);
    EXPECT_EQ(overlay.opacity, 0.5);

    // Without parameters the edit carries the project's current settings as they are, and this is
    // not an error.
    EXPECT_EQ(
        onlyEdit<Edit::SetKeyboardOverlaySettings>(compiled(R"({"type": "setKeyboardOverlay"})"))
            .value,
        f.project.keyboardOverlaySettings);
    // Spaces around a position are ignored, as "  top " above shows, but case is not. An empty
    // display mode counts as missing, not as an unsupported value.
    EXPECT_EQ(failure(R"({"type": "setKeyboardOverlay", "keyboardPosition": "Top"})"),
              "Unsupported value 'Top' for 'keyboardPosition'.");
    EXPECT_EQ(failure(R"({"type": "setKeyboardOverlay", "displayMode": ""})"),
              "Missing required string parameter 'displayMode'.");
}

}  // namespace vexelo::frame_overlay_operations_tests
