// The recording's sound stays on its picture: after each speed change or deletion of a screen
// clip (or of its system-audio partner), the two tracks hold pieces over the same timeline ranges
// at the same speeds, and the project ends where the last clip does. Each row is run as the
// window applies its edits and, where a plan operation exists for it, as an agent's plan.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EditPlanTesting.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace linked_sound_table_tests {

constexpr const char* screen = "screen";
constexpr const char* systemAudio = "system_audio";

struct Piece {
    double start;
    double end;
    double speed;
};

enum class Action { speed, rippleDelete, liftDelete, gapRipple, multiRipple };

struct Row {
    const char* name;
    // Blade splits, each at a time on the clip of `splitTrack` that holds it.
    std::vector<double> splits;
    const char* splitTrack;
    Action action;
    // The pieces acted on, each named by a time inside it, on `actionTrack`.
    std::vector<double> targets;
    const char* actionTrack;
    double speed;
    std::vector<Piece> expected;
    double duration;
};

TimelineProject recording() {
    TimelineProject p;
    p.tracks = {TimelineTrack{.id = screen, .kind = TimelineTrackKind::screencast},
                TimelineTrack{.id = systemAudio, .kind = TimelineTrackKind::audio}};
    for (const char* track : {screen, systemAudio})
        p.trackClips.push_back(TimelineTrackClip{.id = Uuid::random(),
                                                 .trackID = track,
                                                 .start = 0,
                                                 .end = 19,
                                                 .sourceStart = 0,
                                                 .sourceEnd = 19,
                                                 .speed = 1});
    p.duration = 19;
    p.sourceDuration = 19;
    p.outPoint = 19;
    return p;
}

const TimelineTrackClip& clipAt(const TimelineProject& p, const std::string& track, double t) {
    for (const TimelineTrackClip& clip : p.trackClips)
        if (clip.trackID == track && clip.start < t && t < clip.end) return clip;
    throw std::runtime_error("no clip of " + track + " at " + std::to_string(t));
}

std::vector<Piece> pieces(const TimelineProject& p, const std::string& track) {
    std::vector<Piece> out;
    for (const TimelineTrackClip& clip : p.trackClips)
        if (clip.trackID == track) out.push_back({clip.start, clip.end, clip.speed});
    std::sort(out.begin(), out.end(),
              [](const Piece& a, const Piece& b) { return a.start < b.start; });
    return out;
}

void expectPieces(const std::vector<Piece>& actual, const std::vector<Piece>& expected,
                  const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].start, expected[i].start, 1e-9) << what << " piece " << i;
        EXPECT_NEAR(actual[i].end, expected[i].end, 1e-9) << what << " piece " << i;
        EXPECT_NEAR(actual[i].speed, expected[i].speed, 1e-9) << what << " piece " << i;
    }
}

void expectInStep(const TimelineProject& p, const Row& row, const std::string& path) {
    const std::string what = std::string(row.name) + " (" + path + ")";
    expectPieces(pieces(p, screen), row.expected, what + ", screen");
    expectPieces(pieces(p, systemAudio), row.expected, what + ", system audio");
    double lastEnd = 0;
    for (const TimelineTrackClip& clip : p.trackClips) lastEnd = std::max(lastEnd, clip.end);
    EXPECT_NEAR(p.duration, lastEnd, 1e-9) << what;
    EXPECT_NEAR(p.duration, row.duration, 1e-9) << what;
}

// As the window does it: blade splits, then the inspector's speed or the timeline's delete
// commands on the selection.
void applyAsWindow(TimelineEditorStore& store, const Row& row) {
    using Op = TimelineEditOperation;
    for (double t : row.splits)
        store.apply(Op::SplitClip{.id = clipAt(store.project(), row.splitTrack, t).id,
                                  .at = t,
                                  .mode = TimelineSplitMode::blade});
    std::vector<Uuid> targets;
    for (double t : row.targets) targets.push_back(clipAt(store.project(), row.actionTrack, t).id);
    auto selectTargets = [&] {
        TimelineSelectionSet items;
        for (const Uuid& id : targets) items.insert(TimelineSelectionItem::clip(id));
        store.apply(Op::SelectTimelineItems{.value = items});
    };
    switch (row.action) {
        case Action::speed:
            ASSERT_TRUE(store.apply(Op::SetClipSpeed{.id = targets.front(), .speed = row.speed}));
            break;
        case Action::rippleDelete:
        case Action::multiRipple:
            selectTargets();
            ASSERT_TRUE(
                store.apply(Op::DeleteSelectedTimelineItems{.mode = TimelineDeleteMode::ripple}));
            break;
        case Action::liftDelete:
            selectTargets();
            ASSERT_TRUE(
                store.apply(Op::DeleteSelectedTimelineItems{.mode = TimelineDeleteMode::lift}));
            break;
        case Action::gapRipple: {
            const TimelineTrackClip lifted =
                clipAt(store.project(), row.actionTrack, row.targets.front());
            selectTargets();
            store.apply(Op::DeleteSelectedTimelineItems{.mode = TimelineDeleteMode::lift});
            const TimelineGapSelection gap{.lane = TimelineGapLane::clip,
                                           .trackID = std::string(row.actionTrack),
                                           .start = lifted.start,
                                           .end = lifted.end};
            store.apply(Op::SelectTimelineItem{.value = TimelineSelectionItem::gap(gap)});
            ASSERT_TRUE(
                store.apply(Op::DeleteSelectedTimelineItems{.mode = TimelineDeleteMode::ripple}));
            break;
        }
    }
}

