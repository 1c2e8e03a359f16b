/*
 * Drives four kinds of card row: a hex colour, a disclosure group, a list of presets and a switch
 * with several edits. A row is a description whose functions read the project and turn input into
 * operations; the setInspector functions or the widgets of an InspectorCardView pass these to the
 * store. The tests then compare the project, the widgets and the length of the undo stack. Store,
 * open sections and typed text live in the fixture, and its row functions capture it, so rows and
 * views must not outlive it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include "../../Features/ViewsTestApplication.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSlideToggleRow.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Model/SoundEffectsSettings.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarColorWell.h"

namespace vexelo {
namespace inspector_card_row_kinds_tests {

using Op = TimelineEditOperation;

// The store is built from a fixture project and then given the colour #FF8800, which matches the
// initial `text`. The constructor counts the undo steps after that edit, so `steps` is the
// baseline for what a test itself adds.
class InspectorCardRowKindsTests : public ViewsTest {
protected:
    InspectorCardRowKindsTests() : store(fixtures::makeEditorFixture().project) {
        store.apply(Op::SetBackgroundSolidColor{{1, 136 / 255.0, 0, 1}});
        steps = store.undoStack().size();
    }

    // Goes through the store at each call, so a check made after an edit sees the new colour.
    const TimelineRGBAColor& solid() { return store.project().backgroundSettings.solidColor; }

    // The solid background colour as a well with hex entry, its text kept here as a tab keeps it.
    InspectorRow colorHexRow() {
        return {.name = "solid",
                .control =
                    InspectorColorHex{.color = [this] { return solid(); },
                                      .edit = [](const TimelineRGBAColor& c) -> InspectorEdit {
                                          return Op::SetBackgroundSolidColor{c};
                                      },
                                      .text = [this] { return text; },
                                      .typed = [this](const std::string& typed) { text = typed; },
                                      .wellName = "solidWell",
                                      .wellTitle = "Solid Color",
                                      .fieldTitle = "Hex color"}};
    }
    // A group of the green-screen strength slider, open while the camera style section is.
    InspectorRow disclosureGroupRow() {
        return {
            .label = "Edges",
            .name = "edges",
            .control = InspectorDisclosureGroup{
                .section = InspectorDisclosureSectionID::cameraStyle,
                .rows = {
                    {.label = "Strength",
                     .control = InspectorSlider{
                         .value = [this] { return store.project().greenScreenSettings.strength; },
                         .edit = [](double v) -> InspectorEdit {
                             return Op::SetGreenScreenStrength{.value = v};
                         }}}}}};
    }

    // Key code 0 is enough because QLineEdit inserts the event's text. sendEvent delivers at once,
    // so the field has changed when this returns.
    static void type(QWidget* field, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }
    // QLineEdit answers this key by signalling that Return was pressed, which is how the tests
    // commit a typed value.
    static void pressReturn(QWidget* field) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
    }

    TimelineEditorStore store;
    InspectorDisclosureSectionSet open;
    std::string text = "#FF8800";
    std::size_t steps = 0;
};

TEST_F(InspectorCardRowKindsTests, AHexCommitIsOneStepOnlyForANewColour) {
    const InspectorRow row = colorHexRow();
    struct Case {
        const char* typed;
        bool edits;
    };
    // Not six hex digits; the colour shown in another notation; a new colour with space around.
    for (const Case c : {Case{"GG8800", false}, Case{"FF88", false}, Case{"#ff8800", false},
                         Case{" 00ff00 ", true}}) {
        // Taken anew for each case, since a case that edits makes the stack one longer for those
        // after it.
        const std::size_t before = store.undoStack().size();
        EXPECT_EQ(setInspectorColorHex(store, row, c.typed), c.edits) << c.typed;
        EXPECT_EQ(store.undoStack().size(), before + (c.edits ? 1 : 0)) << c.typed;
        EXPECT_EQ(text, c.typed) << "the text stays as typed";
    }
    // The last case, " 00ff00 ", had its spaces ignored for the colour, though `text` keeps them.
    EXPECT_EQ(solid(), TimelineRGBAColor({0, 1, 0, 1}));

    // The well's pick goes through the same edit.
    EXPECT_TRUE(setInspectorColor(store, row, {0, 0, 1, 1}));
    EXPECT_EQ(solid(), TimelineRGBAColor({0, 0, 1, 1}));
}

TEST_F(InspectorCardRowKindsTests, TheHexFieldKeepsWhatWasTypedUntilItsTextChanges) {
    InspectorCardView view({.name = "probe", .title = "Probe", .rows = {colorHexRow()}}, store,
                           open);
    view.resize(320, 200);
    view.show();
    auto* field = view.findChild<QLineEdit*>("Hex color");
    auto* well = view.findChild<KelvarColorWell*>("solidWell");
    ASSERT_TRUE(field && well);
    EXPECT_EQ(field->text(), "#FF8800");
    EXPECT_EQ(field->placeholderText(), "Hex color");
    EXPECT_EQ(well->accessibleName(), "Solid Color");
    // 136 is hex 88, so this is the #FF8800 set by the fixture, read from the project and not from
    // the field.
    EXPECT_EQ(well->color(), std::optional<QColor>(QColor(255, 136, 0)));

    field->setFocus();
    // With everything selected, the first character typed replaces the old text instead of adding
    // to it.
    field->selectAll();
    type(field, "nope");
    EXPECT_EQ(text, "nope") << "typing changes the tab's text";
    pressReturn(field);
    // "nope" is not six hex digits, so Return adds no step and the field is not set back to the
    // project's colour.
    EXPECT_EQ(store.undoStack().size(), steps);
    EXPECT_EQ(field->text(), "nope");

    field->selectAll();
    type(field, "#0000ff");
    pressReturn(field);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(solid(), TimelineRGBAColor({0, 0, 1, 1}));
    EXPECT_EQ(well->color(), std::optional<QColor>(QColor(0, 0, 255)));
    // Losing focus can end editing a second time. The text now names the colour already in the
    // project, so even another commit must not add a step.
    field->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(store.undoStack().size(), steps + 1) << "leaving the field commits nothing more";

    // The tab rewrites its text (as after a change of the project): the field follows.
    text = "#0000FF";
    // Assigning the string notifies nobody; refresh makes the view read it again. The new text
    // differs from the typed one in case alone, so the check also shows that the field follows the
    // text and not just the colour.
    view.refresh();
    EXPECT_EQ(field->text(), "#0000FF");
}

TEST_F(InspectorCardRowKindsTests, ADisclosureGroupFoldsItsRowsByItsSharedSection) {
    // An unrelated section is open from the start, so the checks on the whole set show that
    // folding this group leaves other sections alone.
    open.insert(InspectorDisclosureSectionID::audioAdvanced);
    const InspectorCard card{.name = "probe", .title = "Probe", .rows = {disclosureGroupRow()}};
    std::vector<std::string> shown;
    // The group's own row is visited because its title stays on the card; Strength is skipped
    // while cameraStyle is missing from `open`.
    forEachShownInspectorRow(card, open,
                             [&](const InspectorRow& row) { shown.push_back(row.objectName()); });
    EXPECT_EQ(shown, std::vector<std::string>{"edges"});
    const InspectorRow* strength = findInspectorRow(card, "Strength");
    ASSERT_TRUE(strength) << "a closed group's rows are still the card's";

    InspectorCardView view(card, store, open);
    view.resize(320, 300);
    view.show();
    auto* header = view.findChild<QAbstractButton*>("edges.disclosure");
    auto* slider = view.findChild<InspectorSliderRow*>("Strength");
    ASSERT_TRUE(header && slider);
    // isVisibleTo asks whether the slider would show if the view did, so the answer depends on the
    // fold and not on the window's state.
    EXPECT_FALSE(slider->isVisibleTo(&view));
    EXPECT_EQ(header->accessibleName(), "Show Edges");

    // Changed while closed: the opened group shows the project as it is then.
    store.apply(Op::SetGreenScreenStrength{.value = 0.2});
    header->click();
    // The view was given `open` itself, so the click changes the fixture's set and other users of
    // the set would see the same fold.
    EXPECT_EQ(open, (InspectorDisclosureSectionSet{InspectorDisclosureSectionID::cameraStyle,
                                                   InspectorDisclosureSectionID::audioAdvanced}));
    EXPECT_TRUE(slider->isVisibleTo(&view));
    EXPECT_EQ(slider->valueText(), "20%");
    EXPECT_EQ(header->accessibleName(), "Hide Edges");
    // The one extra step is the strength edit made while the group was closed.
    EXPECT_EQ(store.undoStack().size(), steps + 1) << "opening is no edit";

    // The title line folds it too, not only its mark.
    QWidget* line = header->parentWidget();
    // A point near the corner of the title line. The events go straight to the line, so the header
    // button's own click handling is not involved.
    const QPointF at(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, at, line->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // On a release Qt reports the released button as the cause but no longer among those held,
    // hence LeftButton followed by NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, line->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(line, &press);
    QApplication::sendEvent(line, &release);
    EXPECT_FALSE(slider->isVisibleTo(&view));
    EXPECT_EQ(open, InspectorDisclosureSectionSet{InspectorDisclosureSectionID::audioAdvanced});
}

TEST_F(InspectorCardRowKindsTests, AListOfPresetsIsMadeAgainWhenItsPresetsChange) {
    // Two lines, then three once the first is chosen: the project's padding stands for both.
    const auto paddingIs = [this](double v) {
        return store.project().backgroundSettings.padding == v;
    };
    // A function rather than a fixed list, so the number of tiles follows the project: two at
    // first, three while the padding is 0.01.
    const auto tiles = [paddingIs] {
        std::vector<InspectorPresetTile> list = {
            {.title = "Small by Kit", .text = "Small", .name = "small", .detail = "Kit"},
            {.title = "Large by Kit", .text = "Large", .name = "large", .detail = "Kit"}};
        if (paddingIs(0.01)) list.push_back({.title = "Tiny by Kit", .name = "tiny"});
        return list;
    };
    // Matched to the tiles by index. The third value belongs to "tiny", which is not always
    // offered.
    const std::vector<double> values = {0.01, 0.2, 0.005};
    const InspectorRow row{.name = "sizes",
                           .control = InspectorPresetGrid{
                               .currentTiles = tiles,
                               .look = InspectorPresetLook::list,
                               .matching = [paddingIs, values]() -> std::optional<int> {
                                   // The first match is the selected line; a padding outside the
                                   // list gives no index, so no line is selected.
                                   for (std::size_t i = 0; i < values.size(); ++i)
                                       if (paddingIs(values[i])) return int(i);
                                   return std::nullopt;
                               },
                               .edit = [values](int i) -> InspectorEdit {
                                   return Op::SetBackgroundPadding{values.at(std::size_t(i))};
                               }}};
    InspectorCardView view({.name = "probe", .title = "Probe", .rows = {row}}, store, open);
    view.resize(320, 400);
    view.show();
    // A QPointer turns null when its widget is destroyed, which lets the test see when the old
    // line goes. A plain pointer would dangle.
    QPointer<QPushButton> small = view.findChild<QPushButton*>("small");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->accessibleName(), "Small by Kit");
    EXPECT_EQ(small->findChild<QLabel*>("detail")->text(), "Kit");
    EXPECT_FALSE(small->property("selected").toBool());
    EXPECT_FALSE(view.findChild<QPushButton*>("tiny"));

    // The clicked line is the sender of the change that replaces it: it goes once the click is
    // over.
    small->click();
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    ASSERT_TRUE(small) << "the clicked line outlives its click";
    // Deferred deletions normally wait for control to return to the event loop. Sending them by
    // type carries them out here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(small) << "then it goes";
    ASSERT_TRUE(view.findChild<QPushButton*>("tiny"));
    // Looked up again, because `small` is null now and the button with this name is the one made
    // for the new list.
    auto* chosen = view.findChild<QPushButton*>("small");
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->property("selected").toBool());

    // An index beyond the presets now edits nothing.
    store.apply(Op::SetBackgroundPadding{0.2});
    // At 0.2 there are two tiles, so index 2 is out of range although `values` has a third entry.
    // The refusal therefore has to come from the current tiles, not from values.at.
    EXPECT_FALSE(setInspectorPresetGrid(store, row, 2));
    EXPECT_TRUE(setInspectorPresetGrid(store, row, 0));
    EXPECT_EQ(store.project().backgroundSettings.padding, 0.01);
}

// A switch that changes several things sends them as one step, which one undo takes back whole;
// a switch whose edits are none sends nothing.
TEST_F(InspectorCardRowKindsTests, ASwitchOfSeveralEditsIsOneStep) {
    store.apply(Op::SetSoundEffectsEnabled{false});
    // Counted again after the preparing edit, so that the switch is measured on its own.
    steps = store.undoStack().size();
    // Needs both the overall switch and the click category's. The test against end() must come
    // before the entry is read, since a category may have no entry.
    const auto clicksOn = [this] {
        const SoundEffectsSettings& sounds = store.project().soundEffectsSettings;
        const auto click = sounds.categorySettings.find(SoundEffectCategory::click);
        return sounds.enabled && click != sounds.categorySettings.end() && click->second.enabled;
    };
    InspectorCard card{.name = "probe", .title = "Probe"};
    card.rows.push_back(
        {.label = "Clicks",
         .control = InspectorToggle{.isOn = clicksOn,
                                    .look = InspectorToggleLook::slideRow,
                                    .edits = [](bool on) -> std::vector<TimelineEditOperation> {
                                        if (!on) return {};
                                        return {Op::SetSoundEffectsEnabled{true},
                                                Op::SetSoundEffectCategoryEnabled{
                                                    SoundEffectCategory::click, true}};
                                    }}});
    InspectorCardView view(card, store, open);
    view.show();
    auto* toggle = view.findChild<InspectorSlideToggleRow*>();
    ASSERT_TRUE(toggle);
    // Emits the row's signal directly, so the path from signal to store is tested without a mouse
    // event.
    emit toggle->switched(true);
    EXPECT_TRUE(clicksOn());
    // Two operations went in, yet the stack grew by one. Were they applied singly, the undo below
    // would take back the category and leave sounds enabled.
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    store.undo();
    EXPECT_FALSE(store.project().soundEffectsSettings.enabled);

    // Switching off returns an empty list, so the call reports that nothing was edited and the
    // stack stays at its length after the undo.
    EXPECT_FALSE(setInspectorToggle(store, view.card().rows.front(), false));
    EXPECT_EQ(store.undoStack().size(), steps);
}

}  // namespace inspector_card_row_kinds_tests
}  // namespace vexelo
