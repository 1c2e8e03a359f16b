/*
 * Runs style edits for subtitles, the watermark, the keyboard overlay and the shorts template
 * through reduceEdit and checks what ends up in the project. The larger tests are tables: a row
 * gives an edit and a function that applies the wanted result to a copy of the project, and the
 * edited project must then match that copy. This catches a wrong value as well as a write to an
 * unrelated field. Out-of-range numbers are expected at the nearest limit, while nan and
 * infinities may land on a separate fallback. The edits here report a change even when the project
 * ends up as it was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Reducer/ReducerTestSupport.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using fixtures::changedFields;
using reducertest::reduceEdit;

using reducertest::inf;
using reducertest::nan;

// Every subtitle setter writes one field and nothing else, reports a change and brings the
// value into its range.
TEST(ReduceStyleSettings, SubtitleSettersWriteOneFieldIntoItsRange) {
    using S = SubtitleStyleSettings;
    // expected edits default settings in place, so a row names just the fields its operation may
    // touch; whatever it leaves out must keep its default.
    struct Row {
        const char* name;
        Op operation;
        std::function<void(S&)> expected;
    };
    // One colour covers four cases: 2 is cut to 1, -1 is raised to 0, and both nan and infinity
    // become 1. The same result is expected for text, background, stroke and shadow colours.
    const TimelineRGBAColor odd{2, -1, nan, inf};
    const TimelineRGBAColor oddClamped{1, 0, 1, 1};
    // Non-finite input does not simply go to the nearest limit. A nan font size becomes 32,
    // although the limits are 12 and 96, and an infinite max width becomes 0. Font weight is the
    // exception to range checks: an arbitrary string is stored as it comes.
    const Row rows[] = {
        {"font family",
         Op::SetSubtitleFontFamily{.value = TimelineTextReplacementFontFamily::monospaced},
         [](S& s) { s.fontFamily = TimelineTextReplacementFontFamily::monospaced; }},
        {"font size below", Op::SetSubtitleFontSize{.value = 8}, [](S& s) { s.fontSize = 12; }},
        {"font size above", Op::SetSubtitleFontSize{.value = 120}, [](S& s) { s.fontSize = 96; }},
        {"font size in range", Op::SetSubtitleFontSize{.value = 40}, [](S& s) { s.fontSize = 40; }},
        {"font size not a number", Op::SetSubtitleFontSize{.value = nan},
         [](S& s) { s.fontSize = 32; }},
        {"font weight unchecked", Op::SetSubtitleFontWeight{.value = "ultra-wobbly"},
         [](S& s) { s.fontWeight = "ultra-wobbly"; }},
        {"text colour", Op::SetSubtitleTextColor{.value = odd},
         [&](S& s) { s.textColor = oddClamped; }},
        {"background on", Op::SetSubtitleBackgroundEnabled{.value = false},
         [](S& s) { s.backgroundEnabled = false; }},
        {"background colour", Op::SetSubtitleBackgroundColor{.value = odd},
         [&](S& s) { s.backgroundColor = oddClamped; }},
        {"background opacity infinite", Op::SetSubtitleBackgroundOpacity{.value = inf},
         [](S& s) { s.backgroundOpacity = 1; }},
        {"background opacity negative", Op::SetSubtitleBackgroundOpacity{.value = -2},
         [](S& s) { s.backgroundOpacity = 0; }},
        {"position", Op::SetSubtitlePosition{.value = SubtitlePosition::top},
         [](S& s) { s.position = SubtitlePosition::top; }},
        {"vertical offset", Op::SetSubtitleVerticalOffset{.value = 1},
         [](S& s) { s.verticalOffset = 0.25; }},
        {"vertical offset negative", Op::SetSubtitleVerticalOffset{.value = -1},
         [](S& s) { s.verticalOffset = -0.25; }},
        {"background padding", Op::SetSubtitleBackgroundPadding{.value = 30},
         [](S& s) { s.backgroundPadding = 24; }},
        {"corner radius", Op::SetSubtitleCornerRadius{.value = -3},
         [](S& s) { s.cornerRadius = 0; }},
        {"max width infinite", Op::SetSubtitleMaxWidth{.value = inf}, [](S& s) { s.maxWidth = 0; }},
        {"max width", Op::SetSubtitleMaxWidth{.value = 0.5}, [](S& s) { s.maxWidth = 0.5; }},
        {"stroke on", Op::SetSubtitleStrokeEnabled{.value = true},
         [](S& s) { s.strokeEnabled = true; }},
        {"stroke colour", Op::SetSubtitleStrokeColor{.value = odd},
         [&](S& s) { s.strokeColor = oddClamped; }},
        {"stroke width", Op::SetSubtitleStrokeWidth{.value = 9}, [](S& s) { s.strokeWidth = 8; }},
        {"shadow on", Op::SetSubtitleShadowEnabled{.value = true},
         [](S& s) { s.shadowEnabled = true; }},
        {"shadow colour", Op::SetSubtitleShadowColor{.value = odd},
         [&](S& s) { s.shadowColor = oddClamped; }},
        {"shadow radius", Op::SetSubtitleShadowRadius{.value = 31},
         [](S& s) { s.shadowRadius = 30; }},
        {"shadow opacity not a number", Op::SetSubtitleShadowOpacity{.value = nan},
         [](S& s) { s.shadowOpacity = 1; }},
        {"shadow offset", Op::SetSubtitleShadowOffset{.x = -100, .y = 100},
         [](S& s) {
             // Both axes are limited to 40 in either direction, so -100 and 100 end at opposite
             // limits.
             s.shadowOffsetX = -40;
             s.shadowOffsetY = 40;
         }},
        {"shadow offset not finite", Op::SetSubtitleShadowOffset{.x = nan, .y = -inf},
         [](S& s) {
             s.shadowOffsetX = 0;
             // Minus infinity gives 3, not the lower limit of -40, so the fallback has to be
             // chosen before the value is clamped. The fallback also differs by axis: 0 for x and
             // 3 for y.
             s.shadowOffsetY = 3;
         }},
    };
    for (const Row& row : rows) {
        // A fresh project for each row keeps one edit from hiding or causing a difference in the
        // next.
        TimelineProject p;
        TimelineProject expected = p;
        row.expected(expected.subtitleSettings);
        EXPECT_TRUE(reduceEdit(p, row.operation)) << row.name;
        // The whole projects are compared, not just the subtitle settings, so a stray write
        // elsewhere fails the row too.
        EXPECT_EQ(changedFields(expected, p), std::vector<std::string>{}) << row.name;
    }
}

// The return value means that the edit was accepted, not that a value differs. Code that relies on
// it must expect true with an identical project.
TEST(ReduceStyleSettings, SettingTheStoredValueStillReportsAChange) {
    TimelineProject p;
    const TimelineProject before = p;
    EXPECT_TRUE(reduceEdit(p, Op::SetSubtitleFontSize{.value = p.subtitleSettings.fontSize}));
    EXPECT_TRUE(reduceEdit(p, Op::SetWatermarkEnabled{.value = p.watermarkSettings.isEnabled}));
    EXPECT_EQ(p, before);
}

TEST(ReduceStyleSettings, ApplySubtitleStylePresetReplacesTheWholeStyle) {
    for (auto preset : {TimelineSubtitleStylePreset::clean, TimelineSubtitleStylePreset::shorts,
                        TimelineSubtitleStylePreset::minimal}) {
        TimelineProject p;
        // These three values stand in for a style edited by hand. If the preset were merged into
        // the old settings instead of replacing them, a leftover such as "custom" would break the
        // equality below.
        p.subtitleSettings.fontWeight = "custom";
        p.subtitleSettings.position = SubtitlePosition::center;
        p.subtitleSettings.fontFamily = TimelineTextReplacementFontFamily::monospaced;
        EXPECT_TRUE(reduceEdit(p, Op::ApplySubtitleStylePreset{.value = preset}));
        EXPECT_EQ(p.subtitleSettings, styleSettings(preset));
    }
}

// The path and the enabled flag are linked in one direction: storing a path switches the watermark
// on and losing it switches it off, yet SetWatermarkEnabled may set the flag with no path at all.
// SetWatermarkSettings applies the path, frame and opacity rules together.
TEST(ReduceStyleSettings, WatermarkCases) {
    using W = TimelineWatermarkSettings;
    struct Row {
        const char* name;
        // start prepares the project before the edit, for rows whose effect would not show from
        // the defaults.
        std::function<void(W&)> start;
        Op operation;
        std::function<void(W&)> expected;
    };
    auto nothing = [](W&) {};
    W blank;
    blank.isEnabled = true;
    // Whitespace alone counts as no path, so the enabled flag set just above must not survive.
    blank.imageAssetPath = "  \n ";
    blank.opacity = nan;
    W full;
    full.isEnabled = true;
    full.imageAssetPath = " assets/logo.png\t";
    // The right edge would be at 0.9 + 0.3 = 1.2, the top lies above 0 and the height is under the
    // minimum, so three of the four numbers have to change.
    full.frame = {0.9, -0.2, 0.3, 0.01};
    full.opacity = 4;
    const Row rows[] = {
        {"blank path turns it off", nothing, Op::SetWatermarkImageAssetPath{.value = "   "},
         [](W& w) {
             w.imageAssetPath = std::nullopt;
             w.isEnabled = false;
         }},
        {"no path turns it off",
         [](W& w) {
             // Starts enabled with a path so that clearing both can be seen.
             w.isEnabled = true;
             w.imageAssetPath = "a.png";
         },
         Op::SetWatermarkImageAssetPath{.value = std::nullopt},
         [](W& w) {
             w.imageAssetPath = std::nullopt;
             w.isEnabled = false;
         }},
        {"a path is trimmed and turns it on", nothing,
         Op::SetWatermarkImageAssetPath{.value = "\n assets/logo.png  "},
         [](W& w) {
             w.imageAssetPath = "assets/logo.png";
             w.isEnabled = true;
         }},
        {"enabled without a path", nothing, Op::SetWatermarkEnabled{.value = true},
         [](W& w) { w.isEnabled = true; }},
        {"frame kept inside", nothing,
         Op::SetWatermarkFrame{.value = TimelineNormalizedRect{0.9, -0.2, 0.3, 0.01}},
         [](W& w) {
             // Size is settled first and position then follows from it: width 0.3 leaves 1 - 0.3
             // as the largest x, -0.2 rises to 0, and height 0.01 grows to the minimum of 0.04.
             w.frame = {1 - 0.3, 0, 0.3, 0.04};
         }},
        {"frame not finite", nothing,
         Op::SetWatermarkFrame{.value = TimelineNormalizedRect{nan, inf, nan, 2}},
         [](W& w) {
             // A nan width takes the minimum of 0.04 and height 2 is cut to 1. With a full-height
             // frame, 0 is the only y that still fits.
             w.frame = {0, 0, 0.04, 1};
         }},
        {"opacity above", nothing, Op::SetWatermarkOpacity{.value = 3},
         [](W& w) { w.opacity = 1; }},
        {"opacity not a number", nothing, Op::SetWatermarkOpacity{.value = nan},
         [](W& w) { w.opacity = 1; }},
        {"whole settings with a blank path", nothing, Op::SetWatermarkSettings{.value = blank},
         [](W& w) {
             w.isEnabled = false;
             w.imageAssetPath = std::nullopt;
             w.opacity = 1;
         }},
        {"whole settings", nothing, Op::SetWatermarkSettings{.value = full},
         [](W& w) {
             w.isEnabled = true;
             w.imageAssetPath = "assets/logo.png";
             w.frame = {1 - 0.3, 0, 0.3, 0.04};
             w.opacity = 1;
         }},
    };
    for (const Row& row : rows) {
        TimelineProject p;
        row.start(p.watermarkSettings);
        // Copied after start has run, so the prepared state is part of both sides of the
        // comparison.
        TimelineProject expected = p;
        row.expected(expected.watermarkSettings);
        EXPECT_TRUE(reduceEdit(p, row.operation)) << row.name;
        EXPECT_EQ(changedFields(expected, p), std::vector<std::string>{}) << row.name;
    }
}

TEST(ReduceStyleSettings, KeyboardOverlaySettingsAreBroughtIntoRange) {
    struct Row {
        const char* name;
        double displayDuration, scale, opacity;
        // What the project must hold after the edit, in the same order as the three inputs above.
        double storedDuration, storedScale, storedOpacity;
    };
    // The rows pin the limits 0.25 to 3 for duration, 0.7 to 1.8 for scale and 0 to 1 for opacity.
    // Non-finite input gives 1 for each of them, so an infinite scale does not become 1.8.
    const Row rows[] = {
        {"above", 10, 5, 2, 3, 1.8, 1},
        {"below", 0.1, 0.1, -1, 0.25, 0.7, 0},
        {"in range", 2, 1.2, 0.5, 2, 1.2, 0.5},
        {"not finite", nan, inf, nan, 1, 1, 1},
    };
    for (const Row& row : rows) {
        TimelineProject p;
        TimelineKeyboardOverlaySettings s;
        // The flag, position and display mode have no range and must pass through unchanged while
        // the numbers beside them are clamped.
        s.isEnabled = true;
        s.position = TimelineKeyboardOverlayPosition::top;
        s.displayMode = TimelineKeyboardOverlayDisplayMode::shortcutsOnly;
        s.displayDuration = row.displayDuration;
        s.scale = row.scale;
        s.opacity = row.opacity;
        EXPECT_TRUE(reduceEdit(p, Op::SetKeyboardOverlaySettings{.value = s})) << row.name;
        const auto& k = p.keyboardOverlaySettings;
        EXPECT_TRUE(k.isEnabled) << row.name;
        EXPECT_EQ(k.position, TimelineKeyboardOverlayPosition::top) << row.name;
        EXPECT_EQ(k.displayMode, TimelineKeyboardOverlayDisplayMode::shortcutsOnly) << row.name;
        EXPECT_EQ(k.displayDuration, row.storedDuration) << row.name;
        EXPECT_EQ(k.scale, row.storedScale) << row.name;
        EXPECT_EQ(k.opacity, row.storedOpacity) << row.name;
    }
}

TEST(ReduceStyleSettings, ShortsTemplateReportsAChangeEveryTime) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineProject& p = f.project;
    // Gives the template a clip selection to clear; the selection moves to the new webcam layout
    // segment instead.
    p.selectedClipID = f.screenClipA;
    EXPECT_TRUE(reduceEdit(p, Op::ApplyShortsTemplate{}));
    EXPECT_EQ(p.outputAspectPreset, TimelineOutputAspectPreset::ratio9x16);
    EXPECT_EQ(p.exportSettings.resolutionPreset, TimelineExportResolutionPreset::fixed1080x1920);
    EXPECT_EQ(p.subtitleSettings.fontSize, 46);
    EXPECT_TRUE(p.webcamLayoutEnabled);
    // Stops the test here if the count is wrong, since the next line reads element 0.
    ASSERT_EQ(p.webcamLayoutSegments.size(), 1u);
    EXPECT_EQ(p.selectedWebcamLayoutSegmentID, p.webcamLayoutSegments[0].id);
    EXPECT_EQ(p.selectedClipID, std::nullopt);

    // Applied again, the project only gains a new layout segment id, and it still reports a
    // change.
    const TimelineProject once = p;
    EXPECT_TRUE(reduceEdit(p, Op::ApplyShortsTemplate{}));
    TimelineProject expected = once;
    // The second run makes its own segment id, which cannot be known beforehand. Copying it into
    // the expected project leaves all other fields to be compared strictly.
    expected.webcamLayoutSegments.update(
        0, [&](TimelineWebcamLayoutSegment& s) { s.id = p.webcamLayoutSegments[0].id; });
    // The selection refers to the segment by id, so it changes along with it.
    expected.selectedWebcamLayoutSegmentID = p.selectedWebcamLayoutSegmentID;
    EXPECT_EQ(changedFields(expected, p), std::vector<std::string>{});
}

}  // namespace
}  // namespace vexelo
