// The tracks of one take stay with its picture: after each speed change or deletion of a screen
// clip, the system audio, microphone and webcam hold pieces over the same timeline ranges at the
// same speeds; an edit of a sound or camera clip carries to its partner only; a voice-over take
// stays where it was. Each row runs with and without a webcam, as the window applies its edits
// and, where a plan operation exists for it, as an agent's plan; both give the same timeline, and
// one undo brings back the clips as they were before the edit.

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
constexpr const char* microphone = "microphone";
constexpr const char* webcam = "webcam";
constexpr const char* voiceOver = "vuz_audio";
constexpr const char* voiceOverCamera = "vuz_webcam";

struct Piece {
    double start;
    double end;
    double speed;
};

enum class Action { speed, rippleDelete, liftDelete, gapRipple, multiRipple };

// Which tracks follow the edited one: the whole take, or the pair of the edited track.
enum class Followers { take, screenAndSystemAudio, microphoneAndWebcam };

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
    Followers followers;
    std::vector<Piece> expected;
    double duration;
};

TimelineTrackClip wholeClip(const std::string& track, double start, double end,
                            std::optional<std::string> media = std::nullopt) {
    return TimelineTrackClip{.id = Uuid::random(),
                             .trackID = track,
                             .start = start,
                             .end = end,
                             .sourceStart = 0,
                             .sourceEnd = end - start,
                             .speed = 1,
                             .mediaRelativePath = std::move(media)};
}

