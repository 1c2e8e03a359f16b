/*
 * Checks the helpers that normalise a project's settings: the webcam layout track and corner
 * names, the watermark, the gradient stops and the procedural wallpaper palettes. Helpers that
 * edit take the project and change it in place, so their tests keep a copy from before the call
 * and compare it afterwards, by field name or as a whole. Helpers that only compute return a value
 * that is checked directly. Out-of-range, NaN and infinite numbers are fed to the clamping helpers
 * to pin down which bound each one falls to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSettingsHelpers.h"

namespace vexelo {
namespace {

using fixtures::changedFields;
using fixtures::fixtureTrack;
using fixtures::makeEditorFixture;

// NaN compares unequal to everything, itself included, so it can be an input in these tests but
// not an expected value for EXPECT_EQ.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Reduces the tracks to their ids in stored order, so that one vector comparison checks both which
// tracks exist and how they are sorted.
std::vector<std::string> trackIDs(const TimelineProject& p) {
    std::vector<std::string> ids;
    for (const auto& t : p.tracks) ids.push_back(t.id);
    return ids;
}

// ---- Webcam layout track and corners -----------------------------------------------------

TEST(TimelineSettingsHelpers, AddsTheLayoutTrackInLaneOrderAndChangesNothingElse) {
    auto f = makeEditorFixture();
    // Without a webcam_layout track the helper has to insert one; its true result below reports
    // that it did.
    erase_if(f.project.tracks, [](const auto& t) { return t.id == "webcam_layout"; });
    // Out of lane order on purpose: the sort that places the new track orders every track.
    std::swap(f.project.tracks.front(), f.project.tracks.back());
    // Copied after the erase and the swap, so the comparison at the end counts only what the
    // helper itself changed.
    const TimelineProject before = f.project;

    EXPECT_TRUE(ensureWebcamLayoutTrack(f.project));

    EXPECT_EQ(trackIDs(f.project),
              (std::vector<std::string>{"screen", "zoom", "overlays", "redactions", "webcam",
                                        "webcam_layout", "microphone", "music", "subtitles",
                                        "agent", "cursor"}));
    // Index 5 is the place between webcam and microphone in the order just checked, so this is the
    // new track and not a neighbour.
    const auto& added = f.project.tracks[5];
    EXPECT_EQ(added.kind, TimelineTrackKind::webcamLayout);
    EXPECT_EQ(added.source, "manual");
    EXPECT_TRUE(added.hasContent);
    EXPECT_TRUE(added.editable);
    EXPECT_TRUE(added.isVisible);
    EXPECT_FALSE(added.mediaRelativePath.has_value());
    // Inserting and sorting may alter the track list alone; a helper that also touched a selection
    // or a layout segment would add a second name here.
    EXPECT_EQ(changedFields(before, f.project), std::vector<std::string>{"tracks"});
}

// An existing track is recognised by its kind and not by its id: the one here is called layout
// instead of webcam_layout and still counts. A hidden track counts too, and it isn't made visible
// again.
TEST(TimelineSettingsHelpers, AnExistingLayoutTrackLeavesEveryTrackAsItIs) {
    TimelineProject project;
    auto hidden = fixtureTrack("layout", TimelineTrackKind::webcamLayout);
    hidden.isVisible = false;
    // Out of lane order, and stays so: nothing is sorted when the track exists.
    project.tracks = {fixtureTrack("microphone", TimelineTrackKind::audio), hidden,
                      fixtureTrack("screen", TimelineTrackKind::screencast)};
    const TimelineProject before = project;

    EXPECT_FALSE(ensureWebcamLayoutTrack(project));
    EXPECT_EQ(project, before);
}

// Matching is exact and case-sensitive. A name that isn't one of the four falls back to
// bottomRight instead of failing, so TopLeft and top_left both end up there.
TEST(TimelineSettingsHelpers, CornerNames) {
    const std::pair<const char*, WebcamCorner> cases[] = {
        {"topLeft", WebcamCorner::topLeft},       {"topRight", WebcamCorner::topRight},
        {"bottomLeft", WebcamCorner::bottomLeft}, {"bottomRight", WebcamCorner::bottomRight},
        {"TopLeft", WebcamCorner::bottomRight},   {"", WebcamCorner::bottomRight},
        {"center", WebcamCorner::bottomRight},    {"top_left", WebcamCorner::bottomRight},
    };
    for (const auto& [name, corner] : cases) EXPECT_EQ(webcamCorner(name), corner) << name;
    // The placement counts the corners in this order.
    EXPECT_EQ(static_cast<int>(WebcamCorner::bottomLeft), 0);
    // With this numbering 0 and 1 are the bottom corners and 2 and 3 the top ones, and the odd
    // numbers are on the right. Reordering the enumerators would still compile, but it would break
    // that pattern.
    EXPECT_EQ(static_cast<int>(WebcamCorner::bottomRight), 1);
    EXPECT_EQ(static_cast<int>(WebcamCorner::topLeft), 2);
    EXPECT_EQ(static_cast<int>(WebcamCorner::topRight), 3);
}

// ---- Watermark ---------------------------------------------------------------------------

TEST(TimelineSettingsHelpers, WatermarkPathIsTrimmedAndABlankPathSwitchesItOff) {
    // An enabled watermark needs an image. A padded path is trimmed and the watermark stays on; a
    // blank path and a missing one both come back switched off.
    TimelineWatermarkSettings settings;
    settings.isEnabled = true;
    settings.imageAssetPath = "  assets/logo.png\n";
    auto clean = sanitizedWatermarkSettings(settings);
    EXPECT_EQ(clean.imageAssetPath, "assets/logo.png");
    EXPECT_TRUE(clean.isEnabled);

    // A path of nothing but white space becomes no value at all, which leaves a single way to
    // express that there is no image.
    settings.imageAssetPath = " \t\n ";
    clean = sanitizedWatermarkSettings(settings);
    EXPECT_FALSE(clean.imageAssetPath.has_value());
    EXPECT_FALSE(clean.isEnabled);

    settings.imageAssetPath.reset();
    EXPECT_FALSE(sanitizedWatermarkSettings(settings).isEnabled);

    // The link works in one direction only: a usable path doesn't switch on a watermark that was
    // off.
    settings.isEnabled = false;
    settings.imageAssetPath = "logo.png";
    EXPECT_FALSE(sanitizedWatermarkSettings(settings).isEnabled);
}

TEST(TimelineSettingsHelpers, WatermarkOpacityAndFrameAreClamped) {
    // Finite values are clamped to 0…1, so 1.5 gives 1 and -0.2 gives 0. A non-finite value gives
    // 1, and that includes -inf, which a plain clamp would turn into 0; the finiteness check
    // therefore has to come before the clamp.
    const std::pair<double, double> opacities[] = {{1.5, 1}, {-0.2, 0}, {nan, 1},
                                                   {inf, 1}, {-inf, 1}, {0.35, 0.35}};
    for (const auto& [given, expected] : opacities) {
        TimelineWatermarkSettings settings;
        settings.opacity = given;
        EXPECT_EQ(sanitizedWatermarkSettings(settings).opacity, expected) << given;
    }

    TimelineWatermarkSettings settings;
    // The width 0.3 is kept and the height 0.01 is raised to the minimum of 0.04. The origin then
    // has to fit: x is limited to 1 - 0.3 = 0.7 and y is raised to 0. Because x comes from a
    // subtraction, which can round, it is compared with a tolerance.
    settings.frame = {0.9, -0.5, 0.3, 0.01};
    const auto frame = sanitizedWatermarkSettings(settings).frame;
    EXPECT_NEAR(frame.x, 0.7, 1e-12);
    EXPECT_EQ(frame.y, 0);
    EXPECT_EQ(frame.width, 0.3);
    EXPECT_EQ(frame.height, 0.04);
}

TEST(TimelineSettingsHelpers, WatermarkFrameStaysInsideTheOutput) {
    struct Case {
        const char* name;
        TimelineNormalizedRect given;
        TimelineNormalizedRect expected;
    };
    // Size is settled before position, because the room for the origin is 1 minus the final size:
    // a width of 2 becomes 1, which leaves 0 for x, so 0.5 turns into 0. A NaN falls to the lower
    // bound of its field, 0 for the origin and 0.04 for the size.
    const Case cases[] = {
        {"pushed back inside", {0.9, 0.1, 0.3, 0.2}, {0.7, 0.1, 0.3, 0.2}},
        {"too narrow", {0.1, 0.1, 0.01, 0.2}, {0.1, 0.1, 0.04, 0.2}},
        {"too wide", {0.5, 0.1, 2, 0.2}, {0, 0.1, 1, 0.2}},
        {"negative origin", {-0.3, -0.1, 0.2, 0.2}, {0, 0, 0.2, 0.2}},
        {"not a number", {nan, nan, nan, nan}, {0, 0, 0.04, 0.04}},
    };
    for (const auto& c : cases) {
        auto frame = clampedWatermarkFrame(c.given.x, c.given.y, c.given.width, c.given.height);
        EXPECT_NEAR(frame.x, c.expected.x, 1e-12) << c.name;
        EXPECT_NEAR(frame.y, c.expected.y, 1e-12) << c.name;
        EXPECT_EQ(frame.width, c.expected.width) << c.name;
        EXPECT_EQ(frame.height, c.expected.height) << c.name;
    }
}

// ---- Gradient stops ----------------------------------------------------------------------

TimelineGradientStop stop(double position, TimelineRGBAColor color = {0, 0, 0, 1}) {
    // Each call draws a new random id, so two stops made with the same position and colour are
    // still separate stops.
    return TimelineGradientStop{Uuid::random(), color, position};
}

TEST(TimelineSettingsHelpers, WidestGradientStopGap) {
    // The gaps are 0.2 - 0 = 0.2 and 1 - 0.2 = 0.8, so the second pair is returned, in list order.
    const auto a = stop(0), b = stop(0.2), c = stop(1);
    auto pair = widestGradientStopGap({a, b, c});
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first, b);
    EXPECT_EQ(pair->second, c);

    const auto d = stop(0), e = stop(0.5), g = stop(1);
    pair = widestGradientStopGap({d, e, g});
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first, d);  // equal gaps: the earlier pair
    EXPECT_EQ(pair->second, e);

    // Descending positions: every gap is negative, the first pair still counts.
    const auto h = stop(1), i = stop(0.2), j = stop(0);
    // The gaps are 0.2 - 1 = -0.8 and 0 - 0.2 = -0.2, and the larger one is -0.2. Gaps are thus
    // signed: by absolute size the first pair would win. The list isn't sorted beforehand either,
    // or the pair would come back the other way round.
    pair = widestGradientStopGap({h, i, j});
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first, i);
    EXPECT_EQ(pair->second, j);

    // One stop or none forms no pair, so a caller must test the result before reading it.
    EXPECT_FALSE(widestGradientStopGap({}));
    EXPECT_FALSE(widestGradientStopGap({a}));
}

TEST(TimelineSettingsHelpers, InterpolatedColorClampsTheFraction) {
    const TimelineRGBAColor first{0, 0.2, 1, 1}, second{1, 0.6, 0, 0};
    // The fraction is limited to 0…1, and NaN lands on the upper end, giving the second colour and
    // not NaN channels. Inside the range each channel is blended by itself, alpha included: at 0.5
    // green is 0.2 + (0.6 - 0.2) * 0.5 = 0.4.
    EXPECT_EQ(interpolatedColor(first, second, 1.7), second);
    EXPECT_EQ(interpolatedColor(first, second, -1), first);
    EXPECT_EQ(interpolatedColor(first, second, nan), second);
    EXPECT_EQ(interpolatedColor(first, second, inf), second);
    const auto half = interpolatedColor(first, second, 0.5);
    EXPECT_DOUBLE_EQ(half.r, 0.5);
    EXPECT_DOUBLE_EQ(half.g, 0.4);
    EXPECT_DOUBLE_EQ(half.b, 0.5);
    EXPECT_DOUBLE_EQ(half.a, 0.5);
}

TEST(TimelineSettingsHelpers, CommittingAnEmptyStopListStoresTheTwoEndColours) {
    auto f = makeEditorFixture();
    auto& background = f.project.backgroundSettings;
    // With no stops stored, the commit derives two from the end colours, gradientStart at 0 and
    // gradientEnd at 1, and stores them with different ids so that they can be told apart
    // afterwards.
    background.gradientStops.clear();
    background.gradientStart = {1, 0, 0, 1};
    background.gradientEnd = {0, 0, 1, 1};
    const TimelineProject before = f.project;

    commitGradientStops(f.project);

    ASSERT_EQ(background.gradientStops.size(), 2u);
    EXPECT_EQ(background.gradientStops[0].color, (TimelineRGBAColor{1, 0, 0, 1}));
    EXPECT_EQ(background.gradientStops[0].position, 0);
    EXPECT_EQ(background.gradientStops[1].color, (TimelineRGBAColor{0, 0, 1, 1}));
    EXPECT_EQ(background.gradientStops[1].position, 1);
    EXPECT_NE(background.gradientStops[0].id, background.gradientStops[1].id);
    EXPECT_EQ(background.gradientStart, background.gradientStops.front().color);
    EXPECT_EQ(background.gradientEnd, background.gradientStops.back().color);
    EXPECT_EQ(changedFields(before, f.project), std::vector<std::string>{"backgroundSettings"});
}

TEST(TimelineSettingsHelpers, CommittedStopsAreSortedAndTheEndColoursFollowThem) {
    TimelineProject project;
    auto& background = project.backgroundSettings;
    const TimelineRGBAColor red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    // The positions come as 0.9, 0.1, 0.5 and both end colours start as green, so red at the start
    // and blue at the end can only come from sorting by position and taking the outer stops.
    background.gradientStops = {stop(0.9, blue), stop(0.1, red), stop(0.5, green)};
    background.gradientStart = green;
    background.gradientEnd = green;

    // Reading the current stops sorts them as well, without a commit: the list was stored with
    // blue first.
    EXPECT_EQ(currentGradientStops(project).front().color, red);
    commitGradientStops(project);

    ASSERT_EQ(background.gradientStops.size(), 3u);
    EXPECT_EQ(background.gradientStops[0].position, 0.1);
    EXPECT_EQ(background.gradientStops[2].position, 0.9);
    EXPECT_EQ(background.gradientStart, red);
    EXPECT_EQ(background.gradientEnd, blue);
}

// ---- Procedural wallpaper palettes -------------------------------------------------------

TEST(TimelineSettingsHelpers, PaletteListHoldsThePresetsThenEightMore) {
    const auto& palettes = proceduralWallpaperPalettes();
    const auto& presets = TimelineProceduralWallpaperPreset::all();
    // The twelve presets take indices 0 to 11 and the other palettes 12 to 19. The spot checks
    // below read the first and the last of the latter, so an insertion or a change at either end
    // shows up.
    ASSERT_EQ(presets.size(), 12u);
    ASSERT_EQ(palettes.size(), 20u);
    for (std::size_t i = 0; i < presets.size(); ++i) EXPECT_EQ(palettes[i], presets[i].colors);
    for (const auto& palette : palettes) EXPECT_EQ(palette.size(), 4u);
    EXPECT_EQ(palettes[12][2], (TimelineRGBAColor{0.45, 0.80, 0.78, 1}));
    EXPECT_EQ(palettes[19][3], (TimelineRGBAColor{0.24, 0.18, 0.28, 1}));
}

TEST(TimelineSettingsHelpers, NextPaletteFollowsTheNearestOneAndWraps) {
    const auto& palettes = proceduralWallpaperPalettes();
    TimelineProject project;
    // The index 19 tests the wrap: (19 + 1) % 20 = 0, the first palette. Index 12 is the first
    // palette that isn't a preset, so stepping goes through both groups as one list.
    for (std::size_t i : {0u, 5u, 12u, 19u}) {
        project.backgroundSettings.proceduralWallpaperColors = palettes[i];
        EXPECT_EQ(nextProceduralWallpaperPalette(project), palettes[(i + 1) % 20]) << i;
    }
    // Near palette 14 but not equal to it: still the one after it.
    auto near = palettes[14];
    // A shift of 0.01 in one channel rules out a search by equality. It must stay small enough for
    // palette 14 to remain the nearest, or the expected successor would change.
    near[0].r += 0.01;
    project.backgroundSettings.proceduralWallpaperColors = near;
    EXPECT_EQ(nextProceduralWallpaperPalette(project), palettes[15]);
}

TEST(TimelineSettingsHelpers, ApplyingAPresetClampsItsColoursAndKeepsTheRest) {
    auto f = makeEditorFixture();
    auto& background = f.project.backgroundSettings;
    // These three fields get recognisable values to show that a preset leaves them alone. In
    // particular, the preset's own id isn't copied into wallpaperPresetID.
    background.wallpaperPresetID = "some-wallpaper";
    background.proceduralWallpaperAnimated = true;
    background.proceduralWallpaperAnimationSpeed = 1.5;
    const TimelineProject before = f.project;

    TimelineProceduralWallpaperPreset preset;
    preset.id = "other";
    preset.style = TimelineProceduralWallpaperStyle::liquidRipple;
    preset.seed = 42;
    // Channels are limited to 0…1 and a non-finite one becomes 1, so 1.5, -0.2, inf turns into 1,
    // 0, 1. Two colours go in and two are stored: the list isn't filled up to four here.
    preset.colors = {{1.5, -0.2, inf, 1}, {0.5, 0.25, nan, 0.5}};
    applyProceduralWallpaperPreset(f.project, preset);

    EXPECT_EQ(background.proceduralWallpaperStyle, TimelineProceduralWallpaperStyle::liquidRipple);
    EXPECT_EQ(background.proceduralWallpaperSeed, 42);
    EXPECT_EQ(background.proceduralWallpaperColors,
              (std::vector<TimelineRGBAColor>{{1, 0, 1, 1}, {0.5, 0.25, 1, 0.5}}));
    EXPECT_EQ(background.wallpaperPresetID, "some-wallpaper");
    EXPECT_TRUE(background.proceduralWallpaperAnimated);
    EXPECT_EQ(background.proceduralWallpaperAnimationSpeed, 1.5);
    EXPECT_EQ(changedFields(before, f.project), std::vector<std::string>{"backgroundSettings"});
}

TEST(TimelineSettingsHelpers, CurrentWallpaperColoursAreFourNormalisedColours) {
    TimelineProject project;
    // Filling up happens on reading: one stored colour yields four, clamped first, so that 2
    // becomes 1 in the copies as well.
    project.backgroundSettings.proceduralWallpaperColors = {{2, 0.5, 0.5, 1}};
    const auto colors = currentProceduralWallpaperColors(project);
    ASSERT_EQ(colors.size(), 4u);
    EXPECT_EQ(colors[0], (TimelineRGBAColor{1, 0.5, 0.5, 1}));
    EXPECT_EQ(colors[3], colors[0]);
}

}  // namespace
}  // namespace vexelo
