/*
 * Checks the height of lanes that stack overlapping items in rows, first from the rule itself and
 * then through a pane layout that takes the rule as an argument. Both tests copy an existing
 * annotation to force a second row, so they rest on the fixture's first annotation.
 */
#include <gtest/gtest.h>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Shell/EditorLaneTable.h"
#include "Vexelo/Editor/Timeline/TimelinePaneLayout.h"

namespace vexelo {
namespace {

TEST(EditorLaneTable, TheLanesThatCountTheirRowsGrowAndCollapse) {
    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    TimelineProject& project = fixture.project;
    // One annotation and one asset that do not overlap: one row, 16 + 4.
    EXPECT_EQ(editorLaneRowsHeight(project, TimelineTrackKind::overlays), 20);
    // Two overlapping overlays need two rows: 2 × 16 + 3 + 4.
    TimelineAnnotation overlapping = project.annotations.front();
    // The copy keeps its times, so it is certain to overlap the first; only the id must differ.
    overlapping.id = Uuid::random();
    project.annotations.push_back(overlapping);
    EXPECT_EQ(editorLaneRowsHeight(project, TimelineTrackKind::overlays), 39);
    project.overlaysLaneCollapsed = true;
    // Collapsing gives the height of one row, although the items still overlap.
    EXPECT_EQ(editorLaneRowsHeight(project, TimelineTrackKind::overlays), 20);
    project.redactionsLaneCollapsed = true;
    EXPECT_EQ(editorLaneRowsHeight(project, TimelineTrackKind::redactions), 20);
    // The timeline's own rule for everything else.
    EXPECT_EQ(editorLaneRowsHeight(project, TimelineTrackKind::zoom), std::nullopt);
    EXPECT_EQ(editorLaneRowsHeight(project, TimelineTrackKind::screencast), std::nullopt);
}

TEST(EditorLaneTable, ThePaneLaysTheOverlaysLaneOutAtTheTablesHeight) {
    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    TimelineProject& project = fixture.project;
    TimelineAnnotation overlapping = project.annotations.front();
    overlapping.id = Uuid::random();
    project.annotations.push_back(overlapping);
    const TimelinePaneLayout pane =
        makeTimelinePaneLayout(project, 1, 1000, 300, editorLaneRowsHeight);
    // Without this flag a pane with no overlays row would pass, since the loop would check
    // nothing.
    bool found = false;
    for (const TimelinePaneRow& row : pane.rows)
        if (row.track.kind == TimelineTrackKind::overlays) {
            EXPECT_EQ(row.height, 39);
            found = true;
        }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace vexelo
