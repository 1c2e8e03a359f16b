#include <gtest/gtest.h>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineClipMerge.h"

namespace vexelo {
namespace {

using fixtures::changedFields;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::makeEditorFixture;

const Uuid leftID = fixtureID(201);
const Uuid rightID = fixtureID(202);

TimelineProject twoClips(TimelineTrackClip left, TimelineTrackClip right) {
    TimelineProject project;
    // A clip of another track first, so indices in the list and in the track differ.
    project.trackClips = {fixtureClip(fixtureID(200), "audio", 0, 30, 0, 30), std::move(left),
                          std::move(right)};
    return project;
}

TEST(TimelineClipMerge, ContinuingClipsJoinIntoTheFirst) {
    auto f = makeEditorFixture();
    auto& clips = f.project.trackClips;
    // Split the screen's second clip in two; the right part continues the left one.
    auto it = std::find_if(clips.begin(), clips.end(),
                           [&](const auto& c) { return c.id == f.screenClipB; });
    it->end = 15;
    it->sourceEnd = 15;
    it->sourceLabel = "Terminal";
    clips.insert(it + 1, fixtureClip(rightID, "screen", 15, 20, 15, 20));
    const TimelineProject before = f.project;

    // Named the other way round: left and right are positions on the track.
    ASSERT_TRUE(canMergeAdjacentClips(f.project, rightID, f.screenClipB));
    EXPECT_TRUE(mergeAdjacentClips(f.project, rightID, f.screenClipB));

    auto merged = fixtures::findByID(f.project.trackClips, f.screenClipB);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->start, 10);
    EXPECT_EQ(merged->end, 20);
    EXPECT_EQ(merged->sourceStart, 10);
    EXPECT_EQ(merged->sourceEnd, 20);
    EXPECT_EQ(merged->sourceLabel, "Terminal");
    EXPECT_EQ(fixtures::findByID(f.project.trackClips, rightID), nullptr);
    EXPECT_EQ(f.project.selectedClipID, f.screenClipB);
    EXPECT_EQ(changedFields(before, f.project),
              (std::vector<std::string>{"trackClips", "selectedClipID"}));
    // The merged clip keeps its place in the list.
    EXPECT_EQ(f.project.trackClips[3].id, f.screenClipB);
}

TEST(TimelineClipMerge, ContinuityIsTestedWithinATenThousandth) {
    struct Case {
        const char* name;
        TimelineTrackClip right;
        double rightSpeed;
        bool merges;
    };
    const Case cases[] = {
        {"touching", fixtureClip(rightID, "screen", 10, 20, 10, 20), 1, true},
        {"timeline gap 0.0001", fixtureClip(rightID, "screen", 10.0001, 20, 10, 20), 1, true},
        {"timeline gap 0.0002", fixtureClip(rightID, "screen", 10.0002, 20, 10, 20), 1, false},
        {"source jump", fixtureClip(rightID, "screen", 10, 20, 12, 22), 1, false},
        {"speeds within tolerance", fixtureClip(rightID, "screen", 10, 20, 10, 20), 1.00005, true},
        {"speeds 1 and 2", fixtureClip(rightID, "screen", 10, 20, 10, 20), 2, false},
        {"other track", fixtureClip(rightID, "screen2", 10, 20, 10, 20), 1, false},
    };
    for (const auto& c : cases) {
        auto right = c.right;
        right.speed = c.rightSpeed;
        auto project = twoClips(fixtureClip(leftID, "screen", 0, 10, 0, 10), right);
        const TimelineProject before = project;
        EXPECT_EQ(canMergeAdjacentClips(project, leftID, rightID), c.merges) << c.name;
        EXPECT_EQ(mergeAdjacentClips(project, leftID, rightID), c.merges) << c.name;
        if (!c.merges) {
            EXPECT_EQ(project, before) << c.name;
            continue;
        }
        ASSERT_EQ(project.trackClips.size(), 2u) << c.name;
        EXPECT_EQ(project.trackClips[1].id, leftID);
        EXPECT_EQ(project.trackClips[1].end, 20) << c.name;
        EXPECT_EQ(project.trackClips[1].speed, 1) << "the left clip's speed";
    }
}

TEST(TimelineClipMerge, OnlyNeighboursInStartOrderMerge) {
    // The outer two touch, but a third clip lies between them in start order.
    auto project = twoClips(fixtureClip(leftID, "screen", 0, 10, 0, 10),
                            fixtureClip(rightID, "screen", 10, 20, 10, 20));
    project.trackClips.push_back(fixtureClip(fixtureID(203), "screen", 5, 6, 50, 51));
    const TimelineProject before = project;
    EXPECT_FALSE(canMergeAdjacentClips(project, leftID, rightID));
    EXPECT_FALSE(mergeAdjacentClips(project, leftID, rightID));
    EXPECT_EQ(project, before);

    // The same id twice, and an id that names no clip.
    EXPECT_FALSE(canMergeAdjacentClips(project, leftID, leftID));
    EXPECT_FALSE(canMergeAdjacentClips(project, leftID, fixtureID(250)));
}

TEST(TimelineClipMerge, TheEarlierClipInTheListNeedNotBeTheLeftOne) {
    // The later clip is listed first; the merged clip is the one that starts first.
    auto project = twoClips(fixtureClip(rightID, "screen", 10, 20, 10, 20),
                            fixtureClip(leftID, "screen", 0, 10, 0, 10));
    EXPECT_TRUE(mergeAdjacentClips(project, rightID, leftID));
    ASSERT_EQ(project.trackClips.size(), 2u);
    EXPECT_EQ(project.trackClips[1].id, leftID);
    EXPECT_EQ(project.trackClips[1].start, 0);
    EXPECT_EQ(project.trackClips[1].end, 20);
    EXPECT_EQ(project.selectedClipID, leftID);
}

}  // namespace
}  // namespace vexelo
