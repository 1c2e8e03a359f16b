/*
 * Drives the punch segment inspector rows through their child widgets, found by object name, and
 * checks both directions of the link with the store. An edit applied to the store changes which
 * rows show, and a button click changes the segments in the store's project.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "../../ViewsTestApplication.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Animation/PunchSegmentRows.h"
#include "Vexelo/Editor/Features/Animation/Views/PunchSegmentRowsView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace punch_segment_rows_view_tests {

class PunchSegmentRowsViewTests : public ViewsTest {};

TEST_F(PunchSegmentRowsViewTests, TheRowsFollowTheSelectedSegmentAndItsButtonsAct) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // The selection is set before the store is built, so the view has a segment to show from its
    // construction.
    f.project.selectedPunch3DSegmentID = f.punch;
    TimelineEditorStore store(f.project);
    InspectorDisclosureSectionSet sections;
    PunchSegmentRowsView view(store, sections);
    view.resize(320, 700);
    view.show();
    auto* tilt = view.findChild<InspectorSliderRow*>(QStringLiteral("Tilt"));
    ASSERT_NE(tilt, nullptr);
    EXPECT_EQ(tilt->valueText(), QStringLiteral("50%"));
    auto* style = view.findChild<QComboBox*>(QStringLiteral("punch3DStylePicker"));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->count(), 5);
    // Parallax hides Entry and Exit.
    store.apply(TimelineEditOperation::UpdatePunch3DSegmentStyle{
        .id = f.punch, .style = TimelinePunch3DStyle::parallax});
    // Visibility is asked relative to the view, so the answer does not depend on the view itself
    // being on screen.
    EXPECT_FALSE(view.findChild<InspectorSliderRow*>(QStringLiteral("Entry"))->isVisibleTo(&view));

    view.findChild<QPushButton*>(QStringLiteral("Duplicate"))->click();
    EXPECT_EQ(store.project().punch3DSegments.size(), 2u);
    // Read before Delete is clicked, because that click acts on the segment selected now and its
    // id is needed afterwards.
    const auto selected = selectedPunch3DSegment(store.project());
    ASSERT_TRUE(selected);
    view.findChild<QPushButton*>(QStringLiteral("Delete"))->click();
    EXPECT_EQ(store.project().punch3DSegments.size(), 1u);
    // The count alone would also pass if the other segment had gone. The loop shows that the one
    // left is not the one that was selected.
    for (const auto& segment : store.project().punch3DSegments) EXPECT_NE(segment.id, selected->id);
}

}  // namespace punch_segment_rows_view_tests
}  // namespace vexelo
