/*
 * Checks which cards, rows and sliders the camera inspector offers for a given project, and
 * whether they are enabled, dimmed or lit. Most tests edit a fixture project, build a
 * CameraInspectorTestStore from it and then query its inspector, so the edits have to come before
 * the store is built. Many are tables of cases that share one fixture project, and a case
 * therefore sets each field it depends on again. The position presets and the test for camera
 * content are free functions and are called directly, the latter with real files in a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "CameraInspectorTestStore.h"
#include "EditorFixtures.h"

namespace vexelo {
namespace camera_inspector_cards_tests {

using fixtures::CameraInspectorTestStore;
using Kind = CameraInspectorCardKind;
namespace rows = fixtures::camera_rows;

// Reduces cards to their kinds in order, so that one comparison checks which cards there are,
// their number and their sequence.
std::vector<Kind> kinds(const std::vector<CameraInspectorCard>& cards) {
    std::vector<Kind> result;
    for (const CameraInspectorCard& card : cards) result.push_back(card.kind);
    return result;
}

TEST(CameraInspectorCardsTests, TheTabStacksItsCardsByLayoutStateAndSelection) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // These five are present in every case with a camera; the segment card can only follow them at
    // the end.
    const std::vector<Kind> fixed{Kind::pictureInPicture, Kind::webcamBackground, Kind::webcamColor,
                                  Kind::style, Kind::layout};
    struct Case {
        const char* name;
        bool layoutEnabled;
        std::optional<Uuid> selected;
        bool segmentCard;
    };
    // The segment card needs both the layout switched on and a selected segment, so all four
    // combinations are listed.
    const Case cases[] = {
        {"layout off", false, std::nullopt, false},
        {"layout on, nothing selected", true, std::nullopt, false},
        {"segment selected, layout off", false, f.webcamLayoutA, false},
        {"segment selected, layout on", true, f.webcamLayoutA, true},
    };
    for (const Case& c : cases) {
        f.project.webcamLayoutEnabled = c.layoutEnabled;
        f.project.selectedWebcamLayoutSegmentID = c.selected;
        CameraInspectorTestStore t(f.project);
        const std::vector<CameraInspectorCard> cards = t.inspector.cards(true);
        std::vector<Kind> wanted = fixed;
        if (c.segmentCard) wanted.push_back(Kind::layoutSegment);
        EXPECT_EQ(kinds(cards), wanted) << c.name;
        // The last card carries the selected id only when it is the segment card. Otherwise the
        // last one is the layout card, which has no segment even while one is selected in the
        // project.
        EXPECT_EQ(cards.back().segmentID, c.segmentCard ? c.selected : std::nullopt) << c.name;
        // The note depends on the layout switch alone, not on the selection.
        EXPECT_EQ(t.inspector.layoutNote().has_value(), c.layoutEnabled) << c.name;
    }
    CameraInspectorTestStore t(f.project);
    // The project still has the last case's layout and selection, yet without a camera a single
    // card and no sliders remain.
    const std::vector<CameraInspectorCard> empty = t.inspector.cards(false);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].title, "Camera");
    EXPECT_TRUE(t.inspector.visibleSliders(false).empty());
}

TEST(CameraInspectorCardsTests, HidingTheOverlayDisablesAndDimsTheLookCardsOnly) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // With a segment selected its card is listed too, which shows that hiding the overlay leaves
    // that card enabled.
    f.project.selectedWebcamLayoutSegmentID = f.webcamLayoutA;
    CameraInspectorTestStore t(f.project);
    t.showWebcamPip = false;
    for (const CameraInspectorCard& card : t.inspector.cards(true)) {
        // The three cards that affect how the overlay looks. They are both disabled and drawn at
        // half opacity; the others stay enabled at full opacity, even the one whose rows are
        // disabled singly.
        const bool look = card.kind == Kind::webcamBackground || card.kind == Kind::webcamColor ||
                          card.kind == Kind::style;
        EXPECT_EQ(t.inspector.isCardEnabled(card), !look) << card.title;
        EXPECT_EQ(t.inspector.cardOpacity(card), look ? 0.5 : 1.0) << card.title;
    }
    // The PiP rows and the shape picker are disabled but not dimmed; the switch stays usable.
    EXPECT_FALSE(t.slider(rows::pipSize).enabled);
    EXPECT_EQ(t.slider(rows::pipSize).opacity, 1.0);
    EXPECT_FALSE(isInspectorRowEnabled(t.row(rows::pipShape)));
    EXPECT_TRUE(isInspectorRowEnabled(t.row(rows::showWebcamPip)));
    // The layout segment's own rows do not depend on the overlay switch, while the crop rows do.
    EXPECT_TRUE(t.slider(rows::segmentOpacity).enabled);
    EXPECT_FALSE(t.slider(rows::cropLeft).enabled);
    EXPECT_EQ(t.slider(rows::cropLeft).valueText, "0%");
}

TEST(CameraInspectorCardsTests, CornerRadiusFollowsTheNormalisedShape) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    f.project.webcamLayoutEnabled = false;
    struct Case {
        std::optional<std::string> shape;
        bool shown;
        bool enabled;
        double opacity;
    };
    // The row can be off for two reasons that look different. Circle and square leave no radius to
    // set, so it is disabled and dimmed to 0.5; a hidden overlay disables it but keeps it at 1.0.
    // "hexagon" gives the same row as no override at all.
    const Case cases[] = {
        {"circle", true, false, 0.5},       {"square", true, false, 0.5},
        {"hexagon", true, true, 1.0},       {std::nullopt, true, true, 1.0},
        {"roundedRect", false, false, 1.0},
    };
    for (const Case& c : cases) {
        f.project.webcamPipShapeOverride = c.shape;
        CameraInspectorTestStore t(f.project);
        t.showWebcamPip = c.shown;
        const InspectorSliderLook row = t.slider(rows::pipCornerRadius);
        EXPECT_EQ(row.enabled, c.enabled) << c.shape.value_or("none");
        EXPECT_EQ(row.opacity, c.opacity) << c.shape.value_or("none");
    }
}

TEST(CameraInspectorCardsTests, BackgroundStyleAndSegmentRowsShowAsTheirStateSays) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    f.project.webcamLayoutEnabled = false;
    using Mode = TimelineWebcamBackgroundMode;
    using Matte = TimelineWebcamMatteMethod;
    // Describes a background mode and matte method, whether the advanced section is open, and
    // which keying sliders must then be listed.
    struct Case {
        const char* name;
        Mode mode;
        Matte matte;
        bool advanced;
        bool matteShown;
        std::vector<std::string> keying;
    };
    // Keying sliders need the removed mode together with the green screen method. The first case
    // has that method stored and the section open, but the normal mode still hides it all.
    // Collapsed, only Strength is left; expanded, three more join it.
    const Case cases[] = {
        {"normal keeps the stored matte hidden", Mode::normal, Matte::greenScreen, true, false, {}},
        {"blurred", Mode::blurred, Matte::greenScreen, false, false, {}},
        {"removed by person", Mode::removed, Matte::personSegmentation, true, true, {}},
        {"green screen collapsed", Mode::removed, Matte::greenScreen, false, true, {"Strength"}},
        {"green screen expanded",
         Mode::removed,
         Matte::greenScreen,
         true,
         true,
         {"Strength", "Tolerance", "Edge Softness", "Spill Reduction"}},
    };
    for (const Case& c : cases) {
        f.project.webcamBackgroundMode = c.mode;
        f.project.webcamMatteMethod = c.matte;
        CameraInspectorTestStore t(f.project);
        // Sections start collapsed in a new store, so one toggle opens this one.
        if (c.advanced)
            toggleInspectorSection(t.expandedSections,
                                   InspectorDisclosureSectionID::greenScreenAdvanced);
        // The list is compared in screen order: picture-in-picture rows, then keying, then colour.
        // Style rows are missing because their section is still closed.
        std::vector<std::string> wanted{"PiP Size", "Corner Radius"};
        wanted.insert(wanted.end(), c.keying.begin(), c.keying.end());
        wanted.insert(wanted.end(), {"Brightness", "Contrast", "Saturation", "Cooler / Warmer"});
        EXPECT_EQ(t.inspector.visibleSliders(true), wanted) << c.name;
        EXPECT_EQ(t.inspector.showsMatteMethodPicker(), c.matteShown) << c.name;
    }

    // Style rows: only while expanded, by their toggles, and the crop group always.
    f.project.webcamBackgroundMode = Mode::normal;
    struct StyleCase {
        bool stroke;
        bool shadow;
        const char* summary;
        std::size_t styleRows;
    };
    // Crop gives 4 rows whatever the toggles say. Stroke adds 2 and shadow adds 4, so both
    // together make 4 + 2 + 4 = 10.
    const StyleCase styleCases[] = {{false, false, "Off", 4},
                                    {true, false, "stroke", 6},
                                    {false, true, "shadow", 8},
                                    {true, true, "stroke + shadow", 10}};
    for (const StyleCase& c : styleCases) {
        f.project.webcamPipStrokeEnabled = c.stroke;
        f.project.webcamPipShadowEnabled = c.shadow;
        CameraInspectorTestStore t(f.project);
        EXPECT_EQ(t.inspector.cameraStyleSummary(), c.summary);
        const std::size_t collapsed = t.inspector.visibleSliders(true).size();
        toggleInspectorSection(t.expandedSections, InspectorDisclosureSectionID::cameraStyle);
        // Taking the count from before the toggle away leaves the rows the style section adds,
        // whatever the other cards show.
        EXPECT_EQ(t.inspector.visibleSliders(true).size() - collapsed, c.styleRows) << c.summary;
        // Opening one section must not open another.
        EXPECT_FALSE(isInspectorSectionExpanded(t.expandedSections,
                                                InspectorDisclosureSectionID::greenScreenAdvanced));
    }
}

TEST(CameraInspectorCardsTests, SegmentRowsFollowFullFrameAndTransitionKinds) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    f.project.selectedWebcamLayoutSegmentID = f.webcamLayoutA;
    // The selection is made by id but the edit by index, so this relies on webcamLayoutA being the
    // first segment.
    f.project.webcamLayoutSegments.update(0, [](TimelineWebcamLayoutSegment& segment) {
        segment.isFullFrame = true;
        segment.transitionIn = TimelineWebcamLayoutTransition::cut;
        segment.transitionOut = TimelineWebcamLayoutTransition::slide;
        segment.transitionOutDuration = 2;
    });
    CameraInspectorTestStore t(f.project);
    // A full-frame segment has no size to choose, but its opacity still counts.
    EXPECT_FALSE(t.slider(rows::segmentSize).enabled);
    EXPECT_TRUE(t.slider(rows::segmentOpacity).enabled);
    // The entry is a cut, which takes no time and has no direction, so its duration is disabled
    // and its direction hidden. The exit is a slide and has both.
    EXPECT_FALSE(t.slider(rows::transitionInDuration).enabled);
    EXPECT_TRUE(t.slider(rows::transitionOutDuration).enabled);
    EXPECT_EQ(t.slider(rows::transitionOutDuration).valueText, "2.0s");
    EXPECT_EQ(t.slider(rows::segmentPositionX).helpText,
              "Adjust position x for the selected element.");
    EXPECT_FALSE(isInspectorRowShown(t.row(rows::transitionInDirection)));
    EXPECT_TRUE(isInspectorRowShown(t.row(rows::transitionOutDirection)));
    // Options are picked by index: left is the third direction, and fade is the second transition,
    // as the help texts here confirm.
    EXPECT_EQ(t.options(rows::transitionOutDirection)[2].helpText,
              "Slide the camera out toward the left.");
    EXPECT_EQ(t.options(rows::transitionIn)[1].helpText,
              "Use fade when this camera layout segment begins.");

    // Changing the exit from slide to fade hides its picker and keeps the stored direction.
    const TimelineWebcamLayoutSlideDirection direction =
        f.project.webcamLayoutSegments[0].transitionOutDirection;
    // Option 1 is fade. Keeping the direction means that a user who goes back to slide finds the
    // earlier choice again.
    t.pick(rows::transitionOut, 1);
    EXPECT_FALSE(isInspectorRowShown(t.row(rows::transitionOutDirection)));
    EXPECT_EQ(t.inspector.editedLayoutSegment()->transitionOutDirection, direction);
}

TEST(CameraInspectorCardsTests, PositionPresetsPlaceA16By9BoxInsideTheMargins) {
    struct Case {
        const char* name;
        double ratio;
        double size;
        std::size_t preset;
        double x;
        double y;
    };
    // Values are box centres as fractions of the output. At 16:9 and size 0.24, half the box is
    // 0.12; a margin of 0.03 of the width gives x = 0.15, and the same margin in height is 0.03 *
    // 16/9 = 0.0533, giving y = 0.1733. Right and bottom mirror these: 1 - 0.15 = 0.85. Size 0.05
    // is raised to 0.08, so x = 0.04 + 0.03 = 0.07. A box taller than the output would put the
    // centre outside, so y is held at 1 or 0.
    const Case cases[] = {
        {"16:9 top left", 16.0 / 9, 0.24, 0, 0.15, 0.1733},
        {"16:9 top right", 16.0 / 9, 0.24, 1, 0.85, 0.1733},
        {"16:9 center", 16.0 / 9, 0.24, 2, 0.5, 0.5},
        {"16:9 bottom left", 16.0 / 9, 0.24, 3, 0.15, 0.8267},
        {"16:9 bottom right", 16.0 / 9, 0.24, 4, 0.85, 0.8267},
        {"9:16 top left", 0.5625, 0.24, 0, 0.2433, 0.0844},
        {"9:16 bottom right", 0.5625, 0.24, 4, 0.7567, 0.9156},
        {"tiny size counts as 0.08", 16.0 / 9, 0.05, 0, 0.07, 0.0933},
        {"box taller than output: top", 10, 0.5, 0, 0.28, 1},
        {"box taller than output: bottom", 10, 0.5, 4, 0.72, 0},
        {"center ignores size", 0.1, 1.0, 2, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        const auto presets = webcamLayoutPositionPresets(c.ratio, c.size);
        // The expected values are rounded to four places, so the tolerance is half of the last
        // one.
        EXPECT_NEAR(presets[c.preset].x, c.x, 0.00005) << c.name;
        EXPECT_NEAR(presets[c.preset].y, c.y, 0.00005) << c.name;
    }
    // NaN fails every comparison and can slip through a plain limit on the size, hence a check of
    // its own.
    const auto nanPresets = webcamLayoutPositionPresets(16.0 / 9, std::nan(""));
    EXPECT_GE(nanPresets[0].x, 0);  // a size that is no number keeps coordinates in 0…1
    EXPECT_LE(nanPresets[0].x, 1);
}

TEST(CameraInspectorCardsTests, PresetChipsHighlightWithinAStrictDistance) {
    const CameraLayoutPositionPreset preset{"Top Left", 0.15, 0.1733};
    // An offset of 0.04 on both axes still lights the chip, while 0.06 on a single axis does not,
    // whether sideways or up.
    const std::tuple<double, double, bool> cases[] = {
        {0.15, 0.1733, true}, {0.19, 0.2133, true}, {0.21, 0.1733, false}, {0.15, 0.1133, false}};
    for (const auto& [x, y, highlighted] : cases)
        EXPECT_EQ(isWebcamLayoutPositionPresetHighlighted(preset, x, y), highlighted)
            << x << "," << y;

    // Size 1 on 16:9: both top corners land within reach of (0.5, 0.5533).
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    f.project.selectedWebcamLayoutSegmentID = f.webcamLayoutA;
    f.project.outputAspectPreset = TimelineOutputAspectPreset::ratio16x9;
    f.project.webcamLayoutSegments.update(0, [](TimelineWebcamLayoutSegment& segment) {
        // At size 1 half the box is 0.5, so the top corners are centred at x = 0.53 and 0.47 with
        // y = 0.5533, both 0.03 from the segment.
        segment.size = 1.0;
        segment.positionX = 0.5;
        segment.positionY = 0.5533;
    });
    CameraInspectorTestStore t(f.project);
    std::vector<bool> lit;
    for (std::size_t i = 0; i < 5; ++i) lit.push_back(t.inspector.isPositionPresetHighlighted(i));
    // More than one chip may be lit. Center is 0.0533 away in y and stays dark, although the table
    // above accepts 0.04 on both axes, about 0.057 in a straight line.
    EXPECT_EQ(lit, (std::vector<bool>{true, true, false, false, false}));
}

TEST(CameraInspectorCardsTests, CameraContentNeedsAMovieInsideThePackage) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("camera-inspector-" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier run is cleared before the files are
    // set up.
    fs::remove_all(root);
    fs::create_directories(root / "package");
    // The files hold a single letter rather than a movie, so the answers below rest on where a
    // file lies and not on its content.
    std::ofstream(root / "outside.mov") << "x";

    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineProject& p = f.project;
    p.packageURL = root / "package";
    for (TimelineTrackClip& clip : p.trackClips)
        if (clip.trackID == "webcam") clip.mediaRelativePath = "../outside.mov";
    EXPECT_FALSE(timelineHasCameraContent(p)) << "a path out of the package counts as missing";
    // With the second argument set, the same project counts as having a camera although the
    // package is still empty.
    EXPECT_TRUE(timelineHasCameraContent(p, true));

    // A webcam.mov at the top of the package is enough, even while the clips still name the
    // outside path.
    std::ofstream(root / "package" / "webcam.mov") << "x";
    EXPECT_TRUE(timelineHasCameraContent(p));

    for (TimelineTrackClip& clip : p.trackClips)
        if (clip.trackID == "webcam") clip.mediaRelativePath = "camera/take.mov";
    // Removing it leaves the clip's own path as the one way to find a movie, so the next two
    // checks differ only by take.mov being there.
    fs::remove(root / "package" / "webcam.mov");
    EXPECT_FALSE(timelineHasCameraContent(p));
    fs::create_directories(root / "package" / "camera");
    std::ofstream(root / "package" / "camera" / "take.mov") << "x";
    EXPECT_TRUE(timelineHasCameraContent(p));

    // The movie is still in place here, so the result can only change because no track is a webcam
    // track any more.
    for (TimelineTrack& track : p.tracks)
        if (track.kind == TimelineTrackKind::webcam) track.kind = TimelineTrackKind::audio;
    EXPECT_FALSE(timelineHasCameraContent(p)) << "no webcam track";
    fs::remove_all(root);
}

}  // namespace camera_inspector_cards_tests
}  // namespace vexelo
