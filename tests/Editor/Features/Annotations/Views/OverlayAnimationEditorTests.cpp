/*
 * Drives the animation editing widgets as a user would and checks both what they show and what
 * they report. The helpers type text, end an edit or choose a menu entry; the editor answers with
 * a whole changed animation through its callback, which the fixture records in sent and normally
 * hands back through setAnimation. That round trip matters, since the next edit starts from the
 * animation last set, not from the one last sent. The closing tests cover the preview tiles and
 * the section that joins an entrance and an exit editor over one annotation.
 */
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <vector>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationKindSelector.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationMiniIcon.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationPreviewRow.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationStepper.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationValueField.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationAnimationSection.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayAnimationEditor.h"
#include "Vexelo/Editor/Inspector/Views/BezierCurveEditor.h"

namespace vexelo {
namespace {

using Kind = TimelineAnnotationAnimationKind;
using Dir = TimelineAnimationSlideDirection;
using E = TimelineAnnotationEasing;

const std::vector<Kind> everyAnimationKind(allTimelineAnnotationAnimationKinds.begin(),
                                           allTimelineAnnotationAnimationKinds.end());

// What the user does: replace the field's text as if typed (the field reports user edits only).
void type(InspectorValueField* field, const QString& text) {
    // With everything selected, insert replaces the old text, and an empty string simply deletes
    // it. Unlike setText, insert emits textEdited.
    field->lineEdit()->selectAll();
    field->lineEdit()->insert(text);
}

// Emits the signal directly, so a test can end an edit without moving the keyboard focus or
// sending a Return key.
void finishEditing(InspectorValueField* field) {
    emit field->lineEdit()->editingFinished();
}

// The activated signal stands for a user's choice, which setCurrentIndex would not emit. Emitting
// it does not move the current index, so a later check of currentText shows that the widget
// updated the menu itself. A missing text fails the assertion and leaves only this helper, not the
// calling test.
void choose(QComboBox* menu, const QString& text) {
    const int index = menu->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    emit menu->activated(index);
}

QStringList items(QComboBox* menu) {
    QStringList out;
    for (int i = 0; i < menu->count(); ++i) out << menu->itemText(i);
    return out;
}

// The editor with an owner that records each change and, like the store, shows it again.
class OverlayAnimationEditorTest : public ViewsTest {
protected:
    // With applies set to false the change is recorded but not handed back, so the editor goes on
    // showing the animation it was opened with. The editor must be shown, because isVisible is
    // false for every child of a hidden window.
    void open(const TimelineAnnotationAnimation& animation, bool applies = true) {
        editor = std::make_unique<OverlayAnimationEditor>(
            "Entrance", animation, everyAnimationKind,
            [this, applies](const TimelineAnnotationAnimation& a) {
                sent.push_back(a);
                if (applies) editor->setAnimation(a);
            });
        editor->resize(260, 400);
        editor->show();
    }

    void pickKind(Kind kind) {
        editor->kindSelector()->button()->click();
        for (auto* row : editor->kindSelector()->rows())
            if (row->kind() == kind) return row->click();
        ADD_FAILURE() << "no row for the kind";
    }

