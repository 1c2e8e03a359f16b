/*
 * Drives CanvasAssetAnimationEditor through its child widgets and checks which animation value it
 * hands to its change callback. Most tests wrap the editor in EditorHarness, which records each
 * reported value and feeds it back with setAnimation, so a test can inspect both the outgoing data
 * and the text shown afterwards. Kind choices go through real clicks on the popup rows, while
 * slider moves and the direction menu are simulated by emitting their signals. Expected results
 * are built by copying the starting animation and overwriting the edited fields, so a change to
 * another compared field fails the test.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <optional>
#include <vector>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationKindSelector.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasAssetAnimationEditor.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {
namespace canvas_asset_animation_editor_tests {

using Kind = TimelineAnnotationAnimationKind;
using Direction = TimelineAnimationSlideDirection;

// Direction is fixed to left, which is neither the first nor the last entry of the direction menu,
// so a reset to an end of the list would show up.
TimelineAnnotationAnimation assetAnimation(Kind kind, double duration, double slideOffset) {
    TimelineAnnotationAnimation a;
    a.kind = kind;
    a.duration = duration;
    a.slideOffset = slideOffset;
    a.slideDirection = Direction::left;
    // Values the editor has no control for and must carry through.
    a.easing = TimelineAnnotationEasing::cubicBezier;
    // The four curve numbers all differ, so two swapped values would break an equality check as
    // surely as a lost one.
    a.bezierX1 = 0.1;
    a.bezierY1 = 1.4;
    a.bezierX2 = 0.7;
    a.bezierY2 = -0.3;
    return a;
}

// The editor as the inspector holds it: every change is stored and shown again.
struct EditorHarness {
    // The callback captures this and calls back into the editor member, so a harness must stay
    // where it was built: a copy or move would leave the lambda pointing at the old object. It
    // also relies on the editor sending nothing while it is still being constructed.
    explicit EditorHarness(const TimelineAnnotationAnimation& start, QString title = "Entrance")
        : stored(start), editor(title, start, [this](const TimelineAnnotationAnimation& changed) {
              changes.push_back(changed);
              stored = changed;
              editor.setAnimation(changed);
          }) {
        // Qt reports a child as visible only when its ancestors are shown too, so without this
        // call every isVisible check on a row would be false.
        editor.show();
    }

    // Members are initialised in declaration order, so stored and changes exist before the editor
    // whose callback writes to them, and they outlive it on destruction.
    TimelineAnnotationAnimation stored;
    std::vector<TimelineAnnotationAnimation> changes;
    CanvasAssetAnimationEditor editor;
};

// Emits the signal directly instead of setting the slider's value. The number reaches the editor
// as given, even outside the slider's range, which lets the tests check the editor's own limits
// with 0.05 or -3.
void moveSlider(CanvasAssetAnimationSliderRow* row, double value) {
    emit row->sliderRow()->slider()->valueChanged(value);
}

class CanvasAssetAnimationEditorTest : public ViewsTest {};

TEST_F(CanvasAssetAnimationEditorTest, ChoosingAKindKeepsOrRepairsTheTimingValues) {
    // In each row, start is the animation shown first, chosen is the kind clicked, and the last
    // two fields are the timing values expected afterwards. For example, going from none with
    // duration 0 to fade must give 0.5, while 1.2 stays 1.2.
    struct Row {
        const char* name;
        TimelineAnnotationAnimation start;
        Kind chosen;
        double duration;
        double slideOffset;
    };
    const Row rows[] = {
        {"none zeroes the duration, keeps the slide", assetAnimation(Kind::slide, 1.2, 0.4),
         Kind::none, 0, 0.4},
        {"fade after none gets 0.5 s", assetAnimation(Kind::none, 0, 0.4), Kind::fade, 0.5, 0.4},
        {"fade keeps a set duration", assetAnimation(Kind::scale, 1.2, 0), Kind::fade, 1.2, 0},
        {"slide repairs a zero distance", assetAnimation(Kind::fade, 0.7, 0), Kind::slide, 0.7, 1},
        {"slide keeps a set distance", assetAnimation(Kind::fade, 0.7, 0.4), Kind::slideFade, 0.7,
         0.4},
        {"the same kind again is still a change", assetAnimation(Kind::pop, 0.3, 0.2), Kind::pop,
         0.3, 0.2},
    };
    for (const Row& row : rows) {
        EditorHarness h(row.start);
        h.editor.kindSelector()->button()->click();
        ASSERT_TRUE(h.editor.kindSelector()->isPresented()) << row.name;
        AnimationKindSelectorRow* target = nullptr;
        // The row is looked up by its kind rather than by position, so the order of the popup does
        // not matter here.
        for (AnimationKindSelectorRow* item : h.editor.kindSelector()->rows()) {
            if (item->kind() == row.chosen) target = item;
        }
        ASSERT_NE(target, nullptr) << row.name;
        target->click();
        // Exactly one report is required: the harness's setAnimation call inside the callback must
        // not trigger a second one.
        ASSERT_EQ(h.changes.size(), 1u) << row.name;
        TimelineAnnotationAnimation expected = row.start;
        expected.kind = row.chosen;
        expected.duration = row.duration;
        expected.slideOffset = row.slideOffset;
        EXPECT_EQ(h.changes[0], expected) << row.name;
        EXPECT_FALSE(h.editor.kindSelector()->isPresented()) << row.name;
        EXPECT_EQ(h.editor.kindSelector()->availableKinds().size(), 8u);
    }
}

TEST_F(CanvasAssetAnimationEditorTest, RowsFollowTheKindAndStoredValuesSurviveHiding) {
    EditorHarness h(assetAnimation(Kind::slide, 0.8, 0.4));
    EXPECT_TRUE(h.editor.durationRow()->isVisible());
    EXPECT_TRUE(h.editor.directionRow()->isVisible());
    EXPECT_TRUE(h.editor.distanceRow()->isVisible());
    EXPECT_EQ(h.editor.distanceRow()->sliderRow()->valueText(), "40%");

    // The new animation still carries an offset of 0.4 and the left direction; the scale kind
    // hides their rows without needing the values cleared.
    h.editor.setAnimation(assetAnimation(Kind::scale, 0.8, 0.4));
    EXPECT_TRUE(h.editor.durationRow()->isVisible());
    EXPECT_FALSE(h.editor.directionRow()->isVisible());
    EXPECT_FALSE(h.editor.distanceRow()->isVisible());

    h.editor.setAnimation(assetAnimation(Kind::none, 0, 0.4));
    EXPECT_FALSE(h.editor.durationRow()->isVisible());
    EXPECT_TRUE(h.editor.kindSelector()->isVisible());

    // Back to a slide: the same direction and distance come back.
    h.editor.setAnimation(assetAnimation(Kind::slideFade, 0.5, 0.4));
    EXPECT_EQ(h.editor.directionMenu()->currentText(), "Left");
    EXPECT_EQ(h.editor.distanceRow()->sliderRow()->valueText(), "40%");
}

TEST_F(CanvasAssetAnimationEditorTest, LabelsTooltipsAndMenuFollowTheTitle) {
    EditorHarness exit(assetAnimation(Kind::slide, 1.234, 1), "Exit");
    EXPECT_EQ(exit.editor.durationRow()->sliderRow()->label(), "Exit Duration");
    EXPECT_EQ(exit.editor.distanceRow()->sliderRow()->label(), "Exit Distance");
    EXPECT_EQ(exit.editor.directionLabel()->text(), "Exit Direction");
    EXPECT_EQ(exit.editor.kindSelector()->title(), "Exit");
    EXPECT_EQ(exit.editor.durationRow()->sliderRow()->toolTip(),
              "Adjust exit duration for the selected element.");
    EXPECT_EQ(exit.editor.durationRow()->resetButton()->toolTip(), "Reset Exit Duration");
    EXPECT_EQ(exit.editor.distanceRow()->resetButton()->toolTip(), "Reset Exit Distance");
    // The display rounds to two decimals, 1.234 becoming "1.23s"; the stored value keeps its full
    // precision, as the distance rows of the slider test confirm.
    EXPECT_EQ(exit.editor.durationRow()->sliderRow()->valueText(), "1.23s");
    QStringList entries;
    for (int i = 0; i < exit.editor.directionMenu()->count(); ++i)
        entries << exit.editor.directionMenu()->itemText(i);
    // The order matters beyond looks, because the menu reports a choice by index: index 3 has to
    // mean Right.
    EXPECT_EQ(entries, (QStringList{"Up", "Down", "Left", "Right"}));
    EXPECT_EQ(exit.editor.durationRow()->sliderRow()->slider()->minimum(), 0.1);
    EXPECT_EQ(exit.editor.durationRow()->sliderRow()->slider()->maximum(), 2.0);
    // The distance slider works in percent while slideOffset is a fraction, so its top of 200
    // stands for an offset of 2.
    EXPECT_EQ(exit.editor.distanceRow()->sliderRow()->slider()->maximum(), 200);
}

TEST_F(CanvasAssetAnimationEditorTest, SlidersAndResetsStoreTheirValuesAndNothingElse) {
    const TimelineAnnotationAnimation start = assetAnimation(Kind::slide, 1.234, 0.4);
    struct Row {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*act)(CanvasAssetAnimationEditor&);
        double duration;
        double slideOffset;
        Direction direction;
    };
    // Slider distances are divided by 100, so 150 is stored as 1.5. Values under the lower limit
    // are clamped: a duration of 0.05 becomes 0.1 and a distance of -3 becomes 0. A distance of
    // exactly 0 is kept here, unlike when a slide kind is chosen.
    const Row rows[] = {
        {"duration slider", [](CanvasAssetAnimationEditor& e) { moveSlider(e.durationRow(), 1.7); },
         1.7, 0.4, Direction::left},
        {"duration below the minimum",
         [](CanvasAssetAnimationEditor& e) { moveSlider(e.durationRow(), 0.05); }, 0.1, 0.4,
         Direction::left},
        {"duration reset",
         [](CanvasAssetAnimationEditor& e) { e.durationRow()->resetButton()->click(); }, 0.5, 0.4,
         Direction::left},
        {"distance slider", [](CanvasAssetAnimationEditor& e) { moveSlider(e.distanceRow(), 150); },
         1.234, 1.5, Direction::left},
        {"distance at zero", [](CanvasAssetAnimationEditor& e) { moveSlider(e.distanceRow(), 0); },
         1.234, 0, Direction::left},
        {"distance below zero",
         [](CanvasAssetAnimationEditor& e) { moveSlider(e.distanceRow(), -3); }, 1.234, 0,
         Direction::left},
        {"distance reset",
         [](CanvasAssetAnimationEditor& e) { e.distanceRow()->resetButton()->click(); }, 1.234, 1,
         Direction::left},
        {"direction menu",
         [](CanvasAssetAnimationEditor& e) { emit e.directionMenu()->activated(3); }, 1.234, 0.4,
         Direction::right},
    };
    for (const Row& row : rows) {
        // A new harness per row keeps one action's result from becoming the next one's starting
        // point.
        EditorHarness h(start);
        row.act(h.editor);
        ASSERT_EQ(h.changes.size(), 1u) << row.name;
        TimelineAnnotationAnimation expected = start;
        expected.duration = row.duration;
        expected.slideOffset = row.slideOffset;
        expected.slideDirection = row.direction;
        EXPECT_EQ(h.changes[0], expected) << row.name;
    }
    // The loop checks only the reported values; here both resets run on one editor to check that
    // the row text follows as well.
    EditorHarness reset(start);
    reset.editor.durationRow()->resetButton()->click();
    EXPECT_EQ(reset.editor.durationRow()->sliderRow()->valueText(), "0.50s");
    reset.editor.distanceRow()->resetButton()->click();
    EXPECT_EQ(reset.editor.distanceRow()->sliderRow()->valueText(), "100%");
}

TEST_F(CanvasAssetAnimationEditorTest, OutOfRangeStoredDurationsShowUnchanged) {
    // 3.75 lies above the slider's maximum of 2.0, and 0.02 further down lies below its minimum of
    // 0.1. Clamping applies to edits, not to display, so opening an editor never alters a stored
    // duration.
    EditorHarness h(assetAnimation(Kind::fade, 3.75, 1));
    EXPECT_EQ(h.editor.durationRow()->sliderRow()->valueText(), "3.75s");
    EXPECT_TRUE(h.changes.empty()) << "showing a value sends nothing";
    h.editor.setAnimation(assetAnimation(Kind::fade, 0.02, 1));
    EXPECT_EQ(h.editor.durationRow()->sliderRow()->valueText(), "0.02s");
}

TEST_F(CanvasAssetAnimationEditorTest, EntranceAndExitEditorsAreIndependent) {
    // Both values are declared before the editors because the callbacks hold references to them.
    // No harness is used, so nothing is fed back with setAnimation.
    TimelineAnnotationAnimation entrance = assetAnimation(Kind::fade, 0.5, 1);
    TimelineAnnotationAnimation exit = assetAnimation(Kind::blur, 0.9, 1);
    CanvasAssetAnimationEditor entranceEditor(
        "Entrance", entrance, [&](const TimelineAnnotationAnimation& a) { entrance = a; });
    CanvasAssetAnimationEditor exitEditor("Exit", exit,
                                          [&](const TimelineAnnotationAnimation& a) { exit = a; });
    moveSlider(entranceEditor.durationRow(), 1.5);
    EXPECT_EQ(entrance.duration, 1.5);
    // Comparing the whole value, not just the duration, shows that the exit callback did not write
    // anything different.
    EXPECT_EQ(exit, assetAnimation(Kind::blur, 0.9, 1));
}

}  // namespace canvas_asset_animation_editor_tests
}  // namespace vexelo
