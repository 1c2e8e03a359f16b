/*
 * Exercises the annotation inspector end to end: build the editors over a live store, take a row,
 * apply the edit it yields and read the stored annotation back. Custom rows, whose names start
 * with "annotation.", turn a value into an optional edit that Harness passes to the store, while
 * standard rows are driven by inspector helpers that are given the store and the row. Several
 * tests keep one row or card across many edits, so a row has to follow the current annotation and
 * not the one it was built from. Expected values cover bounds, displayed text, undo depth and the
 * fields an edit must leave alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Annotations/AnnotationStyleEditors.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace annotation_style_editors_tests {

using fixtures::fixtureID;

// The id has to stay fixtureID(1), because Harness looks the annotation up and builds its editors
// by that id. Position and layer get distinctive values so that a test can notice an edit
// disturbing them.
TimelineAnnotation annotationOf(TimelineAnnotationKind kind, double start = 2, double end = 5) {
    TimelineAnnotation a;
    a.id = fixtureID(1);
    a.kind = std::move(kind);
    a.startTime = start;
    a.endTime = end;
    a.position = {0.3, 0.4, TimelineAnnotationAnchor::center};
    a.zOrder = 7;
    return a;
}

// The font size has a fraction on purpose: it is shown as "47" but stored as 47.5, which lets a
// test tell stepping from the stored value apart from stepping from the text.
TitleCardStyle titleCardStyle() {
    TitleCardStyle s;
    s.text = "Hello";
    s.fontFamily = "DejaVu Sans";
    s.fontSize = 47.5;
    s.backgroundOpacity = 0.8;
    s.cornerRadius = 12;
    s.paddingH = 20;
    s.paddingV = 10;
    return s;
}

// A store over the editor fixture (20 s long, playhead at 6) holding one annotation.
struct Harness {
    // Order matters here: the editors are built on the store, so the store has to exist first.
    // Assigning the whole list drops any annotations of the fixture, leaving exactly one to look
    // up.
    explicit Harness(TimelineAnnotation annotation) {
        TimelineProject project = fixtures::makeEditorFixture().project;
        project.annotations = std::vector<TimelineAnnotation>{std::move(annotation)};
        store = std::make_unique<TimelineEditorStore>(project);
        editors = std::make_unique<AnnotationEditors>(*store, fixtureID(1));
    }
    // Returns a copy, so a test can hold a before or after state while the store moves on. The
    // lookup is dereferenced directly, so call this only while the annotation is still in the
    // project.
    TimelineAnnotation annotation() const {
        return *annotationWithID(store->project(), fixtureID(1));
    }
    // Style has to be the alternative the annotation currently holds; std::get throws
    // std::bad_variant_access for another one, which fails the test.
    template <class Style>
    Style style() const {
        return std::get<Style>(annotation().kind.value);
    }
    InspectorCard card(AnnotationEditorCardKind kind) const { return editors->card(kind); }
    // The reference points at a row of the given card, so a temporary card is good only until the
    // end of the full expression that uses the row.
    const InspectorRow& row(const InspectorCard& card, std::string_view name) const {
        const InspectorRow* row = findInspectorRow(card, name);
        // Throwing ends the test with the missing name in the message, where a null row would
        // crash the whole test binary.
        if (!row) throw std::runtime_error("no row " + std::string(name));
        return *row;
    }
    // Looks up a row by its full name and unwraps it to the expected row type. An unknown name
    // throws with that name, and a row of another type throws from std::get.
    template <class Field>
    Field custom(std::string_view name) const {
        auto field = editors->customRow(name);
        if (!field) throw std::runtime_error("no custom row " + std::string(name));
        return std::get<Field>(*field);
    }
    // False has two causes: the row produced no edit at all, or the store reported that applying
    // it changed nothing. Tests that need to know which one call edit themselves.
    bool applyEdit(const InspectorEdit& edit) { return edit && store->apply(*edit); }
    std::size_t undoDepth() const { return store->undoStack().size(); }

    // Members are destroyed in reverse order of declaration, so the editors go before the store
    // they were built on. Swapping these two lines would turn that round.
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<AnnotationEditors> editors;
};

// annotationNumberText cuts digits off toward zero and does not round: 2.75 with no decimals gives
// "2" and -2.75 gives "-2". A value that is cut to zero loses its minus sign, so -0.4 gives "0",
// and trailing zeros are kept, so 1.5 with two decimals gives "1.50".
TEST(AnnotationNumberTexts, FormatsTruncatesAndGuardsNonFiniteAndHugeValues) {
    struct Case {
        double value;
        int decimals;
        std::string text;
    };
    const Case cases[] = {
        {2.75, 0, "2"},
        {-2.75, 0, "-2"},
        {-0.4, 0, "0"},
        {2.74, 1, "2.7"},
        {47.5, 0, "47"},
        {1.5, 2, "1.50"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "—"},
        {std::numeric_limits<double>::infinity(), 2, "—"},
        {1e300, 0, std::string("1") + std::string(300, '0')},
    };
    for (const Case& c : cases) {
        const std::string text = annotationNumberText(c.value, c.decimals);
        // The double nearest to 1e300 is not exactly a one followed by 300 zeros, so its later
        // digits differ from the table's text. Only the length of 301 characters and the leading
        // digit are compared.
        if (c.value == 1e300) {
            EXPECT_EQ(text.size(), 301u);
            EXPECT_EQ(text.front(), '1');
        } else {
            EXPECT_EQ(text, c.text) << c.value;
        }
    }
    // Binary fractions make truncation visible: 0.29 * 100 comes out just under 29, so the text is
    // "28%", and 0.58 likewise gives "57%". Values above 1 are not capped, and a NaN still keeps
    // its percent sign.
    EXPECT_EQ(annotationTruncatedPercentText(0.29), "28%");
    EXPECT_EQ(annotationTruncatedPercentText(0.58), "57%");
    EXPECT_EQ(annotationTruncatedPercentText(0.555), "55%");
    EXPECT_EQ(annotationTruncatedPercentText(1), "100%");
    EXPECT_EQ(annotationTruncatedPercentText(1.2), "120%");
    EXPECT_EQ(annotationTruncatedPercentText(std::nan("")), "—%");
    // Stroke widths are rounded, unlike the percents above: 0.0125 scales by 1000 to 12.5 and
    // shows as "13px".
    EXPECT_EQ(spotlightStrokeWidthText(0.006), "6px");
    EXPECT_EQ(spotlightStrokeWidthText(0.0125), "13px");
    EXPECT_EQ(spotlightStrokeWidthText(0.001), "1px");
}

// A readable number outside the range is pulled to the nearest bound, so "150" in 0 to 100 gives
// 100. Text that is not a plain decimal from its first to its last character gives no value at
// all, and that includes a leading space, a unit suffix, "nan" and "inf".
TEST(AnnotationNumberTexts, ParsesWholePlainDecimalsAndClamps) {
    EXPECT_EQ(annotationNumberFromText("150", 0, 100), 100);
    EXPECT_EQ(annotationNumberFromText(".5", 0, 1), 0.5);
    EXPECT_EQ(annotationNumberFromText("-3", 0, 10), 0);
    for (const char* text : {" 5", "5px", "1,5", "abc", "", "48pt", "nan", "inf"})
        EXPECT_FALSE(annotationNumberFromText(text, 0, 100)) << text;
}

// Each row carries its own bounds, and the cases go past both ends where they differ: 12 to 120
// for a title card, 10 to 48 for a subtitle or callout, 8 to 32 for code. Values inside the range,
// such as 12.5, pass unrounded.
TEST(AnnotationStyleEditors, SizeRowsClampTypedAndSteppedValuesToTheirBounds) {
    struct Case {
        TimelineAnnotationKind kind;
        const char* row;
        double typed;
        double expected;
    };
    TimelineAnnotationKind lowerThird{LowerThirdStyle{.titleFontSize = 72, .subtitleFontSize = 10}};
    TimelineAnnotationKind callout{CalloutStyle{.fontSize = 20}};
    TimelineAnnotationKind code{CodeSnippetStyle{.fontSize = 12}};
    const Case cases[] = {
        {{titleCardStyle()}, "annotation.titleCard.Font Size", 200, 120},
        {{titleCardStyle()}, "annotation.titleCard.Font Size", 5, 12},
        {lowerThird, "annotation.lowerThird.Subtitle Size", 9, 10},
        {lowerThird, "annotation.lowerThird.Subtitle Size", 60, 48},
        {lowerThird, "annotation.lowerThird.Title Size", 60, 60},
        {callout, "annotation.callout.Font Size", 60, 48},
        {callout, "annotation.callout.Font Size", 8, 10},
        {code, "annotation.codeSnippet.Font Size", 40, 32},
        {code, "annotation.codeSnippet.Font Size", 5, 8},
        {code, "annotation.codeSnippet.Font Size", 12.5, 12.5},
    };
    for (const Case& c : cases) {
        Harness h(annotationOf(c.kind));
        const auto field = h.custom<AnnotationStepperRow>(c.row);
        // Follows the path of typed text: 200 becomes "200.000000", is parsed against the row's
        // own bounds and arrives at edit as 120.
        const auto value =
            annotationNumberFromText(std::to_string(c.typed), field.lower, field.upper);
        ASSERT_TRUE(value);
        // The result is ignored because a case may land on the value already stored: a subtitle
        // size of 9 clamps to 10, which this lower third has from the start.
        h.applyEdit(field.edit(*value));
        EXPECT_DOUBLE_EQ(h.custom<AnnotationStepperRow>(c.row).value(), c.expected) << c.row;
    }
}

// Stepping starts from the stored 47.5 and not from the displayed "47", so one step gives 48.5.
// Going through the text would lose the half point.
TEST(AnnotationStyleEditors, StepsKeepFractionsAndAStepAtABoundLeavesNoUndoStep) {
    Harness h(annotationOf({titleCardStyle()}));
    const auto size = h.custom<AnnotationStepperRow>("annotation.titleCard.Font Size");
    EXPECT_EQ(annotationNumberText(size.value(), 0), "47");
    const std::size_t before = h.undoDepth();
    EXPECT_TRUE(h.applyEdit(size.edit(size.value() + size.step)));
    EXPECT_DOUBLE_EQ(h.style<TitleCardStyle>().fontSize, 48.5);
    EXPECT_EQ(h.undoDepth(), before + 1);

    Harness lower(annotationOf({LowerThirdStyle{.titleFontSize = 72, .subtitleFontSize = 10}}));
    const auto title = lower.custom<AnnotationStepperRow>("annotation.lowerThird.Title Size");
    const std::size_t start = lower.undoDepth();
    // The stepper at 72 sets 72 again: the same annotation, which changes nothing.
    EXPECT_FALSE(lower.applyEdit(title.edit(std::min(title.value() + 1, title.upper))));
    EXPECT_EQ(lower.undoDepth(), start);
    EXPECT_DOUBLE_EQ(lower.style<LowerThirdStyle>().titleFontSize, 72);
}

TEST(AnnotationStyleEditors, AColourReplacesAllFourComponentsAndKeepsEveryOtherField) {
    TimelineAnnotation original = annotationOf({titleCardStyle()});
    // The flag starts as false so that the check at the end can only pass if the colour edit
    // itself marked the annotation as edited by the user.
    original.generationProvenance = TimelineAnnotationGenerationProvenance{1, "k", false};
    Harness h(original);
    const InspectorCard card = h.card(AnnotationEditorCardKind::style);
    EXPECT_EQ(card.title, "Title Card");
    EXPECT_TRUE(setInspectorColor(*h.store, h.row(card, "Background"), {0.1, 0.2, 0.3, 0.5}));
    const TimelineAnnotation after = h.annotation();
    TitleCardStyle expected = titleCardStyle();
    expected.backgroundColor = {0.1, 0.2, 0.3, 0.5};
    // Comparing the whole style catches an edit that resets some other field while it replaces the
    // colour, its alpha included.
    EXPECT_EQ(std::get<TitleCardStyle>(after.kind.value), expected);
    EXPECT_EQ(after.startTime, original.startTime);
    EXPECT_EQ(after.position, original.position);
    EXPECT_EQ(after.zOrder, original.zOrder);
    ASSERT_TRUE(after.generationProvenance);
    EXPECT_TRUE(after.generationProvenance->isUserEdited);
}

// Pins both the set of rows and their order, since the vectors are compared element by element. A
// row added to or moved within a card has to be added or moved here too.
TEST(AnnotationStyleEditors, RowsOfEachKindInOrder) {
    struct Case {
        TimelineAnnotationKind kind;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {{titleCardStyle()},
         {"annotation.titleCard.Text", "annotation.titleCard.Font",
          "annotation.titleCard.Font Size", "Weight", "Text Color", "Background"}},
        {{LowerThirdStyle{}},
         {"annotation.lowerThird.Title", "annotation.lowerThird.Subtitle",
          "annotation.lowerThird.Font", "annotation.lowerThird.Title Size",
          "annotation.lowerThird.Subtitle Size", "Weight", "Text Color", "Accent Color",
          "Background"}},
        {{CalloutStyle{}},
         {"annotation.callout.Text", "annotation.callout.Font", "annotation.callout.Font Size",
          "Line Color", "Arrow Target X", "Arrow Target Y"}},
        {{CodeSnippetStyle{}},
         {"annotation.codeSnippet.Code", "annotation.codeSnippet.Font",
          "annotation.codeSnippet.Font Size", "Background"}},
        {{StepCounterStyle{}},
         {"annotation.stepCounter.Step Number", "annotation.stepCounter.Label",
          "annotation.stepCounter.Font", "Accent Color"}},
        {{SpotlightStyle::defaultValue()},
         {"Shape", "Width", "Height", "Dim", "Feather", "Corner Radius", "Dim Color",
          "Show spotlight stroke", "Stroke Width", "Stroke Opacity", "Stroke Color"}},
    };
    for (const Case& c : cases) {
        Harness h(annotationOf(c.kind));
        std::vector<std::string> names;
        for (const InspectorRow& row : h.card(AnnotationEditorCardKind::style).rows)
            names.push_back(row.objectName());
        EXPECT_EQ(names, c.rows);
        // A name with this prefix is only a placeholder in the card, and the editors must supply
        // the row behind it. The other names are standard rows and are not looked up this way.
        for (const std::string& name : names)
            if (name.starts_with("annotation.")) EXPECT_TRUE(h.editors->customRow(name)) << name;
    }
}

TEST(AnnotationStyleEditors, TextRowsSendTheWholeTextAndKeepTheOtherFields) {
    Harness h(annotationOf({LowerThirdStyle{
        .title = "Ada", .subtitle = "", .titleFontSize = 30, .backgroundOpacity = 0.4}}));
    const auto subtitle = h.custom<AnnotationTextRow>("annotation.lowerThird.Subtitle");
    const std::size_t before = h.undoDepth();
    // Each call sends the full text so far, not the typed character, and each one is a separate
    // undo step: three edits raise the depth by three.
    for (const char* text : {"E", "En", "Eng"}) EXPECT_TRUE(h.applyEdit(subtitle.edit(text)));
    EXPECT_EQ(h.undoDepth(), before + 3);
    const auto style = h.style<LowerThirdStyle>();
    EXPECT_EQ(style.subtitle, "Eng");
    EXPECT_EQ(style.title, "Ada");
    EXPECT_EQ(style.titleFontSize, 30);
    EXPECT_EQ(style.backgroundOpacity, 0.4);

    Harness code(annotationOf({CodeSnippetStyle{.code = "a"}}));
    const auto field = code.custom<AnnotationTextRow>("annotation.codeSnippet.Code");
    EXPECT_TRUE(field.multiline);
    // The line break and the indentation have to survive as they are, because both carry meaning
    // in code.
    code.applyEdit(field.edit("a\n  b"));
    EXPECT_EQ(code.style<CodeSnippetStyle>().code, "a\n  b");
}

TEST(AnnotationStyleEditors, CalloutArrowTargetShowsTruncatedPercentAndStoresTheSliderValue) {
    Harness h(annotationOf({CalloutStyle{.arrowTargetX = 0.29, .lineWidth = 3}}));
    const InspectorCard card = h.card(AnnotationEditorCardKind::style);
    EXPECT_EQ(inspectorSliderLook(h.row(card, "Arrow Target X")).valueText, "28%");
    EXPECT_EQ(inspectorRowHelpText(h.row(card, "Arrow Target X")),
              "Adjust arrow target x for the selected element.");
    // The slider stores the fraction it is given, not the truncated percent on display, so both
    // ends of the range are reached exactly.
    setInspectorSlider(*h.store, h.row(card, "Arrow Target X"), 1);
    EXPECT_EQ(h.style<CalloutStyle>().arrowTargetX, 1);
    setInspectorSlider(*h.store, h.row(card, "Arrow Target Y"), 0);
    EXPECT_EQ(h.style<CalloutStyle>().arrowTargetY, 0);
    // The callout card has no row for the line width, so a style rebuilt from the visible rows
    // alone would lose this value.
    EXPECT_EQ(h.style<CalloutStyle>().lineWidth, 3);
}

// The row can be stepped but not typed into, so edit itself has to hold the range: 99 + 1 stays at
// 99 and -5 becomes 1.
TEST(AnnotationStyleEditors, StepNumberStaysWithinOneToNinetyNine) {
    Harness h(annotationOf({StepCounterStyle{.stepNumber = 99, .label = "Open"}}));
    const auto step = h.custom<AnnotationStepperRow>("annotation.stepCounter.Step Number");
    EXPECT_FALSE(step.typed);
    h.applyEdit(step.edit(step.value() + 1));
    EXPECT_EQ(h.style<StepCounterStyle>().stepNumber, 99);
    h.applyEdit(step.edit(-5));
    EXPECT_EQ(h.style<StepCounterStyle>().stepNumber, 1);
}

TEST(AnnotationStyleEditors, SpotlightDefaultsClampsShapeAndStrokeRows) {
    Harness h(annotationOf({SpotlightStyle::defaultValue()}));
    // This one card serves the whole test. The later checks of shown and enabled rows pass only
    // because its rows look at the current style whenever they are asked.
    const InspectorCard card = h.card(AnnotationEditorCardKind::style);
    struct Shown {
        const char* row;
        const char* text;
    };
    for (const Shown s : {Shown{"Width", "34%"}, Shown{"Height", "24%"}, Shown{"Dim", "58%"},
                          Shown{"Feather", "8%"}, Shown{"Corner Radius", "4%"},
                          Shown{"Stroke Width", "6px"}, Shown{"Stroke Opacity", "90%"}})
        EXPECT_EQ(inspectorSliderLook(h.row(card, s.row)).valueText, s.text) << s.row;
    EXPECT_EQ(inspectorRowHelpText(h.row(card, "Width")), "Adjust width for the selected element.");
    EXPECT_EQ(h.row(card, "Show spotlight stroke").helpText,
              "Turn show spotlight stroke on or off.");

    // Width is limited to 0.01 through 0.9, so 0.95 becomes 0.9 and 0 becomes 0.01. Dim has no
    // such floor and may reach 0.
    setInspectorSlider(*h.store, h.row(card, "Width"), 0.95);
    EXPECT_DOUBLE_EQ(h.style<SpotlightStyle>().width, 0.9);
    setInspectorSlider(*h.store, h.row(card, "Width"), 0);
    EXPECT_DOUBLE_EQ(h.style<SpotlightStyle>().width, 0.01);
    setInspectorSlider(*h.store, h.row(card, "Dim"), 0);
    EXPECT_DOUBLE_EQ(h.style<SpotlightStyle>().dimOpacity, 0);

    // The second shape hides the corner radius row but must not clear its value: after switching
    // back the radius is still 0.04.
    setInspectorPicker(*h.store, h.row(card, "Shape"), 1);
    EXPECT_FALSE(isInspectorRowShown(h.row(card, "Corner Radius")));
    setInspectorPicker(*h.store, h.row(card, "Shape"), 0);
    EXPECT_TRUE(isInspectorRowShown(h.row(card, "Corner Radius")));
    EXPECT_DOUBLE_EQ(h.style<SpotlightStyle>().cornerRadius, 0.04);

    // Turning the stroke off greys out its rows and leaves width and opacity stored, so turning it
    // on again brings the same stroke back.
    setInspectorToggle(*h.store, h.row(card, "Show spotlight stroke"), false);
    for (const char* row : {"Stroke Width", "Stroke Opacity", "Stroke Color"})
        EXPECT_FALSE(isInspectorRowEnabled(h.row(card, row))) << row;
    const SpotlightStyle off = h.style<SpotlightStyle>();
    EXPECT_EQ(off.strokeWidth, 0.006);
    EXPECT_EQ(off.strokeOpacity, 0.9);
    setInspectorToggle(*h.store, h.row(card, "Show spotlight stroke"), true);
    EXPECT_TRUE(isInspectorRowEnabled(h.row(card, "Stroke Width")));
}

TEST(AnnotationTiming, FieldsSendClampedRangesAndMoveToThePlayhead) {
    struct Case {
        const char* row;
        double typed;
        double start;
        double end;
    };
    // The annotation runs 2…5 s in a 20 s project.
    const Case cases[] = {
        {"Start", -3, 0, 5},      {"Start", 9, 4.9, 5},     {"Duration", 0, 2, 2.1},
        {"Duration", -1, 2, 2.1}, {"Duration", 100, 2, 20}, {"End", 2.05, 2, 2.1},
        {"End", 50, 2, 20},       {"End", 7.5, 2, 7.5},
    };
    for (const Case& c : cases) {
        Harness h(annotationOf({titleCardStyle()}));
        const InspectorCard card = h.card(AnnotationEditorCardKind::timing);
        EXPECT_TRUE(setInspectorNumberField(*h.store, h.row(card, c.row),
                                            annotationNumberText(c.typed, 2)));
        EXPECT_NEAR(h.annotation().startTime, c.start, 1e-9) << c.row << " " << c.typed;
        EXPECT_NEAR(h.annotation().endTime, c.end, 1e-9) << c.row << " " << c.typed;
    }

    TimelineAnnotation three = annotationOf({titleCardStyle()}, 2, 5);
    Harness h(three);
    // The annotation is 3 s long, so from 19 it would run to 22. The move keeps the new start and
    // cuts the end to the project's 20, leaving 1 s.
    h.store->apply(TimelineEditOperation::SetPlayhead{19});
    EXPECT_TRUE(pressInspectorButton(
        *h.store,
        h.row(h.card(AnnotationEditorCardKind::timing), "annotation.timing.moveToPlayhead"), 0));
    EXPECT_NEAR(h.annotation().startTime, 19, 1e-9);
    EXPECT_NEAR(h.annotation().endTime, 20, 1e-9);
    // A comma is not read as a decimal sign, so the field sends nothing instead of storing 1 or
    // 15.
    EXPECT_FALSE(setInspectorNumberField(
        *h.store, h.row(h.card(AnnotationEditorCardKind::timing), "Start"), "1,5"));
}

TEST(AnnotationPosition, PresetsCoordinatesAndLayerOrder) {
    Harness h(annotationOf({titleCardStyle()}));
    const auto& presets = annotationEditorPositionPresets();
    ASSERT_EQ(presets.size(), 9u);
    EXPECT_EQ(presets[4].label, "Center");
    // A preset counts as active within a small distance: 0.53 and 0.47 still match the centre,
    // while 0.55 does not.
    EXPECT_TRUE(isAnnotationPositionPresetActive(presets[4], {0.53, 0.47}));
    EXPECT_FALSE(isAnnotationPositionPresetActive(presets[4], {0.55, 0.5}));

    // The row takes an index into the nine presets, here the bottom left one, and sets the
    // coordinates and the anchor in one edit.
    h.applyEdit(h.custom<AnnotationPositionPresetRow>("annotation.position.presets").edit(6));
    EXPECT_EQ(h.annotation().position,
              (TimelineAnnotationPosition{0.15, 0.88, TimelineAnnotationAnchor::bottomLeft}));

    const InspectorCard card = h.card(AnnotationEditorCardKind::position);
    // Coordinates are typed and shown in percent but stored as fractions: "150" is held at 100
    // percent, stored as 1 and shown as "100.00". Typing a coordinate leaves the anchor as the
    // preset set it.
    setInspectorNumberField(*h.store, h.row(card, "X"), "150");
    EXPECT_EQ(h.annotation().position.x, 1);
    EXPECT_EQ(inspectorNumberFieldText(h.row(card, "X")), "100.00");
    setInspectorNumberField(*h.store, h.row(card, "Y"), "-20");
    EXPECT_EQ(h.annotation().position.y, 0);
    EXPECT_EQ(h.annotation().position.anchor, TimelineAnnotationAnchor::bottomLeft);

    // Layers run from 0 to 200 here; edit clamps, so both calls below give a value at a bound.
    const auto z = h.custom<AnnotationStepperRow>("annotation.layerOrder.zOrder");
    h.applyEdit(z.edit(-1));
    EXPECT_EQ(h.annotation().zOrder, 0);
    h.applyEdit(z.edit(500));
    EXPECT_EQ(h.annotation().zOrder, 200);
}

// Rows can outlive their annotation, for example while a card is still on screen during a delete.
// The custom row then returns an empty edit, and the button on the old card reports that nothing
// was done.
TEST(AnnotationStyleEditors, EditsOfAnAnnotationThatIsGoneSendNothing) {
    Harness h(annotationOf({titleCardStyle()}));
    const auto text = h.custom<AnnotationTextRow>("annotation.titleCard.Text");
    const InspectorCard timing = h.card(AnnotationEditorCardKind::timing);
    h.store->apply(TimelineEditOperation::DeleteAnnotation{fixtureID(1)});
    EXPECT_FALSE(text.edit("x"));
    EXPECT_FALSE(
        pressInspectorButton(*h.store, h.row(timing, "annotation.timing.moveToPlayhead"), 0));
}

}  // namespace annotation_style_editors_tests
}  // namespace vexelo
