/*
 * Checks the functions behind the style editor of a replacement overlay: slider values become
 * texts, and control changes become edits. An edit is built from the overlay as it stands and
 * carries its whole set of overrides, so the tests compare complete sets rather than single
 * fields. The edits are first checked on a hand-built overlay, by looking at their payload, and
 * then sent through a store to see that they add up and how they land on the undo stack.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyReplacementStyleEditor.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace replacement_style_editor_tests {

using Op = TimelineEditOperation;
using Slider = TimelineReplacementStyleSlider;
using Overrides = TimelineTextReplacementStyleOverrides;

// Three overrides are set so that a lost one shows up in later comparisons. The sampled style is
// filled by position, so its values have to stay in the order of the struct's fields.
TimelineTextReplacementOverlay styledOverlay() {
    TimelineTextReplacementOverlay overlay;
    overlay.id = fixtures::fixtureID(5);
    overlay.replacementText = "me@example.com";
    overlay.sampledStyle = {TimelineTextReplacementFontFamily::menlo,
                            0.02,
                            "medium",
                            TimelineRGBAColor{0, 0, 0, 1},
                            TimelineRGBAColor{1, 1, 1, 1},
                            0.9,
                            0.004,
                            0.002};
    overlay.styleOverrides.textColor = TimelineRGBAColor{1, 0, 0, 1};
    overlay.styleOverrides.offsetX = 0.01;
    overlay.styleOverrides.offsetY = -0.02;
    return overlay;
}

TEST(ReplacementStyleEditor, ValueTextsRoundHalfAwayFromZeroPerRowScale) {
    struct Case {
        Slider slider;
        double value;
        const char* text;
    };
    // The font size rows all fit a scale of 1080: 0.03 gives 32.4, 0.008 gives 8.64 and 0.12 gives
    // 129.6. The two nudges scale differently, as 0.01 reads 38 px for X and 22 px for Y. Opacity
    // is a percentage, and -0.125 makes -12.5, which goes to -13 where adding a half and flooring
    // would give -12. A NaN has to read as zero.
    const Case cases[] = {
        {Slider::fontSize, 0.03, "32 px"},
        {Slider::fontSize, 0.008, "9 px"},
        {Slider::fontSize, 0.12, "130 px"},
        {Slider::nudgeX, 0.01, "38 px"},
        {Slider::nudgeY, 0.01, "22 px"},
        {Slider::nudgeX, -0.01, "-38 px"},
        {Slider::backgroundOpacity, -0.125, "-13%"},
        {Slider::backgroundOpacity, 0.5, "50%"},
        {Slider::backgroundOpacity, 0.125, "13%"},
        {Slider::padding, 0.04, "43 px"},
        {Slider::cornerRadius, 0, "0 px"},
        {Slider::padding, std::numeric_limits<double>::quiet_NaN(), "0 px"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(replacementStyleValueText(c.slider, c.value), c.text);
    }
}

TEST(ReplacementStyleEditor, SlidersShowTheEffectiveStyleAndTheNudgeOverrides) {
    TimelineTextReplacementOverlay overlay = styledOverlay();
    overlay.styleOverrides = {};
    // With no overrides the effective style is the sampled one. The nudges have no sampled value
    // to fall back on, so they show 0 until an offset is set.
    const TimelineTextReplacementStyle sampled = overlay.effectiveStyle();
    EXPECT_EQ(replacementStyleSliderValue(Slider::fontSize, overlay, sampled), 0.02);
    EXPECT_EQ(replacementStyleSliderValue(Slider::nudgeX, overlay, sampled), 0);
    EXPECT_EQ(replacementStyleValueText(
                  Slider::nudgeY, replacementStyleSliderValue(Slider::nudgeY, overlay, sampled)),
              "0 px");

    overlay.styleOverrides.padding = 0.01;
    overlay.styleOverrides.offsetY = 0.01;
    // The style is taken again because the earlier copy predates the padding override and would
    // still hold the sampled padding.
    const TimelineTextReplacementStyle effective = overlay.effectiveStyle();
    EXPECT_EQ(replacementStyleSliderValue(Slider::padding, overlay, effective), 0.01);
    EXPECT_EQ(replacementStyleSliderValue(Slider::nudgeY, overlay, effective), 0.01);
}

TEST(ReplacementStyleEditor, EachControlSetsItsOneOverrideAndCarriesTheOthers) {
    const TimelineTextReplacementOverlay overlay = styledOverlay();
    struct Case {
        const char* name;
        Op edit;
        std::function<void(Overrides&)> expected;
    };
    const TimelineRGBAColor blue{0, 0, 1, 0.5};
    const Case cases[] = {
        {"font size", replacementStyleSliderEdit(overlay, Slider::fontSize, 0.05),
         [](Overrides& o) { o.fontSize = 0.05; }},
        // Sent as reported: no clamping, and an override equal to the sampled value is kept.
        {"font size out of range", replacementStyleSliderEdit(overlay, Slider::fontSize, 0.5),
         [](Overrides& o) { o.fontSize = 0.5; }},
        {"background opacity", replacementStyleSliderEdit(overlay, Slider::backgroundOpacity, 0.9),
         [](Overrides& o) { o.backgroundOpacity = 0.9; }},
        {"padding", replacementStyleSliderEdit(overlay, Slider::padding, 0.01),
         [](Overrides& o) { o.padding = 0.01; }},
        {"corner radius", replacementStyleSliderEdit(overlay, Slider::cornerRadius, 0.03),
         [](Overrides& o) { o.cornerRadius = 0.03; }},
        {"nudge X", replacementStyleSliderEdit(overlay, Slider::nudgeX, 0.04),
         [](Overrides& o) { o.offsetX = 0.04; }},
        {"nudge Y", replacementStyleSliderEdit(overlay, Slider::nudgeY, 0),
         [](Overrides& o) { o.offsetY = 0.0; }},
        {"font", replacementFontFamilyEdit(overlay, TimelineTextReplacementFontFamily::georgia),
         [](Overrides& o) { o.fontFamily = TimelineTextReplacementFontFamily::georgia; }},
        {"weight", replacementFontWeightEdit(overlay, "bold"),
         [](Overrides& o) { o.fontWeight = "bold"; }},
        {"text colour", replacementTextColorEdit(overlay, blue),
         [&](Overrides& o) { o.textColor = blue; }},
        {"background colour", replacementBackgroundColorEdit(overlay, blue),
         [&](Overrides& o) { o.backgroundColor = blue; }},
        {"reset", replacementStyleResetEdit(overlay), [](Overrides& o) { o = {}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* sent = c.edit.payloadIf<Op::SetTextReplacementStyleOverrides>();
        // Stops the test if the edit is of another kind, since the pointer is read right after.
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->id, overlay.id);
        // The expected set starts from the overlay's own overrides and changes one field. For
        // nudge X the edit must hold offsetX 0.04 along with the red text colour and offsetY
        // -0.02; an edit with offsetX alone would fail. The reset case empties the copy instead.
        Overrides expected = overlay.styleOverrides;
        c.expected(expected);
        EXPECT_EQ(sent->overrides, expected);
    }
}

TEST(ReplacementStyleEditor, EditsApplyThroughTheStore) {
    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    TimelineEditorStore store(fixture.project);
    // Returns a fresh copy on each call. Because an edit carries the full override set, a font
    // size edit built from an overlay read before the nudge would put back the old offsetX.
    auto overlay = [&] { return store.project().textReplacementOverlays[0]; };

    store.apply(replacementStyleSliderEdit(overlay(), Slider::nudgeX, 0.01));
    store.apply(replacementStyleSliderEdit(overlay(), Slider::fontSize, 0.03));
    EXPECT_EQ(overlay().styleOverrides.offsetX, 0.01);
    EXPECT_EQ(overlay().effectiveStyle().fontSize, 0.03);

    for (const char* text : {"a", ""}) store.apply(replacementTextEdit(overlay(), text));
    EXPECT_EQ(overlay().replacementText, "");
    // Two slider edits and two text edits leave four undo steps: the texts aren't merged, and the
    // empty text counts as an edit like any other.
    EXPECT_EQ(store.undoStack().size(), 4u);

    store.apply(replacementStyleResetEdit(overlay()));
    EXPECT_EQ(overlay().styleOverrides, Overrides{});
}

TEST(ReplacementStyleEditor, WeightsAreOfferedCapitalised) {
    std::vector<std::string> titles;
    for (std::string_view weight : replacementFontWeights)
        titles.push_back(replacementFontWeightTitle(weight));
    // Compares order and number as well as spelling, so adding or moving a weight needs a change
    // here.
    EXPECT_EQ(titles, (std::vector<std::string>{"Regular", "Medium", "Semibold", "Bold"}));
}

}  // namespace replacement_style_editor_tests
}  // namespace vexelo