    // No event loop runs between tests, so widgets queued with deleteLater would outlive their
    // test. The editor goes first, so that deletions queued while it is destroyed are carried out
    // as well.
    void TearDown() override {
        editor.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Easing and curve points stay those of defaultFade, which the tests read back as Ease Out and
    // 0.42, 0, 0.58, 1. The duration of 0.8 differs from the 0.5 a kind switch restores, so the
    // two cannot be confused.
    static TimelineAnnotationAnimation slide() {
        TimelineAnnotationAnimation a = TimelineAnnotationAnimation::defaultFade();
        a.kind = Kind::slide;
        a.duration = 0.8;
        a.slideDirection = Dir::up;
        a.slideOffset = 0.5;
        return a;
    }

    // Members are destroyed in reverse order, so sent would go before the editor whose callback
    // writes to it; TearDown drops the editor while sent still exists.
    std::unique_ptr<OverlayAnimationEditor> editor;
    std::vector<TimelineAnnotationAnimation> sent;
};

TEST_F(OverlayAnimationEditorTest, RowsShownForEachKindAndEasing) {
    struct Row {
        Kind kind;
        E easing;
        bool timing, slide, curve;
    };
    // The curve needs both a kind other than none and the cubicBezier easing: the first row has
    // that easing yet shows nothing. One editor goes through all the rows, so parts must hide
    // again as well as appear.
    const Row rows[] = {
        {Kind::none, E::cubicBezier, false, false, false},
        {Kind::fade, E::easeOut, true, false, false},
        {Kind::slide, E::linear, true, true, false},
        {Kind::slideFade, E::easeIn, true, true, false},
        {Kind::scale, E::cubicBezier, true, false, true},
        {Kind::slide, E::cubicBezier, true, true, true},
        {Kind::blur, E::easeInOut, true, false, false},
    };
    open(TimelineAnnotationAnimation::defaultFade());
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(animationKindName(row.kind)) + " " +
                     std::string(rawValue(row.easing)));
        TimelineAnnotationAnimation a = TimelineAnnotationAnimation::defaultFade();
        a.kind = row.kind;
        a.easing = row.easing;
        editor->setAnimation(a);
        EXPECT_TRUE(editor->titleLabel()->isVisible());
        EXPECT_EQ(editor->titleLabel()->text(), "Entrance");
        EXPECT_TRUE(editor->kindSelector()->isVisible());
        EXPECT_EQ(editor->durationRow()->isVisible(), row.timing);
        EXPECT_EQ(editor->easingRow()->isVisible(), row.timing);
        EXPECT_EQ(editor->directionRow()->isVisible(), row.slide);
        EXPECT_EQ(editor->distanceRow()->isVisible(), row.slide);
        EXPECT_EQ(editor->curveEditor()->isVisible(), row.curve);
    }
    // Setting an animation must not report a change. The owner in open calls setAnimation from
    // inside the callback, so a report from there would call back without end.
    EXPECT_TRUE(sent.empty());
}

// Follows one animation through several kinds. Choosing none sets the duration to 0, and the next
// kind that needs one gets 0.5. A distance of 0 is left alone by fade and scale and becomes 1,
// shown as 100 percent, once slide needs it.
TEST_F(OverlayAnimationEditorTest, KindSwitchRepairsDurationAndDistance) {
    TimelineAnnotationAnimation start = slide();
    start.slideOffset = 0;
    open(start);

    pickKind(Kind::none);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.back().kind, Kind::none);
    EXPECT_EQ(sent.back().duration, 0);
    EXPECT_FALSE(editor->durationRow()->isVisible());

    pickKind(Kind::fade);
    EXPECT_EQ(sent.back().duration, 0.5);
    EXPECT_EQ(sent.back().slideOffset, 0);

    pickKind(Kind::scale);
    EXPECT_EQ(sent.back().slideOffset, 0);

    pickKind(Kind::slide);
    EXPECT_EQ(sent.back().slideOffset, 1);
    EXPECT_EQ(editor->distanceRow()->field()->lineEdit()->text(), "100");

    // Picking the current kind still sends it.
    pickKind(Kind::slide);
    EXPECT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[4], sent[3]);
}

TEST_F(OverlayAnimationEditorTest, TypedDurationSendsOneClampedEditPerParsedText) {
    open(slide());
    AnimationValueField* field = editor->durationRow()->field();
    EXPECT_EQ(field->lineEdit()->text(), "0.8");
    EXPECT_EQ(field->toolTip(), "Set how long this overlay remains visible.");
    EXPECT_EQ(field->lineEdit()->accessibleName(), "Duration");
    EXPECT_EQ(editor->durationRow()->stepper()->incrementButton()->accessibleName(), "Duration up");
    EXPECT_EQ(editor->easingRow()->menu()->accessibleName(), "Easing");

    field->lineEdit()->clear();
    // The text grows through "0", "0.", "0.0" and "0.04". Each parses as a number below the
    // minimum, so four edits are sent, all with 0.1.
    for (QString keystroke : {"0", ".", "0", "4"}) field->lineEdit()->insert(keystroke);
    ASSERT_EQ(sent.size(), 4u);
    for (const auto& a : sent) EXPECT_EQ(a.duration, 0.1);
    TimelineAnnotationAnimation expected = slide();
    expected.duration = 0.1;
    EXPECT_EQ(sent.back(), expected);
    // The text stays as typed while the user types, then shows the stored value.
    EXPECT_EQ(field->lineEdit()->text(), "0.04");
    finishEditing(field);
    EXPECT_EQ(field->lineEdit()->text(), "0.1");

    // The upper limit is 10: 20 is sent as 10, and the finished field shows it with one decimal.
    type(field, "20");
    EXPECT_EQ(sent.back().duration, 10);
    finishEditing(field);
    EXPECT_EQ(field->lineEdit()->text(), "10.0");

    sent.clear();
    // None of these counts as a number, not even "1 " with its trailing space or "nan", so nothing
    // is sent and the stored 10 stays.
    for (QString text : {"", "abc", "-", "1 ", "nan"}) type(field, text);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(editor->animation().duration, 10);
}

