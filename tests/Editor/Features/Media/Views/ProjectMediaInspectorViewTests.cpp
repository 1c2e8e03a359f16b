/*
 * Checks the media inspector as a widget: the rows it builds from a project's media library and
 * the calls its buttons make. Rows are identified by object name and property, so the tests depend
 * on those names as well as on the visible result. Clicking a placement button must edit the store
 * and call the seek and save callbacks in that order, whereas the import and record buttons go
 * straight to callbacks of their own.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "../../ViewsTestApplication.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Media/Views/ProjectMediaInspectorView.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace project_media_inspector_view_tests {

using fixtures::fixtureID;

// Ids come from n, so items in one library need different numbers; a row carries its item's id as
// its object name.
TimelineMediaItem mediaItem(std::uint8_t n, TimelineMediaItemKind kind, std::string name,
                            std::optional<std::string> path) {
    TimelineMediaItem item;
    item.id = fixtureID(n);
    item.kind = kind;
    item.displayName = std::move(name);
    item.duration = 4;
    item.relativePath = std::move(path);
    return item;
}

// The lookup is by object name, which these buttons share with their title. It gives nullptr when
// the row has no such button, so a caller that clicks the result relies on the button being there.
QPushButton* buttonOf(QWidget* row, const QString& title) {
    return row->findChild<QPushButton*>(title);
}

class ProjectMediaInspectorViewTests : public ViewsTest {};

TEST_F(ProjectMediaInspectorViewTests, RowsFollowTheLibraryInItsOrder) {
    TimelineProject project = fixtures::makeEditorFixture().project;
    // The segment stands before the primary recording, so a view that put the recording first
    // would fail.
    project.mediaLibrary = {
        mediaItem(130, TimelineMediaItemKind::segment, "Segment", "segments/s.mov"),
        mediaItem(131, TimelineMediaItemKind::primary, "Recording", std::nullopt),
    };
    TimelineEditorStore store(project);
    ProjectMediaInspectorView view(store, {});
    std::vector<QWidget*> rows = view.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->objectName(), QString::fromStdString(fixtureID(130).uuidString()));
    EXPECT_EQ(rows[0]->findChild<QWidget*>("symbol")->property("systemImage"), "film");
    EXPECT_NE(buttonOf(rows[0], "Append"), nullptr);
    EXPECT_NE(buttonOf(rows[0], "Insert at Playhead"), nullptr);
    // The project's own recording has no buttons.
    EXPECT_EQ(rows[1]->findChild<QWidget*>("symbol")->property("systemImage"), "recordingtape");
    EXPECT_EQ(rows[1]->findChildren<QPushButton*>().size(), 0);

    TimelineProject empty = project;
    empty.mediaLibrary = {};
    TimelineEditorStore emptyStore(empty);
    ProjectMediaInspectorView emptyView(emptyStore, {});
    EXPECT_TRUE(emptyView.rows().empty());
    EXPECT_NE(emptyView.projectMediaCard(), nullptr);
}

TEST_F(ProjectMediaInspectorViewTests, ButtonsCallTheWindowAndPlaceItems) {
    TimelineProject project = fixtures::makeEditorFixture().project;
    project.mediaLibrary = {
        mediaItem(140, TimelineMediaItemKind::imported, "Extra", "assets/media/extra.mov"),
    };
    TimelineEditorStore store(project);
    std::vector<std::string> calls;
    bool playing = true;
    ProjectMediaActions actions{
        .importMedia = [&] { calls.push_back("import"); },
        .recordSegment = [&] { calls.push_back("record"); },
        .placement = {.seekPlayers =
                          [&](double time, bool isPlaying) {
                              // The check runs inside the click, at the moment of the seek, so the
                              // playhead must already have its new value by then.
                              EXPECT_EQ(time, store.project().playhead);
                              calls.push_back(isPlaying ? "seek playing" : "seek paused");
                          },
                      .isPlaying = [&] { return playing; },
                      .persist = [&] { calls.push_back("persist"); }},
    };
    ProjectMediaInspectorView view(store, actions);
    view.importButton()->click();
    view.recordButton()->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"import", "record"}));

    const std::size_t clips = store.project().trackClips.size();
    const std::size_t steps = store.undoStack().size();
    calls.clear();
    buttonOf(view.rows()[0], "Insert at Playhead")->click();
    EXPECT_GT(store.project().trackClips.size(), clips);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"seek playing", "persist"}));

    playing = false;
    calls.clear();
    // The rows are asked for again instead of being kept from the first click, so no row pointer
    // is held across an edit of the store.
    buttonOf(view.rows()[0], "Append")->click();
    EXPECT_EQ(store.undoStack().size(), steps + 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"seek paused", "persist"}));
}

}  // namespace project_media_inspector_view_tests
}  // namespace vexelo
