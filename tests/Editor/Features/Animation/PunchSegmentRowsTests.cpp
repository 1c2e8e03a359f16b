/*
 * Checks the inspector card of a punch segment without any widgets: the conversion between depth
 * and perspective, the options of the pickers, and the edits and texts of the rows. PunchTab holds
 * a store whose edits are recorded and a card built over it. Tests set a row, then look at the
 * last recorded edit, at the selected segment or at the row's text. The card is built once, before
 * any segment exists, and its rows follow the store from then on.
 */
#include <gtest/gtest.h>

#include "../Camera/CameraInspectorTestStore.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Animation/PunchSegmentRows.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"

namespace vexelo {
namespace punch_segment_rows_tests {

using Op = TimelineEditOperation;

// The mapping is linear and reversed: perspective = 4000 - 3600 × depth. A depth of 0.28 gives
// 4000 - 1008 = 2992, and back (4000 - 2992) / 3600 = 0.28.
TEST(PunchSegmentRows, DepthAndPerspectiveConvertBothWays) {
    // 2500 / 3600, which as a percentage rounds to the 69% that a new segment shows below.
    EXPECT_NEAR(punch3DDepthForPerspective(1500), 0.69444444, 1e-6);
    const std::pair<double, double> pairs[] = {
        {1, 400}, {0.5, 2200}, {0, 4000}, {0.28, 2992}, {0.72, 1408}};
    for (const auto& [depth, perspective] : pairs) {
        EXPECT_NEAR(punch3DPerspectiveForDepth(depth), perspective, 1e-9) << depth;
        EXPECT_NEAR(punch3DDepthForPerspective(perspective), depth, 1e-9) << perspective;
    }
    // Outside the band the depth is shown clamped, and the setter clamps too.
    EXPECT_EQ(punch3DDepthForPerspective(300), 1);
    // Unclamped this would be -1000 / 3600, a depth below zero that the slider has no place for.
    EXPECT_EQ(punch3DDepthForPerspective(5000), 0);
    // Unclamped, 1.5 would give -1400, a negative perspective.
    EXPECT_EQ(punch3DPerspectiveForDepth(1.5), 400);
    EXPECT_EQ(punch3DPerspectiveForDepth(-0.2), 4000);
}

// A picker is set and read by index, so the order is part of its contract. The tests below count
// on 1 being Tilt Right, 2 Tilt Top and 4 Parallax.
TEST(PunchSegmentRows, PickersListTheirOptionsInCaseOrder) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineEditorStore store(f.project);
    const InspectorCard card = punch3DSegmentCard(store);
    // The name must belong to a picker row of this card: the lookup is dereferenced unchecked, and
    // std::get throws for another kind of control.
    const auto titles = [&](std::string_view name) {
        std::vector<std::string> titles;
        for (const auto& option :
             std::get<InspectorPicker>(findInspectorRow(card, name)->control).options)
            titles.push_back(option.title);
        return titles;
    };
    EXPECT_EQ(titles(punch_row::style),
              (std::vector<std::string>{"Tilt Left", "Tilt Right", "Tilt Top", "Tilt Bottom",
                                        "Parallax"}));
    EXPECT_EQ(titles(punch_row::interpolation),
              (std::vector<std::string>{"Hold", "Linear", "Ease In Out"}));
}

// Each member is built from the ones before it: the project from the fixture, the store from the
// project and `sent`, the card from the store. The order of declaration at the bottom is therefore
// the order of construction and must stay.
struct PunchTab {
    PunchTab()
        : f(fixtures::makeEditorFixture()),
          sent(std::make_shared<std::vector<TimelineEditOperation>>()),
          store(project(f), fixtures::CameraInspectorTestStore::environment(sent)),
          card(punch3DSegmentCard(store)) {}
    // Static because it runs while the object is still being built. It takes out the fixture's own
    // punch segments, so that the one a test adds is the only one, and puts the playhead at 9,
    // where the tests add it.
    static TimelineProject project(const fixtures::EditorFixture& f) {
        TimelineProject p = f.project;
        p.punch3DSegments = {};
        p.playhead = 9;
        return p;
    }
    const InspectorRow& row(std::string_view name) const { return *findInspectorRow(card, name); }
    std::string text(std::string_view name) const {
        return inspectorSliderLook(row(name)).valueText;
    }
    // ADD_FAILURE is used because an ASSERT cannot leave a function that returns a value. The
    // default segment lets the test run on to its other checks instead of reading an empty
    // optional.
    TimelinePunch3DSegment selected() const {
        const auto segment = selectedPunch3DSegment(store.project());
        if (!segment) ADD_FAILURE() << "no punch segment is selected";
        return segment.value_or(TimelinePunch3DSegment{});
    }