TEST_F(OverlayAnimationEditorTest, StepperClicksSendEvenWhenClampingKeepsTheValue) {
    TimelineAnnotationAnimation start = slide();
    start.duration = 10;
    open(start);
    AnimationStepper* stepper = editor->durationRow()->stepper();
    // At the maximum, 10 plus 0.1 is clamped back to 10, yet the click still sends one edit equal
    // to the start.
    stepper->incrementButton()->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.back(), start);

    stepper->decrementButton()->click();
    EXPECT_NEAR(sent.back().duration, 9.9, 1e-12);
    EXPECT_EQ(editor->durationRow()->field()->lineEdit()->text(), "9.9");

    // The distance moves by 0.05 a click, so 0.5 becomes 0.55 and the field shows 55.
    editor->distanceRow()->stepper()->incrementButton()->click();
    EXPECT_NEAR(sent.back().slideOffset, 0.55, 1e-12);
    EXPECT_EQ(editor->distanceRow()->field()->lineEdit()->text(), "55");
}

TEST_F(OverlayAnimationEditorTest, SteppingAfterTypingShowsTheSteppedValue) {
    open(slide());
    AnimationValueField* field = editor->durationRow()->field();
    // The edit is left unfinished on purpose: typed text normally stays as it is, but a step has
    // to replace it, here 2 plus 0.1.
    type(field, "2");
    editor->durationRow()->stepper()->incrementButton()->click();
    EXPECT_NEAR(sent.back().duration, 2.1, 1e-12);
    EXPECT_EQ(field->lineEdit()->text(), "2.1");
}

TEST_F(OverlayAnimationEditorTest, DistanceIsEditedInPercent) {
    open(slide());
    AnimationValueField* field = editor->distanceRow()->field();
    EXPECT_EQ(field->lineEdit()->text(), "50");
    EXPECT_EQ(field->unitLabel()->text(), "%");
    EXPECT_EQ(editor->durationRow()->field()->unitLabel()->text(), "s");
    EXPECT_EQ(field->toolTip(), "Change distance for the selected overlay.");

    // Percent is divided by 100 and then clamped to 0 to 2: 250 gives 2.5 and is sent as 2, -10
    // becomes 0, and 29 passes as 0.29.
    const std::pair<const char*, double> rows[] = {{"250", 2}, {"-10", 0}, {"29", 0.29}};
    for (auto [text, offset] : rows) {
        SCOPED_TRACE(text);
        type(field, text);
        TimelineAnnotationAnimation expected = slide();
        expected.slideOffset = offset;
        EXPECT_EQ(sent.back(), expected);
    }
    // In doubles 0.29 times 100 lands just below 29, so a text cut off instead of rounded would
    // read 28.
    finishEditing(field);
    EXPECT_EQ(field->lineEdit()->text(), "29");
}

TEST_F(OverlayAnimationEditorTest, MenusOfferDirectionsAndEasings) {
    open(slide());
    QComboBox* directions = editor->directionRow()->menu();
    QComboBox* easings = editor->easingRow()->menu();
    EXPECT_EQ(editor->directionRow()->label()->text(), "Direction");
    EXPECT_EQ(editor->easingRow()->label()->text(), "Easing");
    EXPECT_EQ(items(directions), (QStringList{"Up", "Down", "Left", "Right"}));
    EXPECT_EQ(items(easings),
              (QStringList{"Linear", "Ease In", "Ease Out", "Ease In Out", "Custom Bezier"}));
    EXPECT_EQ(directions->currentText(), "Up");
    EXPECT_EQ(easings->currentText(), "Ease Out");

    choose(directions, "Left");
    TimelineAnnotationAnimation expected = slide();
    expected.slideDirection = Dir::left;
    EXPECT_EQ(sent.back(), expected);
    EXPECT_EQ(directions->currentText(), "Left");

    // The expected value keeps the direction from the step before, as this edit builds on the
    // animation the owner handed back.
    choose(easings, "Custom Bezier");
    expected.easing = E::cubicBezier;
    EXPECT_EQ(sent.back(), expected);
    EXPECT_TRUE(editor->curveEditor()->isVisible());

    choose(easings, "Linear");
    expected.easing = E::linear;
    EXPECT_EQ(sent.back(), expected);
    EXPECT_FALSE(editor->curveEditor()->isVisible());
    // One edit for each choice: refreshing the menus afterwards sends nothing.
    EXPECT_EQ(sent.size(), 3u);
}