// A 19 s take with its tracks in the order a loaded project has them (the voice-over camera
// sorts before the recorded one), and a voice-over take with camera at 4…8.
TimelineProject recording(bool withWebcam) {
    using Kind = TimelineTrackKind;
    TimelineProject p;
    p.tracks.push_back({.id = screen, .kind = Kind::screencast});
    p.tracks.push_back({.id = voiceOverCamera, .kind = Kind::webcam, .source = "vuz"});
    if (withWebcam) p.tracks.push_back({.id = webcam, .kind = Kind::webcam, .source = "Camera"});
    p.tracks.push_back({.id = microphone, .kind = Kind::audio, .source = "Default Mic"});
    p.tracks.push_back({.id = systemAudio, .kind = Kind::audio, .source = "Computer Audio"});
    p.tracks.push_back({.id = voiceOver, .kind = Kind::audio, .source = "vuz"});
    for (const TimelineTrack& track : p.tracks) {
        if (track.source == "vuz")
            p.trackClips.push_back(wholeClip(track.id, 4, 8, "vuz/take-1.mov"));
        else
            p.trackClips.push_back(wholeClip(track.id, 0, 19));
    }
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

bool follows(const Row& row, const std::string& track) {
    switch (row.followers) {
        case Followers::take:
            return track == screen || track == systemAudio || track == microphone ||
                   track == webcam;
        case Followers::screenAndSystemAudio:
            return track == screen || track == systemAudio;
        case Followers::microphoneAndWebcam:
            return track == microphone || track == webcam;
    }
    return false;
}

void expectInStep(const TimelineProject& p, const Row& row, const std::string& path) {
    for (const TimelineTrack& track : p.tracks) {
        const std::string what = std::string(row.name) + " (" + path + "), " + track.id;
        if (track.source == "vuz")
            expectPieces(pieces(p, track.id), {{4, 8, 1}}, what);
        else if (follows(row, track.id))
            expectPieces(pieces(p, track.id), row.expected, what);
        else
            expectPieces(pieces(p, track.id), {{0, 19, 1}}, what);
    }
    double lastEnd = 0;
    for (const TimelineTrackClip& clip : p.trackClips) lastEnd = std::max(lastEnd, clip.end);
    EXPECT_NEAR(p.duration, lastEnd, 1e-9) << row.name << " (" << path << ")";
    EXPECT_NEAR(p.duration, row.duration, 1e-9) << row.name << " (" << path << ")";
}

// Every track's pieces, to set one path's timeline beside another's.
std::vector<std::vector<Piece>> timeline(const TimelineProject& p) {
    std::vector<std::vector<Piece>> all;
    for (const TimelineTrack& track : p.tracks) all.push_back(pieces(p, track.id));
    return all;
}

void expectSameTimeline(const TimelineProject& a, const TimelineProject& b,
                        const std::string& what) {
    const auto left = timeline(a);
    const auto right = timeline(b);
    ASSERT_EQ(left.size(), right.size()) << what;
    for (std::size_t i = 0; i < left.size(); ++i)
        expectPieces(left[i], right[i], what + ", " + a.tracks[i].id);
    EXPECT_NEAR(a.duration, b.duration, 1e-9) << what;
}

std::vector<TimelineTrackClip> clipsOf(const TimelineProject& p) {
    return {p.trackClips.begin(), p.trackClips.end()};
}

// As the window does it: blade splits, then the inspector's speed or the timeline's delete
// commands on the selection. `beforeEdit` is the project as the last edit found it.
void applyAsWindow(TimelineEditorStore& store, const Row& row, TimelineProject& beforeEdit) {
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
    beforeEdit = store.project();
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
            beforeEdit = store.project();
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
void applyAsPlans(TimelineEditorStore& store, const Row& row, TimelineProject& beforeEdit) {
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
    beforeEdit = store.project();
    test::applyPlan(test::planOf({operation}), store);
}

TEST(LinkedSound, TheTakesPiecesCoverTheSameRangesAtTheSameSpeeds) {
    using F = Followers;
    const std::vector<Row> rows = {
        {"2x on a middle piece",
         {6, 9},
         screen,
         Action::speed,
         {7},
         screen,
         2,
         F::take,
         {{0, 6, 1}, {6, 7.5, 2}, {7.5, 17.5, 1}},
         17.5},
        {"2x on the last part after a split",
         {12.7},
         screen,
         Action::speed,
         {15},
         screen,
         2,
         F::take,
         {{0, 12.7, 1}, {12.7, 15.85, 2}},
         15.85},
        {"2x on the first part",
         {6},
         screen,
         Action::speed,
         {3},
         screen,
         2,
         F::take,
         {{0, 3, 2}, {3, 16, 1}},
         16},
        {"0.5x in the middle",
         {6, 9},
         screen,
         Action::speed,
         {7},
         screen,
         0.5,
         F::take,
         {{0, 6, 1}, {6, 12, 0.5}, {12, 22, 1}},
         22},
        {"ripple delete of a middle piece",
         {12, 13},
         screen,
         Action::rippleDelete,
         {12.5},
         screen,
         1,
         F::take,
         {{0, 12, 1}, {12, 18, 1}},
         18},
        {"lift delete of a middle piece",
         {12, 13},
         screen,
         Action::liftDelete,
         {12.5},
         screen,
         1,
         F::take,
         {{0, 12, 1}, {13, 19, 1}},
         19},
        {"a gap ripple after a lift",
         {12, 13},
         screen,
         Action::gapRipple,
         {12.5},
         screen,
         1,
         F::take,
         {{0, 12, 1}, {12, 18, 1}},
         18},
        {"ripple delete of two selected pieces",
         {2, 3, 12, 13},
         screen,
         Action::multiRipple,
         {2.5, 12.5},
         screen,
         1,
         F::take,
         {{0, 2, 1}, {2, 11, 1}, {11, 17, 1}},
         17},
        // An edit of a sound track carries to its partner only; the microphone keeps its length.
        {"ripple delete of a system-audio piece",
         {12, 13},
         systemAudio,
         Action::rippleDelete,
         {12.5},
         systemAudio,
         1,
         F::screenAndSystemAudio,
         {{0, 12, 1}, {12, 18, 1}},
         19},
        // A cough lifted from the microphone alone (and its webcam when there is one).
        {"lift delete of a microphone piece",
         {12, 13},
         microphone,
         Action::liftDelete,
         {12.5},
         microphone,
         1,
         F::microphoneAndWebcam,
         {{0, 12, 1}, {13, 19, 1}},
         19},
        {"2x on a microphone piece",
         {6, 9},
         microphone,
         Action::speed,
         {7},
         microphone,
         2,
         F::microphoneAndWebcam,
         {{0, 6, 1}, {6, 7.5, 2}, {7.5, 17.5, 1}},
         19},
    };
    for (const bool withWebcam : {true, false}) {
        for (const Row& row : rows) {
            const std::string what =
                std::string(row.name) + (withWebcam ? " with a webcam" : " without a webcam");
            SCOPED_TRACE(what);
            TimelineProject beforeEdit;
            TimelineEditorStore window(recording(withWebcam));
            applyAsWindow(window, row, beforeEdit);
            expectInStep(window.project(), row, "window");
            const TimelineProject edited = window.project();
            window.undo();
            EXPECT_EQ(clipsOf(window.project()), clipsOf(beforeEdit)) << what << ", undo";
            EXPECT_NEAR(window.project().duration, beforeEdit.duration, 1e-9) << what;

            // Gaps and multi-selections have no plan operation.
            if (row.action == Action::gapRipple || row.action == Action::multiRipple) continue;
            TimelineEditorStore agent(recording(withWebcam));
            applyAsPlans(agent, row, beforeEdit);
            expectInStep(agent.project(), row, "plan");
            expectSameTimeline(agent.project(), edited, what + ", plan beside window");
            agent.undo();
            EXPECT_EQ(clipsOf(agent.project()), clipsOf(beforeEdit)) << what << ", plan undo";
        }
    }
}

// The subtitles follow the narration once: the microphone's cut ripples them, the screen's
// does not ripple them again.
TEST(LinkedSound, SubtitlesFollowTheNarrationOfADeletedScreenPiece) {
    for (const TimelineDeleteMode mode : {TimelineDeleteMode::ripple, TimelineDeleteMode::lift}) {
        const bool ripple = mode == TimelineDeleteMode::ripple;
        SCOPED_TRACE(ripple ? "ripple" : "lift");
        TimelineProject p = recording(false);
        p.subtitleSegments = {
            TimelineSubtitleSegment{.id = Uuid::random(), .start = 12.2, .end = 12.8, .text = "a"},
            TimelineSubtitleSegment{.id = Uuid::random(), .start = 14, .end = 15, .text = "b"}};
        TimelineEditorStore store(p);
        using Op = TimelineEditOperation;
        for (double t : {12.0, 13.0})
            store.apply(Op::SplitClip{.id = clipAt(store.project(), screen, t - 0.5).id,
                                      .at = t,
                                      .mode = TimelineSplitMode::blade});
        store.apply(Op::SelectClip{.value = clipAt(store.project(), screen, 12.5).id});
        ASSERT_TRUE(store.apply(Op::DeleteSelectedClip{.mode = mode}));
        const auto& subtitles = store.project().subtitleSegments;
        ASSERT_EQ(subtitles.size(), 1u);
        const double shift = ripple ? 1 : 0;
        EXPECT_NEAR(subtitles[0].start, 14 - shift, 1e-9);
        EXPECT_NEAR(subtitles[0].end, 15 - shift, 1e-9);
    }
}

}  // namespace linked_sound_table_tests
}  // namespace vexelo
