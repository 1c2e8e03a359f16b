/*
 * Checks the two pieces of state RecordingCoordinator publishes, the segment target and the last
 * completed segment, by counting its change signals. It also checks how
 * RecordingCompletedSegment::of derives its fields from a package and a movie path. The paths need
 * not exist on disk.
 */
#include <gtest/gtest.h>

#include "Vexelo/Agent/Sessions/RecordingCoordinator.h"

namespace vexelo::recording_coordinator_tests {

TEST(RecordingCoordinator, SettingTheSameTargetTwicePublishesOneChange) {
    RecordingCoordinator coordinator;
    int changes = 0;
    QObject::connect(&coordinator, &RecordingCoordinator::segmentTargetChanged, [&] { ++changes; });
    coordinator.setSegmentTarget(RecordingSegmentTarget{"/tmp/A.vexelo", "A"});
    coordinator.setSegmentTarget(RecordingSegmentTarget{"/tmp/A.vexelo", "A"});
    EXPECT_EQ(changes, 1);
    // The name takes part in the comparison, so a rename of the same package is a change.
    coordinator.setSegmentTarget(RecordingSegmentTarget{"/tmp/A.vexelo", "Renamed"});
    EXPECT_EQ(changes, 2);
    coordinator.setSegmentTarget(std::nullopt);
    // Already empty, so only the first of the two clears counts and the total goes from 2 to 3.
    coordinator.setSegmentTarget(std::nullopt);
    EXPECT_EQ(changes, 3);
}

TEST(RecordingCoordinator, ClearingDropsTheTargetOnlyForTheSamePackageInAnyForm) {
    struct Row {
        const char* given;
        bool clears;
    };
    // The first four spellings normalise to /tmp/A.vexelo. A folder inside the package is a
    // different path and must leave the target alone.
    for (const Row row : {Row{"/tmp/A.vexelo", true}, Row{"/tmp/A.vexelo/", true},
                          Row{"/tmp/./A.vexelo", true}, Row{"/tmp/x/../A.vexelo", true},
                          Row{"/tmp/B.vexelo", false}, Row{"/tmp/A.vexelo/assets", false}}) {
        RecordingCoordinator coordinator;
        coordinator.setSegmentTarget(RecordingSegmentTarget{"/tmp/A.vexelo", "A"});
        coordinator.clearSegmentTarget(row.given);
        EXPECT_EQ(!coordinator.segmentTarget().has_value(), row.clears) << row.given;
    }
    RecordingCoordinator empty;
    // Clearing with no target set is harmless and leaves it empty.
    empty.clearSegmentTarget("/tmp/A.vexelo");
    EXPECT_FALSE(empty.segmentTarget());
}

TEST(RecordingCoordinator, ASecondSegmentIntoTheSamePackageIsAFreshChange) {
    RecordingCoordinator coordinator;
    int changes = 0;
    QObject::connect(&coordinator, &RecordingCoordinator::lastCompletedSegmentChanged,
                     [&] { ++changes; });
    const auto segment =
        RecordingCompletedSegment::of("/tmp/A.vexelo", "/tmp/A.vexelo/assets/media/segment-1.mov");
    coordinator.setLastCompletedSegment(segment);
    // The next record-more action clears the old segment first.
    coordinator.setLastCompletedSegment(std::nullopt);
    coordinator.setLastCompletedSegment(segment);
    // Set, clear and set again make three signals, so a listener hears of the second segment
    // although it equals the first.
    EXPECT_EQ(changes, 3);
}

TEST(RecordingCompletedSegment, SidecarAndRelativePathFollowTheMovie) {
    // The trailing slash on the package must not upset the relative path. The sidecar sits beside
    // the movie, with .mov replaced by .session.json.
    const auto inside = RecordingCompletedSegment::of("/tmp/A.vexelo/",
                                                      "/tmp/A.vexelo/assets/media/segment-1F.mov");
    EXPECT_EQ(inside.sidecarURL, "/tmp/A.vexelo/assets/media/segment-1F.session.json");
    EXPECT_EQ(inside.relativePath, "assets/media/segment-1F.mov");
    // A movie outside the package has no path relative to it, so the bare file name is used.
    const auto outside = RecordingCompletedSegment::of("/tmp/A.vexelo", "/tmp/Other/segment-2.mov");
    EXPECT_EQ(outside.relativePath, "segment-2.mov");
    // A sibling whose name only starts like the package is not inside it.
    const auto sibling =
        RecordingCompletedSegment::of("/tmp/A.vexelo", "/tmp/A.vexelo2/segment-3.mov");
    EXPECT_EQ(sibling.relativePath, "segment-3.mov");
}

}  // namespace vexelo::recording_coordinator_tests