TEST_F(OverlayAnimationEditorTest, CurveEditorFieldsAndChips) {
    TimelineAnnotationAnimation start = slide();
    start.easing = E::cubicBezier;
    open(start);
    BezierCurveEditor* curve = editor->curveEditor();
    // These arrays are indexed by the numeric value of BezierControlField, so their order has to
    // follow that enum.
    const char* texts[] = {"0.42", "0.00", "0.58", "1.00"};
    const char* labels[] = {"X1", "Y1", "X2", "Y2"};
    const char* tips[] = {
        "Change x1 for the selected overlay.", "Change y1 for the selected overlay.",
        "Change x2 for the selected overlay.", "Change y2 for the selected overlay."};
    for (BezierControlField which : allBezierControlFields) {
        SCOPED_TRACE(std::string(bezierControlFieldLabel(which)));
        EXPECT_EQ(curve->field(which)->lineEdit()->text(), texts[size_t(which)]);
        EXPECT_EQ(curve->field(which)->toolTip(), tips[size_t(which)]);
        EXPECT_EQ(curve->field(which)->lineEdit()->accessibleName(), labels[size_t(which)]);
    }

    // The x values stop at 1, as time cannot run past its end, while y may overshoot and ranges
    // from -0.5 to 1.5: 2 becomes 1.5 and -3 becomes -0.5.
    type(curve->field(BezierControlField::x1), "1.7");
    EXPECT_EQ(sent.back().bezierX1, 1);
    type(curve->field(BezierControlField::y2), "2");
    EXPECT_EQ(sent.back().bezierY2, 1.5);
    type(curve->field(BezierControlField::y1), "-3");
    EXPECT_EQ(sent.back().bezierY1, -0.5);
    const size_t before = sent.size();
    type(curve->field(BezierControlField::x2), "x");
    EXPECT_EQ(sent.size(), before);
    finishEditing(curve->field(BezierControlField::y1));
    EXPECT_EQ(curve->field(BezierControlField::y1)->lineEdit()->text(), "-0.50");

    // An assertion rather than an expectation, since the chip at index 1 is used below.
    ASSERT_EQ(curve->presetChips().size(), 4u);
    QStringList names;
    for (auto* chip : curve->presetChips()) names << chip->text();
    EXPECT_EQ(names, (QStringList{"ease", "spring", "snap", "slow"}));

    // The spring chip replaces the four curve points only; kind, duration, easing, direction and
    // distance must come through unchanged.
    curve->presetChips()[1]->click();
    EXPECT_EQ(sent.back().kind, Kind::slide);
    EXPECT_EQ(sent.back().duration, 0.8);
    EXPECT_EQ(sent.back().easing, E::cubicBezier);
    EXPECT_EQ(sent.back().slideDirection, Dir::up);
    EXPECT_EQ(sent.back().slideOffset, 0.5);
    EXPECT_EQ(sent.back().bezierX1, 0.2);
    EXPECT_EQ(sent.back().bezierY1, 1.3);
    EXPECT_EQ(sent.back().bezierX2, 0.4);
    EXPECT_EQ(sent.back().bezierY2, 1.0);

    // The plot redraws the stored curve: the spring rises above the top grid line.
    const auto points = curve->plot()->curvePoints();
    ASSERT_EQ(points.size(), 51u);
    // Widget y grows downwards, so the overshoot shows up as a small y.
    EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                            [](const BezierCurvePlotPoint& p) { return p.y < 4; }));
    EXPECT_EQ(curve->plot()->height(), 60);
}