std::string clipOperation(const std::string& type, const Uuid& id, const std::string& more) {
    return R"({"type":")" + type + R"(","clipID":")" + id.uuidString() + "\"" + more + "}";
}

// As an agent does it: one plan per step, each naming the clip it finds in the project.
void applyAsPlans(TimelineEditorStore& store, const Row& row) {
    for (double t : row.splits) {
        const Uuid id = clipAt(store.project(), row.splitTrack, t).id;
        test::applyPlan(
            test::planOf({clipOperation("splitClip", id, R"(,"time":)" + std::to_string(t))}),
            store);
    }
    const Uuid id = clipAt(store.project(), row.actionTrack, row.targets.front()).id;
    std::string operation;
    if (row.action == Action::speed)
        operation = clipOperation("setClipSpeed", id, R"(,"speed":)" + std::to_string(row.speed));
    else
        operation = clipOperation("deleteClip", id,
                                  row.action == Action::rippleDelete ? R"(,"mode":"ripple")" : "");
    test::applyPlan(test::planOf({operation}), store);
}

TEST(LinkedSound, PartnerPiecesCoverTheSameRangesAtTheSameSpeeds) {
    const std::vector<Row> rows = {
        {"2x on the last part after a split",
         {12.7},
         screen,
         Action::speed,
         {15},
         screen,
         2,
         {{0, 12.7, 1}, {12.7, 15.85, 2}},
         15.85},
        {"2x on the first part",
         {6},
         screen,
         Action::speed,
         {3},
         screen,
         2,
         {{0, 3, 2}, {3, 16, 1}},
         16},
        {"0.5x in the middle",
         {6, 9},
         screen,
         Action::speed,
         {7},
         screen,
         0.5,
         {{0, 6, 1}, {6, 12, 0.5}, {12, 22, 1}},
         22},
        {"ripple delete of a middle piece",
         {12, 13},
         screen,
         Action::rippleDelete,
         {12.5},
         screen,
         1,
         {{0, 12, 1}, {12, 18, 1}},
         18},
        {"lift delete of a middle piece",
         {12, 13},
         screen,
         Action::liftDelete,
         {12.5},
         screen,
         1,
         {{0, 12, 1}, {13, 19, 1}},
         19},
        {"a gap ripple after a lift",
         {12, 13},
         screen,
         Action::gapRipple,
         {12.5},
         screen,
         1,
         {{0, 12, 1}, {12, 18, 1}},
         18},
        {"ripple delete of two selected pieces",
         {2, 3, 12, 13},
         screen,
         Action::multiRipple,
         {2.5, 12.5},
         screen,
         1,
         {{0, 2, 1}, {2, 11, 1}, {11, 17, 1}},
         17},
        {"ripple delete of a system-audio piece",
         {12, 13},
         systemAudio,
         Action::rippleDelete,
         {12.5},
         systemAudio,
         1,
         {{0, 12, 1}, {12, 18, 1}},
         18},
    };
    for (const Row& row : rows) {
        {
            TimelineEditorStore store(recording());
            applyAsWindow(store, row);
            expectInStep(store.project(), row, "window");
        }
        // Gaps and multi-selections have no plan operation.
        if (row.action == Action::gapRipple || row.action == Action::multiRipple) continue;
        TimelineEditorStore store(recording());
        applyAsPlans(store, row);
        expectInStep(store.project(), row, "plan");
    }
}

TEST(LinkedSound, MicrophoneWithoutWebcamStaysItsOwnTrack) {
    TimelineProject p = recording();
    p.tracks.push_back(TimelineTrack{.id = "microphone", .kind = TimelineTrackKind::audio});
    p.trackClips.push_back(TimelineTrackClip{.id = Uuid::random(),
                                             .trackID = "microphone",
                                             .start = 0,
                                             .end = 19,
                                             .sourceStart = 0,
                                             .sourceEnd = 19,
                                             .speed = 1});
    TimelineEditorStore store(p);
    const Uuid mic = clipAt(store.project(), "microphone", 5).id;
    store.apply(
        TimelineEditOperation::SplitClip{.id = mic, .at = 6, .mode = TimelineSplitMode::blade});
    ASSERT_TRUE(store.apply(TimelineEditOperation::SetClipSpeed{.id = mic, .speed = 2}));
    expectPieces(pieces(store.project(), "microphone"), {{0, 3, 2}, {3, 16, 1}}, "microphone");
    expectPieces(pieces(store.project(), screen), {{0, 19, 1}}, "screen");
    expectPieces(pieces(store.project(), systemAudio), {{0, 19, 1}}, "system audio");
}

}  // namespace linked_sound_table_tests
}  // namespace vexelo
