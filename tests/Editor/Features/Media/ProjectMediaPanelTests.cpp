/*
 * Covers the logic behind the project media panel without building a view: how a media item's kind
 * maps to a symbol, colour and label, how its detail line is put together, and what placing an
 * item on the timeline does. A placement runs against a real store, while seeking and saving go
 * through callbacks that the test fills with recorders. The order those callbacks run in is part
 * of what is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Media/ProjectMediaPanel.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace project_media_panel_tests {

using fixtures::fixtureID;

// Every item made here has the same id, so a library can hold just one of them at a time without a
// clash; an item made without a path keeps relativePath empty.
TimelineMediaItem mediaItem(TimelineMediaItemKind kind, double duration,
                            std::optional<std::string> path = std::nullopt) {
    TimelineMediaItem item;
    item.id = fixtureID(120);
    item.kind = kind;
    item.displayName = "Take";
    item.duration = duration;
    item.relativePath = std::move(path);
    return item;
}

TEST(ProjectMediaPanelTests, KindLooks) {
    const struct {
        TimelineMediaItemKind kind;
        std::string_view symbol;
        MediaItemSymbolColor color;
        std::string_view label;
    } cases[] = {
        {TimelineMediaItemKind::primary, "recordingtape", MediaItemSymbolColor::focusRing,
         "Original recording"},
        {TimelineMediaItemKind::imported, "film", MediaItemSymbolColor::textSecondary,
         "Imported video"},
        {TimelineMediaItemKind::segment, "film", MediaItemSymbolColor::textSecondary,
         "Recorded segment"},
    };
    for (const auto& c : cases) {
        const MediaItemKindLook look = mediaItemKindLook(c.kind);
        EXPECT_EQ(look.symbol, c.symbol);
        EXPECT_EQ(look.color, c.color);
        EXPECT_EQ(look.label, c.label);
    }
}

TEST(ProjectMediaPanelTests, DetailLines) {
    TimelineMediaItem primary = mediaItem(TimelineMediaItemKind::primary, 75.5);
    primary.naturalWidth = 1920;
    primary.naturalHeight = 1080;
    // 75.5 seconds is written as 1:15.50, minutes then seconds with two decimals, and the size is
    // added because both sides are set.
    EXPECT_EQ(mediaItemDetailText(primary), "Original recording \u00B7 1:15.50 \u00B7 1920x1080");
    EXPECT_FALSE(mediaItemHasPlacementActions(primary));

    const TimelineMediaItem imported =
        mediaItem(TimelineMediaItemKind::imported, 12, "assets/media/a.mov");
    EXPECT_EQ(mediaItemDetailText(imported), "Imported video \u00B7 0:12.00");
    EXPECT_TRUE(mediaItemHasPlacementActions(imported));

    // One known side is not a size.
    TimelineMediaItem segment = mediaItem(TimelineMediaItemKind::segment, 3.25, "segments/b.mov");
    segment.naturalWidth = 1280;
    EXPECT_EQ(mediaItemDetailText(segment), "Recorded segment \u00B7 0:03.25");
}

TEST(ProjectMediaPanelTests, PlacingAnItemEditsThenSeeksThenSaves) {
    auto fixture = fixtures::makeEditorFixture();
    TimelineMediaItem imported =
        mediaItem(TimelineMediaItemKind::imported, 4, "assets/media/extra.mov");
    fixture.project.mediaLibrary.push_back(imported);
    TimelineEditorStore store(fixture.project);
    std::vector<std::string> calls;
    std::vector<std::pair<double, bool>> seeks;
    // The recorders capture by reference, so calls and seeks must outlive ports; both are declared
    // before it.
    const MediaItemPlacementPorts ports{
        .seekPlayers =
            [&](double time, bool playing) {
                calls.push_back("seek");
                seeks.emplace_back(time, playing);
            },
        .isPlaying = [] { return true; },
        .persist = [&] { calls.push_back("persist"); },
    };
    const std::size_t clips = store.project().trackClips.size();
    const std::size_t steps = store.undoStack().size();

    applyMediaItemPlacement(store, imported.id, MediaItemPlacement::insertAtPlayhead, ports);
    EXPECT_GT(store.project().trackClips.size(), clips);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"seek", "persist"}));
    ASSERT_EQ(seeks.size(), 1u);
    // The expected time is read from the store after the placement, so the seek has to use the
    // playhead the edit left and not an earlier one.
    EXPECT_EQ(seeks[0].first, store.project().playhead);
    EXPECT_TRUE(seeks[0].second);

    // An id the library does not hold changes nothing, and still seeks and saves.
    const TimelineProject before = store.project();
    applyMediaItemPlacement(store, fixtureID(199), MediaItemPlacement::append, ports);
    EXPECT_EQ(store.project().trackClips.size(), before.trackClips.size());
    // Two calls from the first placement and two more from this one make four.
    EXPECT_EQ(calls.size(), 4u);
}

}  // namespace project_media_panel_tests
}  // namespace vexelo
