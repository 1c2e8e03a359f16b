/*
 * Drives a text style editor through its own widgets and checks both directions: what it displays
 * for an overlay, and what reaches the store when a control is used. The fixture closes the loop:
 * a control's edit changes the store, the store calls the subscriber, and the subscriber hands the
 * fresh overlay back to the editor. Expectations placed right after an edit therefore rely on that
 * round trip finishing before the control's signal or event returns.
 */
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "../../ViewsTestApplication.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Privacy/Views/TextReplacementStyleEditor.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Rendering/Overlays/DrawingFont.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarColorWell.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {
namespace replacement_style_editor_view_tests {

class TextReplacementStyleEditorTest : public ViewsTest {
protected:
    TextReplacementStyleEditorTest() {
        // Edited as a vector and assigned back before the store is built from the project, so the
        // editor's first display already has these values. Index 0 must exist in the fixture
        // project.
        std::vector<TimelineTextReplacementOverlay> overlays =
            fixture.project.textReplacementOverlays.toVector();
        overlays[0].sampledStyle.fontWeight = "heavy";
        overlays[0].sampledStyle.fontSize = 0.03;
        overlays[0].styleOverrides.textColor = TimelineRGBAColor{1, 0, 0, 1};
        overlays[0].styleOverrides.offsetX = 0.01;
        fixture.project.textReplacementOverlays.assign(overlays);
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        editor = std::make_unique<TextReplacementStyleEditor>(*store, overlay());
        editor->show();
        subscription = store->subscribe(
            [this](const TimelineEditorStoreChanges&) { editor->showOverlay(overlay()); });
    }

    // Reads the store afresh and returns a copy, so a result taken before an edit does not follow
    // it.
    TimelineTextReplacementOverlay overlay() const {
        return store->project().textReplacementOverlays[0];
    }

    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TextReplacementStyleEditor> editor;
    // Declared last so it is destroyed first, before the editor that its callback uses.
    Subscription subscription;
};

TEST_F(TextReplacementStyleEditorTest, ShowsTheEffectiveStyleAndTheNudges) {
    EXPECT_FALSE(editor->detectedSourceBlock()->isVisible());
    EXPECT_EQ(editor->replacementTextField()->text(), "user@example.com");
    EXPECT_EQ(editor->sliderRow(0)->label(), "Font size");
    // The rows scale differently: a font size of 0.03 reads 32 px, while the 0.01 horizontal
    // offset in row 4 reads 38 px.
    EXPECT_EQ(editor->sliderRow(0)->valueText(), "32 px");
    EXPECT_EQ(editor->sliderRow(4)->valueText(), "38 px");
    EXPECT_EQ(editor->sliderRow(5)->valueText(), "0 px");
    EXPECT_EQ(editor->sliderRow(2)->toolTip(), "Inset the screencast inside the background frame.");
    EXPECT_EQ(editor->sliderRow(3)->toolTip(), "Adjust corner radius for the selected element.");
    // A sampled weight outside the four is shown as no choice.
    EXPECT_EQ(editor->weightPicker()->currentIndex(), -1);
    // The families drawn in fonts of their own here; the ones this machine lacks are left out.
    int available = 0;
    for (TimelineTextReplacementFontFamily family : allCases<TimelineTextReplacementFontFamily>())
        available += isDrawingFontAvailable(family) ? 1 : 0;
    EXPECT_EQ(editor->fontPicker()->count(), available);
    EXPECT_EQ(editor->textColorWell()->color(), QColor::fromRgbF(1, 0, 0, 1));

    std::vector<TimelineTextReplacementOverlay> overlays =
        store->project().textReplacementOverlays.toVector();
    overlays[0].sourceText = "you@example.com";
    store->apply(TimelineEditOperation::SetTextReplacementOverlays{overlays});
    EXPECT_TRUE(editor->detectedSourceBlock()->isVisible());
    EXPECT_EQ(editor->detectedSourceLabel()->text(), "you@example.com");
}

TEST_F(TextReplacementStyleEditorTest, EachControlSendsOneEditKeepingTheOtherOverrides) {
    clickKelvarSlider(editor->sliderRow(0)->slider(), 1);
    EXPECT_DOUBLE_EQ(*overlay().styleOverrides.fontSize, 0.12);
    EXPECT_EQ(editor->sliderRow(0)->valueText(), "130 px");

    // Emitting the signal does not itself move the combo box's index, so the "Bold" read below
    // shows that the editor updated the picker.
    editor->weightPicker()->activated(3);
    EXPECT_EQ(overlay().styleOverrides.fontWeight, "bold");
    EXPECT_EQ(editor->weightPicker()->currentText(), "Bold");

    editor->backgroundColorWell()->colorPicked(QColor::fromRgbF(0, 0, 1, 0.5));
    // Binding to a member of the returned temporary keeps that whole copy alive until the test
    // ends; it stays a snapshot from before the reset.
    const TimelineTextReplacementStyleOverrides& o = overlay().styleOverrides;
    EXPECT_EQ(o.backgroundColor->b, 1);
    EXPECT_NEAR(o.backgroundColor->a, 0.5, 1.0 / 255);
    EXPECT_EQ(o.textColor, (TimelineRGBAColor{1, 0, 0, 1}));
    EXPECT_EQ(o.offsetX, 0.01);
    EXPECT_EQ(o.fontSize, 0.12);
    // Slider, weight and background color: one undo entry each.
    EXPECT_EQ(store->undoStack().size(), 3u);

    QLineEdit* field = editor->replacementTextField();
    // With the whole text selected, a single Backspace clears the field.
    field->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(field, &erase);
    EXPECT_EQ(overlay().replacementText, "");

    // Reset also drops the overrides set by the fixture, so the horizontal offset goes from 38 px
    // to 0 px.
    editor->resetStyleButton()->click();
    EXPECT_EQ(overlay().styleOverrides, TimelineTextReplacementStyleOverrides{});
    EXPECT_EQ(editor->sliderRow(4)->valueText(), "0 px");
}

}  // namespace replacement_style_editor_view_tests
}  // namespace vexelo
