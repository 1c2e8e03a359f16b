#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Editor/Session/TimelinePlayheadWatch.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using fixtures::fixtureID;

// What the watch tells of each notification a store operation sends.
struct WatchCase {
    const char* name;
    TimelineEditOperation operation;
    bool playheadOnly;
};

TEST(TimelinePlayheadWatchTest, TellsPlayheadMovesFromEveryOtherChange) {
    const fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    const std::vector<WatchCase> cases = {
        {"playhead", Op::SetPlayhead{4.5}, true},
        {"playhead again", Op::SetPlayhead{9.25}, true},
        {"selection", Op::SelectClip{.value = fixture.screenClipA}, false},
        {"volume", Op::SetMasterVolume{0.5}, false},
        {"background padding", Op::SetBackgroundPadding{0.1}, true},
        {"playhead after edits", Op::SetPlayhead{2}, true},
    };
    TimelineEditorStore store(fixture.project);
    TimelinePlayheadWatch watch(store.project());
    // Whether each notification passed, and whether it told of the project.
    std::vector<std::pair<bool, bool>> told;
    const Subscription subscription = store.subscribe([&](const TimelineEditorStoreChanges& c) {
        told.emplace_back(watch.leavesTimelineAsItWas(c, store.project()),
                          c.contains(TimelineEditorStoreProperty::project));
    });
    for (const WatchCase& c : cases) {
        told.clear();
        store.apply(c.operation);
        ASSERT_FALSE(told.empty()) << c.name;
        // A recorded edit also reports the history; no notification of it passes as a move.
        for (const auto& [only, ofProject] : told)
            EXPECT_EQ(only, c.playheadOnly && ofProject) << c.name;
        EXPECT_DOUBLE_EQ(watch.seenPlayhead(), store.project().playhead) << c.name;
    }
}

TEST(TimelinePlayheadWatchTest, TellsBackgroundLookChangesApart) {
    TimelineProject project = fixtures::makeEditorFixture().project;
    TimelinePlayheadWatch watch(project);
    project.backgroundSettings.padding += 0.02;
    EXPECT_EQ(watch.see(project), TimelineProjectChange::backgroundOnly);
    EXPECT_EQ(watch.see(project), TimelineProjectChange::none);
    // With the playhead or any other field it is more.
    project.backgroundSettings.blur += 1;
    project.playhead += 1;
    EXPECT_EQ(watch.see(project), TimelineProjectChange::more);
    project.backgroundSettings.padding += 0.02;
    project.trackClips.front().end += 1;
    EXPECT_EQ(watch.see(project), TimelineProjectChange::more);
    // The other way back is seen too.
    project.backgroundSettings.padding -= 0.04;
    EXPECT_EQ(watch.see(project), TimelineProjectChange::backgroundOnly);
}

TEST(TimelinePlayheadWatchTest, APlayheadMoveWithAnyOtherFieldIsMore) {
    TimelineProject project = fixtures::makeEditorFixture().project;
    TimelinePlayheadWatch watch(project);
    EXPECT_EQ(watch.see(project), TimelineProjectChange::none);

    project.playhead = 3;
    project.selectedClipID = fixtureID(3);
    EXPECT_EQ(watch.see(project), TimelineProjectChange::more);
    // Seen: the same project again changes nothing.
    EXPECT_EQ(watch.see(project), TimelineProjectChange::none);

    // A changed list with the playhead.
    project.playhead = 5;
    project.trackClips.front().end += 1;
    EXPECT_EQ(watch.see(project), TimelineProjectChange::more);

    project.playhead = 6;
    EXPECT_EQ(watch.see(project), TimelineProjectChange::playheadOnly);

    // A damaged playhead is one move, not a change at every notification after it.
    project.playhead = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(watch.see(project), TimelineProjectChange::playheadOnly);
    EXPECT_TRUE(std::isnan(watch.seenPlayhead()));
    EXPECT_EQ(watch.see(project), TimelineProjectChange::none);
}

TEST(ProjectEditWatchTest, SleepsThroughPlayheadMovesAndWakesAsAsked) {
    const fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    TimelineEditorStore store(fixture.project);
    int projectWakes = 0;
    int everythingWakes = 0;
    const Subscription project = watchBeyondPlayhead(store, [&] { ++projectWakes; });
    const Subscription everything = watchBeyondPlayhead(
        store, [&] { ++everythingWakes; }, ProjectEditWatched::everything);
    store.apply(Op::SetPlayhead{4.5});
    EXPECT_EQ(projectWakes, 0);
    EXPECT_EQ(everythingWakes, 0);
    store.apply(Op::SetMasterVolume{0.5});
    EXPECT_EQ(projectWakes, 1);
    EXPECT_GE(everythingWakes, 1);
    const int before = everythingWakes;
    // The timeline's zoom is the store's, not the project's.
    store.setTimelineScale(store.timelineScale() * 2);
    EXPECT_EQ(projectWakes, 1);
    EXPECT_EQ(everythingWakes, before + 1);
}

}  // namespace
}  // namespace vexelo