    fixtures::EditorFixture f;
    // Shared with the store's environment, which appends to it; tests clear it after their set-up
    // so that back() is an edit from the row under test.
    std::shared_ptr<std::vector<TimelineEditOperation>> sent;
    TimelineEditorStore store;
    InspectorCard card;
};

TEST(PunchSegmentRows, ANewSegmentReadsItsDefaults) {
    PunchTab tab;
    tab.store.apply(Op::AddPunch3DSegment{.at = 9, .style = TimelinePunch3DStyle::tiltRight});
    // Adding a segment must also select it, since the rows read the selected one.
    ASSERT_TRUE(selectedPunch3DSegment(tab.store.project()));
    EXPECT_EQ(std::get<InspectorPicker>(tab.row(punch_row::style).control).selected(), 1);
    EXPECT_EQ(std::get<InspectorPicker>(tab.row(punch_row::interpolation).control).selected(), 2);
    EXPECT_EQ(tab.text(punch_row::tilt), "60%");
    EXPECT_EQ(tab.text(punch_row::depth), "69%");
    // Zero carries a plus sign too.
    EXPECT_EQ(tab.text(punch_row::horizontalShift), "+0%");
    EXPECT_EQ(tab.text(punch_row::entry), "0.40s");
    EXPECT_EQ(tab.text(punch_row::exit), "0.40s");
}

TEST(PunchSegmentRows, SlidersSendTheirEditsAndTexts) {
    PunchTab tab;
    tab.store.apply(Op::AddPunch3DSegment{.at = 9, .style = TimelinePunch3DStyle::tiltRight});
    const Uuid id = tab.selected().id;
    tab.sent->clear();

    // Depth is sent as a perspective.
    ASSERT_TRUE(setInspectorSlider(tab.store, tab.row(punch_row::depth), 0));
    // The far end of the reversed scale: depth 0 is the largest perspective.
    EXPECT_EQ(tab.sent->back().payloadIf<Op::UpdatePunch3DSegmentPerspective>()->perspective, 4000);
    ASSERT_TRUE(setInspectorSlider(tab.store, tab.row(punch_row::depth), 1));
    EXPECT_EQ(tab.selected().perspective, 400);
    EXPECT_EQ(tab.text(punch_row::depth), "100%");

    // Both ends of the slider, then 0 last, so that the zero text is read after a real change.
    const struct {
        double offset;
        const char* text;
    } shifts[] = {{-0.25, "-25%"}, {0.25, "+25%"}, {0, "+0%"}};
    const InspectorSliderLook shift = inspectorSliderLook(tab.row(punch_row::horizontalShift));
    EXPECT_EQ(shift.minimum, -0.25);
    EXPECT_EQ(shift.maximum, 0.25);
    for (const auto& s : shifts) {
        ASSERT_TRUE(setInspectorSlider(tab.store, tab.row(punch_row::horizontalShift), s.offset));
        EXPECT_EQ(tab.text(punch_row::horizontalShift), s.text);
        EXPECT_EQ(tab.sent->back().payloadIf<Op::UpdatePunch3DSegmentLateralOffset>()->id, id);
    }
    for (std::string_view ramp : {punch_row::entry, punch_row::exit}) {
        const InspectorSliderLook look = inspectorSliderLook(tab.row(ramp));
        EXPECT_EQ(look.minimum, 0.05) << ramp;
        EXPECT_EQ(look.maximum, 2) << ramp;
    }
}

// Parallax keeps the two rows in the card and marks them as not shown. The exit time survives the
// switch there and back, so hiding a row must not reset its value.
TEST(PunchSegmentRows, ParallaxHidesEntryAndExit) {
    PunchTab tab;
    tab.store.apply(Op::AddPunch3DSegment{.at = 9, .style = TimelinePunch3DStyle::tiltRight});
    ASSERT_TRUE(setInspectorPicker(tab.store, tab.row(punch_row::style), 4));
    EXPECT_EQ(tab.selected().style, TimelinePunch3DStyle::parallax);
    EXPECT_FALSE(isInspectorRowShown(tab.row(punch_row::entry)));
    EXPECT_FALSE(isInspectorRowShown(tab.row(punch_row::exit)));
    ASSERT_TRUE(setInspectorPicker(tab.store, tab.row(punch_row::style), 2));
    EXPECT_TRUE(isInspectorRowShown(tab.row(punch_row::entry)));
    EXPECT_EQ(tab.text(punch_row::exit), "0.40s");
}

TEST(PunchSegmentRows, DuplicateAndDeleteActOnTheSelectedSegment) {
    PunchTab tab;
    const InspectorRow& actions = tab.row(punch_row::actions);
    const std::size_t duplicate = 0, remove = 1;
    // With nothing selected a press reports false, which is what a caller can rely on instead of
    // checking the selection first.
    EXPECT_FALSE(pressInspectorButton(tab.store, actions, duplicate));
    EXPECT_FALSE(pressInspectorButton(tab.store, actions, remove));
    tab.store.apply(Op::AddPunch3DSegment{.at = 9, .style = TimelinePunch3DStyle::tiltRight});
    const Uuid id = tab.selected().id;
    tab.sent->clear();
    ASSERT_TRUE(pressInspectorButton(tab.store, actions, duplicate));
    EXPECT_EQ(tab.sent->back().payloadIf<Op::DuplicatePunch3DSegment>()->id, id);
    EXPECT_EQ(tab.store.project().punch3DSegments.size(), 2u);
    // The original is selected again so that Delete is known to act on it and not on the copy.
    tab.store.apply(Op::SelectPunch3DSegment{id});
    ASSERT_TRUE(pressInspectorButton(tab.store, actions, remove));
    EXPECT_EQ(tab.sent->back().payloadIf<Op::DeletePunch3DSegment>()->id, id);
    // The copy is still in the project, but deleting does not pass the selection on to it.
    EXPECT_FALSE(selectedPunch3DSegment(tab.store.project()));
}

}  // namespace punch_segment_rows_tests
}  // namespace vexelo
