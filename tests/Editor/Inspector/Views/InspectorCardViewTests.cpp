/*
 * Builds inspector cards from small tables of rows and drives them with clicks, drags and store
 * edits, reading back both the widgets and the timeline store. A row's closures read the project
 * and return edits without applying them; the view applies those to the store, and the store's
 * changes come back to the widgets. Undo step counts tell whether one user action became one step.
 * The cards share a set of open disclosure sections with the fixture, so a click on a card can be
 * checked in that set. The disclosure widgets are also tested alone, without a store or a card.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "../../Features/ViewsTestApplication.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureAffordance.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureCollapsedCard.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureExpandedHeader.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {
namespace inspector_card_view_tests {

using Op = TimelineEditOperation;

// Owns the store and the open set that the views under test work on. The views are locals of the
// test bodies, so they are gone before these members are destroyed.
class InspectorCardViewTests : public ViewsTest {
protected:
    // GoogleTest builds a new fixture object for each test, so edits, undo steps and open sections
    // do not carry over from one test to the next.
    InspectorCardViewTests() : store(fixtures::makeEditorFixture().project) {}

    // A green-screen strength slider and a stroke switch, in a card that is a disclosure card
    // when `section` is given.
    InspectorCard card(std::optional<InspectorDisclosureSectionID> section = std::nullopt) {
        // The closures in this table capture the fixture, so a card made from it must not outlive
        // the test. The row labels double as the object names that the tests pass to findChild.
        InspectorCard table{
            .name = "probe",
            .title = "Probe",
            .rows = {
                {.label = "Strength",
                 .control = InspectorSlider{
                     0,
                     1,
                     [this] { return store.project().greenScreenSettings.strength; },
                     {},
                     [](double v) -> InspectorEdit {
                         // The slider's setter only describes the change. Applying it is left to
                         // the view, which is what lets a test count undo steps per user action.
                         return Op::SetGreenScreenStrength{.value = v};
                     }}},
                {.label = "Stroke",
                 .control =
                     InspectorToggle{"square.on.square", InspectorToggleSize::small, false,
                                     [this] { return store.project().webcamPipStrokeEnabled; },
                                     [](bool on) -> InspectorEdit {
                                         return Op::SetWebcamPipStrokeEnabled{.value = on};
                                     }}},
            }};
        if (section)
            table.disclosure = InspectorDisclosure{*section, {}, "probeCollapsed", "probeExpanded"};
        return table;
    }
    static void click(QWidget* widget) {
        // A point close to the corner falls in a card's padding. sendEvent hands the event
        // straight to this widget with no search for a child under the point, so the widget must
        // handle the click itself.
        const QPointF at(4, 4);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // A release event lists the buttons still held after it, hence NoButton here against
        // LeftButton in the press.
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // sendEvent returns after the handlers have run, so the events can live on the stack and a
        // test can check the outcome on its next line.
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }

    TimelineEditorStore store;
    // The view changes this set in place when a card opens, so tests read the result here and not
    // from the view.
    InspectorDisclosureSectionSet open;
};

TEST_F(InspectorCardViewTests, ACardOnItsOwnFollowsTheStoreAndSendsOneEditPerChange) {
    InspectorCardView view(card(), store, open);
    view.resize(320, 400);
    view.show();
    auto* strength = view.findChild<InspectorSliderRow*>("Strength");
    auto* stroke = view.findChild<KelvarPhysicalToggle*>("Stroke");
    ASSERT_NE(strength, nullptr);
    ASSERT_NE(stroke, nullptr);
    // The starting text is checked first so that the 70% below can be put down to the store edit:
    // a strength of 0.7 is shown as a percentage.
    EXPECT_EQ(strength->valueText(), "45%");
    EXPECT_EQ(strength->toolTip(),
              "Control how strongly the selected processing effect is applied.");

    // This edit goes round the view, so the row can show it only by following the store.
    store.apply(Op::SetGreenScreenStrength{.value = 0.7});
    EXPECT_EQ(strength->valueText(), "70%");

    // Counted after the edit above, so the sums below cover just the slider click and the switch.
    const std::size_t steps = store.undoStack().size();
    clickKelvarSlider(strength->slider(), 0);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.project().greenScreenSettings.strength, 0);
    EXPECT_EQ(strength->valueText(), "0%");

    // The starting state is read and not assumed, so the checks hold whichever way the fixture
    // project has the stroke set.
    const bool wasOn = store.project().webcamPipStrokeEnabled;
    EXPECT_EQ(stroke->isOn(), wasOn);
    stroke->click();
    EXPECT_EQ(store.undoStack().size(), steps + 2);
    EXPECT_EQ(store.project().webcamPipStrokeEnabled, !wasOn);
    EXPECT_EQ(stroke->isOn(), !wasOn);
    // Undo takes back the switch's step alone, and the switch must follow an undo as it follows an
    // edit.
    store.undo();
    EXPECT_EQ(stroke->isOn(), wasOn);
}

TEST_F(InspectorCardViewTests, ADisclosureCardOpensWithItsRowsReadAgain) {
    // Another section is open beforehand, to show that opening this card adds to the set and does
    // not replace what is in it.
    open.insert(InspectorDisclosureSectionID::audioAdvanced);
    InspectorCardView view(card(InspectorDisclosureSectionID::cameraStyle), store, open);
    view.resize(320, 400);
    view.show();
    ASSERT_NE(view.collapsedFrame(), nullptr);
    // The current frame is the collapsed one because the set holds audioAdvanced but not
    // cameraStyle, the section of this card.
    EXPECT_EQ(view.frame(), view.collapsedFrame());
    // isVisibleTo asks whether the frame would show if the view did, so the answer does not depend
    // on the state of the window itself.
    EXPECT_FALSE(view.expandedFrame()->isVisibleTo(&view));

    // Changed while closed: the opened card shows the project as it is then.
    store.apply(Op::SetGreenScreenStrength{.value = 0.2});
    click(view.collapsedFrame());
    EXPECT_EQ(open, (InspectorDisclosureSectionSet{InspectorDisclosureSectionID::cameraStyle,
                                                   InspectorDisclosureSectionID::audioAdvanced}));
    // Opening swaps which of the two frames is current and hides the other one.
    EXPECT_EQ(view.frame(), view.expandedFrame());
    EXPECT_FALSE(view.collapsedFrame()->isVisibleTo(&view));
    EXPECT_EQ(view.findChild<InspectorSliderRow*>("Strength")->valueText(), "20%");

    // A closed gate must disable both frames, the hidden one included, or switching forms would
    // bring up a card that still takes input.
    view.setGate(false, 0.5);
    EXPECT_FALSE(view.expandedFrame()->isEnabled());
    EXPECT_FALSE(view.collapsedFrame()->isEnabled());
}

TEST_F(InspectorCardViewTests, ASliderDragOfManyValuesIsOneUndoStepEvenWhenCutShort) {
    const double before = store.project().greenScreenSettings.strength;
    const std::size_t steps = store.undoStack().size();
    // Presses 2 pixels from the left edge and moves in equal steps to 2 pixels from the right.
    // With a width of 204 and 10 moves, a step is 200 / 10 = 20, so x runs 22, 42, up to 202.
    // Dividing by a double keeps the steps equal when the width is no multiple of the moves.
    auto drag = [](QWidget* slider, int moves, bool release) {
        auto send = [slider](QEvent::Type type, double x, Qt::MouseButtons buttons) {
            const QPointF at(x, slider->height() / 2.0);
            QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(slider, &event);
        };
        send(QEvent::MouseButtonPress, 2, Qt::LeftButton);
        for (int i = 1; i <= moves; ++i)
            send(QEvent::MouseMove, 2 + i * (slider->width() - 4) / double(moves), Qt::LeftButton);
        // Without the release the slider is left in the middle of its drag, which the second half
        // of the test relies on.
        if (release) send(QEvent::MouseButtonRelease, slider->width() - 2, Qt::NoButton);
    };
    {
        // The view sits in a block of its own so that the closing brace destroys it while the
        // second drag is still held.
        InspectorCardView view(card(), store, open);
        view.resize(320, 400);
        view.show();
        auto* strength = view.findChild<InspectorSliderRow*>("Strength");
        ASSERT_NE(strength, nullptr);
        drag(strength->slider(), 30, true);
        // Thirty moves change the value many times over, yet the whole drag may add just one step.
        EXPECT_EQ(store.undoStack().size(), steps + 1);
        // The drag ends 2 pixels short of the edge, so the value is checked to be near the top and
        // not to equal 1.
        EXPECT_GT(store.project().greenScreenSettings.strength, 0.9);
        // One undo must return to the value from before the press, not to one passed on the way.
        store.undo();
        EXPECT_EQ(store.project().greenScreenSettings.strength, before);

        // A drag whose card goes away before the release closes its gesture all the same.
        drag(strength->slider(), 10, false);
        // Shows that the gesture really is open here; otherwise the check after the block would
        // pass without proving anything.
        EXPECT_TRUE(store.isInEditGesture());
    }
    EXPECT_FALSE(store.isInEditGesture());
    // Counted after the cut drag, whose own step, if it left one, must not enter the sum below.
    const std::size_t afterCut = store.undoStack().size();
    // Two separate edits must give two steps. Were the gesture still open, they could be gathered
    // into one, as the moves of a drag are.
    store.apply(Op::SetGreenScreenStrength{.value = 0.2});
    store.apply(Op::SetGreenScreenStrength{.value = 0.3});
    EXPECT_EQ(store.undoStack().size(), afterCut + 2);
}

TEST_F(InspectorCardViewTests, DisclosureFormsSayShowAndHideAndTellWhatTheyOpen) {
    // Long enough to need several lines at the width of 300 used below, so wrapping matters.
    const QString longSummary = QStringLiteral(
        "Key color, tolerance, edge, spill, and every other setting the section holds");
    DisclosureCollapsedCard collapsed(QStringLiteral("Advanced Green Screen"),
                                      QStringLiteral("Tune color sampling and edges."),
                                      longSummary);
    // The height is asked for at this very width, since a wrapped summary makes the one depend on
    // the other.
    collapsed.resize(300, collapsed.heightForWidth(300));
    collapsed.show();
    auto* tip = collapsed.findChild<KelvarTooltipModifier*>();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text(), "Expand Advanced Green Screen settings.");
    EXPECT_EQ(collapsed.findChild<DisclosureAffordance*>()->word(), "Show");
    auto* summary = collapsed.findChild<QLabel*>("disclosureSummary");
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->wordWrap());
    // The label keeps the whole summary, with nothing cut from its text.
    EXPECT_EQ(summary->text(), longSummary);

    // A click on the padding, away from every text, still expands.
    int expanded = 0;
    QObject::connect(&collapsed, &DisclosureCollapsedCard::expandRequested, [&] { ++expanded; });
    click(&collapsed);
    EXPECT_EQ(expanded, 1);
    // A screen reader presses the collapsed card as a button named after its title.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&collapsed);
    // Both pointers are checked before use: a widget with no accessible actions has no action
    // interface to press.
    ASSERT_TRUE(face && face->actionInterface());
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), "Advanced Green Screen");
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Pending events are handled before the count is read, so a press that was queued is counted
    // as well.
    QApplication::processEvents();
    // One from the mouse click and one from the accessible press, so neither way fires twice.
    EXPECT_EQ(expanded, 2);

    DisclosureCollapsedCard bare(QStringLiteral("Style"), QStringLiteral("Frame styling."),
                                 std::nullopt);
    // With no summary the label still exists but is hidden, so findChild has something to return
    // here.
    EXPECT_FALSE(bare.findChild<QLabel*>("disclosureSummary")->isVisibleTo(&bare));

    DisclosureExpandedHeader header(QStringLiteral("Style"), QStringLiteral("Frame styling."));
    EXPECT_EQ(header.findChild<KelvarTooltipModifier*>()->text(), "Collapse Style settings.");
    EXPECT_EQ(header.findChild<DisclosureAffordance*>()->word(), "Hide");
    int collapsedCount = 0;
    QObject::connect(&header, &DisclosureExpandedHeader::collapseRequested,
                     [&] { ++collapsedCount; });
    header.collapseButton()->click();
    EXPECT_EQ(collapsedCount, 1);
}

TEST_F(InspectorCardViewTests, ButtonsSendTheirEditsAsOneStepAndShowTitleReasonAndLookNow) {
    // These two edits fix the starting point: the stroke is off, so the first button offers to add
    // it, and 0.2 lies below the limit of 0.5, so the second button is blocked.
    store.apply(Op::SetWebcamPipStrokeEnabled{.value = false});
    store.apply(Op::SetGreenScreenStrength{.value = 0.2});
    int actions = 0;
    const auto strong = [this] { return store.project().greenScreenSettings.strength >= 0.5; };
    InspectorCard table{
        .name = "probe",
        .title = "Probe",
        .rows = {
            {.name = "probeButtons",
             .control = InspectorButtons{
                 .buttons = {{.currentTitle =
                                  [this] {
                                      // The title is a closure over the project, so the button's
                                      // text can change with the stroke while the card stays the
                                      // same.
                                      return store.project().webcamPipStrokeEnabled ? "Framed"
                                                                                    : "Add Frame";
                                  },
                              .name = "frameButton",
                              .selected = [this] { return store.project().webcamPipStrokeEnabled; },
                              .edits =
                                  [] {
                                      // Two edits from one press, which must land in the store as
                                      // a single undo step.
                                      return std::vector<TimelineEditOperation>{
                                          Op::SetWebcamPipStrokeEnabled{.value = true},
                                          Op::SetWebcamPipShadowEnabled{.value = true}};
                                  },
                              .action = [&actions] { ++actions; }},
                             {.title = "Strengthen",
                              .helpText = "Makes the key as strong as it goes.",
                              .blocker = [strong]() -> std::optional<std::string> {
                                  // No value means the button is free to press; a string blocks it
                                  // and serves as the reason shown.
                                  if (strong()) return std::nullopt;
                                  return "The key is too weak to strengthen.";
                              },
                              .edits =
                                  [] {
                                      return std::vector<TimelineEditOperation>{
                                          Op::SetGreenScreenStrength{.value = 1}};
                                  }}}}}}};
    // A copy taken after the two edits above, so it is the state that undoing the button's press
    // must bring back.
    const TimelineProject before = store.project();
    InspectorCardView view(table, store, open);
    view.show();
    auto* frame = view.findChild<QPushButton*>(QStringLiteral("frameButton"));
    // This button was given no name of its own, so it is found by its title, while the first one
    // is found by its name.
    auto* strengthen = view.findChild<QPushButton*>(QStringLiteral("Strengthen"));
    ASSERT_TRUE(frame && strengthen);
    EXPECT_EQ(frame->parentWidget()->objectName(), QStringLiteral("probeButtons"));
    EXPECT_EQ(frame->text(), QStringLiteral("Add Frame"));
    EXPECT_EQ(frame->accessibleName(), QStringLiteral("Add Frame"));
    EXPECT_FALSE(isKelvarButtonActive(frame));
    // Blocked: off, and the reason is its tooltip; a press does nothing at all.
    EXPECT_FALSE(strengthen->isEnabled());
    EXPECT_EQ(strengthen->toolTip(), QStringLiteral("The key is too weak to strengthen."));
    const std::size_t steps = store.undoStack().size();
    // Index 1 is the blocked button. Calling the press directly goes past the disabled widget, so
    // the blocker has to hold here too.
    EXPECT_FALSE(pressInspectorButton(store, *findInspectorRow(view.card(), "probeButtons"), 1));
    EXPECT_EQ(store.undoStack().size(), steps);

    frame->click();
    // Stroke and shadow changed together, yet the count grows by one, and the button's action ran
    // once beside them.
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_TRUE(store.project().webcamPipStrokeEnabled);
    EXPECT_TRUE(store.project().webcamPipShadowEnabled);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(frame->text(), QStringLiteral("Framed"));
    EXPECT_EQ(frame->accessibleName(), QStringLiteral("Framed"));
    EXPECT_TRUE(isKelvarButtonActive(frame));
    // A single undo must take back both the stroke and the shadow, and the title and active look
    // return with them.
    store.undo();
    EXPECT_EQ(store.project().webcamPipStrokeEnabled, before.webcamPipStrokeEnabled);
    EXPECT_EQ(store.project().webcamPipShadowEnabled, before.webcamPipShadowEnabled);
    EXPECT_EQ(frame->text(), QStringLiteral("Add Frame"));

    // 0.8 reaches the limit of 0.5, so the blocker gives no reason any more and the tooltip goes
    // back to the help text.
    store.apply(Op::SetGreenScreenStrength{.value = 0.8});
    EXPECT_TRUE(strengthen->isEnabled());
    EXPECT_EQ(strengthen->toolTip(), QStringLiteral("Makes the key as strong as it goes."));
    strengthen->click();
    EXPECT_DOUBLE_EQ(store.project().greenScreenSettings.strength, 1);
}

TEST_F(InspectorCardViewTests, ASoundButtonPlaysWhileItsRowIsOnAndTellsTheLastFailure) {
    store.apply(Op::SetWebcamPipStrokeEnabled{.value = false});
    int played = 0;
    // Captured by reference in the table below, so the test can set a failure after the view is
    // built.
    std::optional<std::string> failure;
    InspectorCard table{
        .name = "probe",
        .title = "Probe",
        .rows = {{.label = "Preview sound",
                  .control = InspectorSoundButton{.play = [&played] { ++played; },
                                                  .lastError = [&failure] { return failure; }},
                  .enabled = [this] { return store.project().webcamPipStrokeEnabled; }}}};
    InspectorCardView view(table, store, open);
    view.show();
    auto* button = view.findChild<QPushButton*>(QStringLiteral("Preview sound"));
    auto* error = view.findChild<QLabel*>(QStringLiteral("soundPreviewError"));
    ASSERT_TRUE(button && error);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Preview sound"));
    // The row's enabled closure reads the stroke, which is off at this point, so the button is off
    // with it.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(error->isVisibleTo(&view));
    store.apply(Op::SetWebcamPipStrokeEnabled{.value = true});
    ASSERT_TRUE(button->isEnabled());
    // Set after the last store edit, so no project change can bring the message up; the view has
    // to read the error again after the press.
    failure = "The sound did not start.";
    button->click();
    EXPECT_EQ(played, 1);
    EXPECT_TRUE(error->isVisibleTo(&view));
    EXPECT_EQ(error->text(), QStringLiteral("The sound did not start."));
}

}  // namespace inspector_card_view_tests
}  // namespace vexelo
