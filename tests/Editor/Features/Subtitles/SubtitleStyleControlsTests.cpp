/*
 * Checks the tables of sliders, colors and toggles behind the subtitle style controls, along with
 * the preset, font and position helpers, without building any widgets. Each entry reads its value
 * from the style settings and applies a change through a store. A recording store lets the tests
 * inspect both the resulting style and the operations that produced it. Its log keeps growing
 * within a test, so checks on new operations count from a size taken beforehand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Subtitles/SubtitleStyleControls.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace subtitle_style_controls_tests {

using G = SubtitleStyleGroup;
using Op = TimelineEditOperation;

// A store over the fixture project that keeps every operation it was handed.
struct RecordingStore {
    // The log must be created before the store, because the store's environment captures it.
    // Members are initialized in declaration order, so sent has to stay declared above store.
    explicit RecordingStore(const SubtitleStyleSettings& style)
        : sent(std::make_shared<std::vector<Op>>()), store(project(style), environment(sent)) {}

    static TimelineProject project(const SubtitleStyleSettings& style) {
        TimelineProject p = fixtures::makeEditorFixture().project;
        p.subtitleSettings = style;
        return p;
    }
    static TimelineEditorStoreEnvironment environment(const std::shared_ptr<std::vector<Op>>& log) {
        TimelineEditorStoreEnvironment env;
        // Logs first and then runs the real reducer, so edits still take effect and an operation
        // is kept even if reducing it changes nothing. The lambda shares ownership of the log.
        env.reducer = [log](TimelineEditContext& context, const Op& operation) {
            log->push_back(operation);
            return reduceTimelineEdit(context, operation);
        };
        return env;
    }
    // Refers to the store's current project, so call it again after an edit instead of keeping the
    // result.
    const SubtitleStyleSettings& style() const { return store.project().subtitleSettings; }

    std::shared_ptr<std::vector<Op>> sent;
    TimelineEditorStore store;
};

TEST(SubtitleStyleControls, GroupsFollowTheToggles) {
    SubtitleStyleSettings style = styleSettings(TimelineSubtitleStylePreset::clean);
    style.backgroundEnabled = false;
    style.strokeEnabled = false;
    style.shadowEnabled = false;
    // With the three toggles off, eight groups remain. The order matters as well as the
    // membership, since the vectors are compared element by element.
    EXPECT_EQ(visibleSubtitleStyleGroups(style),
              (std::vector<G>{G::preset, G::font, G::fontSize, G::toggles, G::position,
                              G::verticalNudge, G::maxWidth, G::textColor}));

    RecordingStore recording(style);
    subtitleStyleToggles()[1].apply(recording.store, true);  // Stroke
    EXPECT_EQ(recording.style().strokeWidth, style.strokeWidth) << "no value changes";
    const auto groups = visibleSubtitleStyleGroups(recording.style());
    // Index 3 holds the toggles, so the stroke groups appear at 4 and 5, directly after them and
    // ahead of position.
    EXPECT_EQ(std::vector<G>(groups.begin() + 4, groups.begin() + 6),
              (std::vector<G>{G::strokeWidth, G::strokeColor}));

    style.backgroundEnabled = style.strokeEnabled = style.shadowEnabled = true;
    // Turning on the three toggles adds nine groups to the eight that are always listed here.
    EXPECT_EQ(visibleSubtitleStyleGroups(style).size(), 17u);
    EXPECT_EQ(visibleSubtitleStyleGroups(style).back(), G::backgroundColor);
}

TEST(SubtitleStyleControls, PresetPickerMatchesExactlyElseShowsClean) {
    RecordingStore recording(styleSettings(TimelineSubtitleStylePreset::bold));
    EXPECT_EQ(matchingSubtitleStylePreset(recording.style()), TimelineSubtitleStylePreset::bold);
    // One changed value is enough to lose the match with bold. Clean is then the fallback answer,
    // so getting clean does not prove that the style equals that preset.
    subtitleStyleSlider(G::fontSize).apply(recording.store, 46.5);
    EXPECT_EQ(matchingSubtitleStylePreset(recording.style()), TimelineSubtitleStylePreset::clean);
    applySubtitleStylePreset(recording.store, TimelineSubtitleStylePreset::bold);
    // Compares the whole settings, so applying a preset must also undo the font size edit above.
    EXPECT_EQ(recording.style(), styleSettings(TimelineSubtitleStylePreset::bold));
    // Also proves that the presets differ from one another: two with equal settings could not both
    // be matched back to themselves.
    for (TimelineSubtitleStylePreset preset : subtitleStylePresets())
        EXPECT_EQ(matchingSubtitleStylePreset(styleSettings(preset)), preset);

    EXPECT_EQ(subtitlePresetHelpText(TimelineSubtitleStylePreset::karaoke),
              "Apply the karaoke subtitle appearance.");
    EXPECT_EQ(subtitlePositionTitle(SubtitlePosition::center), "Center");
    EXPECT_EQ(subtitlePositionHelpText(SubtitlePosition::bottom),
              "Place subtitles at the bottom of the frame.");
    EXPECT_EQ(subtitleColorHelpText("Text Color"), "Set the text color used for subtitles.");
}

TEST(SubtitleStyleControls, ValueTexts) {
    struct Row {
        G group;
        double value;
        std::string text;
    };
    // Point sizes drop the fraction toward zero: 38.9 gives 38 and -3.7 gives -3, not -4. Opacity
    // is cut as well, and 0.29 * 100 falls just under 29 in floating point, hence 28%. The nudge
    // rounds instead: 12.5 becomes 13, and -0.4 becomes 0, which reads as centered. Stroke width
    // keeps one decimal, and corner radius has no unit.
    const std::vector<Row> rows = {
        {G::fontSize, 38.9, "38pt"},          {G::fontSize, 96, "96pt"},
        {G::strokeWidth, 2, "2.0pt"},         {G::shadowX, -3.7, "-3pt"},
        {G::shadowRadius, 6.9, "6pt"},        {G::cornerRadius, 12.7, "12"},
        {G::maxWidth, 0.82, "82%"},           {G::shadowOpacity, 0.55, "55%"},
        {G::shadowOpacity, 0.29, "28%"},      {G::verticalNudge, 0.125, "Up 13%"},
        {G::verticalNudge, -0.1, "Down 10%"}, {G::verticalNudge, -0.004, "Centered"},
    };
    for (const Row& row : rows) {
        const SubtitleStyleSlider& slider = subtitleStyleSlider(row.group);
        EXPECT_EQ(slider.valueText(row.value), row.text) << slider.label << " " << row.value;
    }
}

TEST(SubtitleStyleControls, EachControlAppliesItsEdit) {
    SubtitleStyleSettings style = styleSettings(TimelineSubtitleStylePreset::clean);
    // The horizontal slider sends an operation holding both offsets, so it has to fill in the
    // current vertical one. Setting 3 here makes a lost value visible below.
    style.shadowOffsetY = 3;
    RecordingStore recording(style);

    subtitleStyleSlider(G::shadowX).apply(recording.store, 7.5);
    ASSERT_EQ(recording.sent->size(), 1u);
    const auto* offset = recording.sent->back().payloadIf<Op::SetSubtitleShadowOffset>();
    // Null means that another kind of operation was sent; the assertion stops the test before the
    // pointer is used.
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->x, 7.5);
    EXPECT_EQ(offset->y, 3);

    for (const SubtitleStyleSlider& slider : subtitleStyleSliders()) {
        // A quarter of the way along lies strictly inside the range, so a slider that merely
        // jumped to one of its ends would fail.
        const double value = slider.minimum + (slider.maximum - slider.minimum) * 0.25;
        slider.apply(recording.store, value);
        EXPECT_DOUBLE_EQ(slider.read(recording.style()), value) << slider.label;
    }

    // The background's alpha becomes its opacity; the fill is stored opaque.
    const SubtitleStyleColor& background = subtitleStyleColor(G::backgroundColor);
    // Doubles as the index of the first operation sent by the next call.
    const size_t before = recording.sent->size();
    background.apply(recording.store, {0.2, 0.4, 0.6, 0.5});
    // One pick makes two operations, color first and opacity second. An alpha of 0.5 is stored as
    // a color with alpha 1 plus an opacity of 0.5, and reading joins them again.
    ASSERT_EQ(recording.sent->size(), before + 2);
    EXPECT_NE((*recording.sent)[before].payloadIf<Op::SetSubtitleBackgroundColor>(), nullptr);
    EXPECT_NE((*recording.sent)[before + 1].payloadIf<Op::SetSubtitleBackgroundOpacity>(), nullptr);
    EXPECT_EQ(recording.style().backgroundColor, (TimelineRGBAColor{0.2, 0.4, 0.6, 1}));
    EXPECT_EQ(recording.style().backgroundOpacity, 0.5);
    EXPECT_EQ(background.read(recording.style()), (TimelineRGBAColor{0.2, 0.4, 0.6, 0.5}));

    for (const SubtitleStyleColor& color : subtitleStyleColors()) {
        // Entries that show opacity are skipped, as the values below use a fixed alpha of 1; the
        // background's split is checked above.
        if (color.showsOpacity) continue;
        color.apply(recording.store, {0.1, 0.2, 0.3, 1});
        EXPECT_EQ(color.read(recording.style()), (TimelineRGBAColor{0.1, 0.2, 0.3, 1}))
            << color.label;
    }
    for (const SubtitleStyleToggle& toggle : subtitleStyleToggles()) {
        // Must be read before applying. Flipping the current state works whichever way the toggle
        // stood after the earlier edits.
        const bool was = toggle.read(recording.style());
        toggle.apply(recording.store, !was);
        EXPECT_EQ(toggle.read(recording.style()), !was) << toggle.title;
    }
    // These run on a style already changed by the loops above, so each check looks at its own
    // field instead of the whole settings.
    applySubtitleFontFamily(recording.store, TimelineTextReplacementFontFamily::georgia);
    applySubtitlePosition(recording.store, SubtitlePosition::top);
    EXPECT_EQ(recording.style().fontFamily, TimelineTextReplacementFontFamily::georgia);
    EXPECT_EQ(recording.style().position, SubtitlePosition::top);
}

}  // namespace subtitle_style_controls_tests
}  // namespace vexelo