// The second edit carries the old duration of 0.8, not the 3 typed before it: the editor does not
// build on a change its owner has not handed back.
TEST_F(OverlayAnimationEditorTest, WithoutAnOwnerEveryEditStartsFromTheShownAnimation) {
    open(slide(), /*applies=*/false);
    type(editor->durationRow()->field(), "3");
    choose(editor->directionRow()->menu(), "Right");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].duration, 0.8);
    EXPECT_EQ(sent[1].slideDirection, Dir::right);
    EXPECT_EQ(editor->animation(), slide());
}

TEST_F(OverlayAnimationEditorTest, PreviewTilesShowLabelsDurationsAndIcons) {
    TimelineAnnotationAnimation none = TimelineAnnotationAnimation::defaultFade();
    none.kind = Kind::none;
    none.duration = 0;
    AnimationPreviewRow row(slide(), none);
    EXPECT_EQ(row.entranceTile()->label()->text(), "In");
    EXPECT_EQ(row.exitTile()->label()->text(), "Out");
    EXPECT_EQ(row.entranceTile()->durationLabel()->text(), "0.8s");
    // An animation of kind none shows a dash in place of a duration.
    EXPECT_EQ(row.exitTile()->durationLabel()->text(), QString::fromUtf8("\u2014"));
    EXPECT_EQ(row.entranceTile()->icon()->animation(), slide());
    EXPECT_EQ(row.entranceTile()->icon()->size(), QSize(40, 22));

    // Swapping the two shows that both tiles refresh, one from a duration to the dash and the
    // other the opposite way.
    row.setAnimations(none, slide());
    EXPECT_EQ(row.entranceTile()->durationLabel()->text(), QString::fromUtf8("\u2014"));
    EXPECT_EQ(row.exitTile()->durationLabel()->text(), "0.8s");
    EXPECT_EQ(row.exitTile()->icon()->animation(), slide());
}

class AnnotationAnimationSectionTest : public ViewsTest {};

TEST_F(AnnotationAnimationSectionTest, EachBlockChangesOnlyItsOwnAnimation) {
    TimelineAnnotation annotation;
    annotation.id = Uuid::random();
    annotation.startTime = 2;
    annotation.endTime = 6;
    // Start time and layer order get values of their own so that the comparisons notice if an
    // update fails to carry them along.
    annotation.zOrder = 3;
    annotation.entranceAnimation = TimelineAnnotationAnimation::defaultFade();
    annotation.exitAnimation = TimelineAnnotationAnimation::defaultFade();
    annotation.exitAnimation.kind = Kind::slide;

    // Declared before the section because the callback holds a reference to it; the section is
    // then destroyed first. Updates are only recorded, not applied.
    std::vector<TimelineAnnotation> updates;
    AnnotationAnimationSection section(
        annotation, [&](const TimelineAnnotation& updated) { updates.push_back(updated); });
    section.show();
    EXPECT_EQ(section.entranceEditor()->title(), "Entrance");
    EXPECT_EQ(section.exitEditor()->title(), "Exit");
    EXPECT_EQ(section.entranceEditor()->kindSelector()->availableKinds(), everyAnimationKind);
    EXPECT_EQ(section.exitEditor()->kindSelector()->availableKinds(), everyAnimationKind);

    type(section.entranceEditor()->durationRow()->field(), "2");
    ASSERT_EQ(updates.size(), 1u);
    TimelineAnnotation expected = annotation;
    expected.entranceAnimation.duration = 2;
    EXPECT_EQ(updates.back(), expected);

    choose(section.exitEditor()->directionRow()->menu(), "Down");
    ASSERT_EQ(updates.size(), 2u);
    // Starts again from the original annotation: the entrance edit was never handed back, so this
    // update must not contain its duration of 2.
    expected = annotation;
    expected.exitAnimation.slideDirection = Dir::down;
    EXPECT_EQ(updates.back(), expected);

    // After the store applied the first edit, the section shows it and builds from it.
    TimelineAnnotation stored = updates.front();
    section.setAnnotation(stored);
    EXPECT_EQ(section.previewRow()->entranceTile()->durationLabel()->text(), "2.0s");
    choose(section.exitEditor()->easingRow()->menu(), "Linear");
    expected = stored;
    expected.exitAnimation.easing = E::linear;
    EXPECT_EQ(updates.back(), expected);
    // Carries out pending deleteLater calls while the section and the list its callback writes to
    // still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vexelo
