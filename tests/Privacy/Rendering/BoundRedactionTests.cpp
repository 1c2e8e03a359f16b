#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PrivacyRenderingTestSupport.h"
#include "Reducer/ReducerTestSupport.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/TimelineRecordedFrame.h"
#include "Vexelo/Privacy/Rendering/TimelineRedactionRenderer.h"

namespace vexelo {
namespace bound_redaction_tests {

using namespace privacy_rendering_test_support;

const TimelineNormalizedRect early{0.1, 0.1, 0.2, 0.1};
const TimelineNormalizedRect later{0.5, 0.6, 0.2, 0.1};

TimelineTrackClip screenClip(int n, double start, double end, double sourceStart,
                             std::optional<std::string> media = std::nullopt) {
    TimelineTrackClip c;
    c.id = Uuid::fromString("00000000-0000-0000-0000-0000000001" + std::to_string(10 + n)).value();
    c.trackID = "screen";
    c.start = start;
    c.end = end;
    c.sourceStart = sourceStart;
    c.sourceEnd = sourceStart + (end - start);
    c.mediaRelativePath = std::move(media);
    return c;
}

// The primary recording in two clips, 0…5 and 5…15 of its 20 seconds, and one redaction over
// 8…12 with a sample at 8 and one at 10, bound to the frames that span shows.
TimelineProject laidOutProject() {
    TimelineProject p = projectWithRedactions({redaction(
        8, 12, {sampleAt(8, early), sampleAt(10, later)}, TimelineRedactionOrigin::manual)});
    p.packageURL = "/projects/Demo.vexelo";
    p.mediaURL = "/projects/Demo.vexelo/assets/recording.mov";
    p.sourceDuration = 20;
    p.duration = 20;
    TimelineTrack screen;
    screen.id = "screen";
    screen.kind = TimelineTrackKind::screencast;
    screen.isVisible = true;
    p.tracks = {screen};
    p.trackClips = {screenClip(1, 0, 5, 0), screenClip(2, 5, 15, 5)};
    p.redactionDetections = {boundToRecordedFrames(p, p.redactionDetections[0])};
    return p;
}

std::optional<TimelineNormalizedRect> regionAt(const TimelineProject& p, double t) {
    const auto active = TimelineRedactionRenderer::activeRedactions(p, t);
    if (active.empty()) return std::nullopt;
    return active.front().region;
}

TEST(BoundRedaction, ItIsBoundToTheMovieAndSecondsItsSpanShows) {
    const TimelineRedactionDetection d = laidOutProject().redactionDetections[0];
    EXPECT_EQ(d.sourceMedia, "assets/recording.mov");
    ASSERT_TRUE(d.sourceRanges);
    EXPECT_EQ(*d.sourceRanges, (std::vector<TimelineSampleTimeRange>{{8, 12}}));
    ASSERT_EQ(d.samples.size(), 2u);
    EXPECT_EQ(d.samples[0].sourceTime, 8);
    EXPECT_EQ(d.samples[1].sourceTime, 10);

    // Over a gap nothing is recorded under it: it stays on the timeline.
    TimelineProject gap = laidOutProject();
    gap.trackClips = {screenClip(1, 0, 5, 0)};
    const TimelineRedactionDetection unbound = boundToRecordedFrames(gap, d);
    EXPECT_FALSE(unbound.sourceMedia);
    EXPECT_FALSE(unbound.samples[0].sourceTime);
}

TEST(BoundRedaction, ItCoversItsFramesWhereverTheClipsNowShowThem) {
    TimelineProject p = laidOutProject();
    // The first clip cut out and the second moved to the start, the redaction's own times left as
    // they were: the frames of 8…12 s now play at 3…7 s.
    p.trackClips = {screenClip(2, 0, 10, 5)};
    struct Row {
        double t;
        std::optional<TimelineNormalizedRect> region;
    };
    const Row rows[] = {
        {3, early},           // the second it was first seen on
        {5.5, later},         // past the second sample (10 s)
        {6.9, later},         // 11.9 s, still inside
        {2.5, std::nullopt},  // 7.5 s, before its frames
        {8, std::nullopt},    // 13 s: where its timeline span lies, but other frames
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.t);
        const auto got = regionAt(p, r.t);
        ASSERT_EQ(got.has_value(), r.region.has_value());
        if (got) {
            EXPECT_EQ(*got, *r.region);
        }
    }
    // Bound across a cut between pieces shown out of order, it covers each piece's seconds and
    // not those between them.
    TimelineProject shuffled = laidOutProject();
    shuffled.trackClips = {screenClip(1, 0, 5, 10), screenClip(2, 5, 10, 0)};
    TimelineRedactionDetection across =
        redaction(3, 7, {sampleAt(3, early)}, TimelineRedactionOrigin::manual);
    across = boundToRecordedFrames(shuffled, across);
    ASSERT_TRUE(across.sourceRanges);
    EXPECT_EQ(*across.sourceRanges, (std::vector<TimelineSampleTimeRange>{{0, 2}, {13, 15}}));
    shuffled.redactionDetections = {across};
    shuffled.trackClips = {screenClip(3, 0, 20, 0)};
    EXPECT_TRUE(regionAt(shuffled, 1));
    EXPECT_FALSE(regionAt(shuffled, 7));
    EXPECT_TRUE(regionAt(shuffled, 14));

    // Shown twice (a duplicated clip), its frames are covered both times.
    p.trackClips = {screenClip(2, 0, 10, 5), screenClip(3, 10, 20, 5)};
    EXPECT_TRUE(regionAt(p, 3));
    EXPECT_TRUE(regionAt(p, 13));
}

std::vector<TimelineRedactionRenderer::ActiveRedaction> activeAt(const TimelineProject& p,
                                                                 double t) {
    return TimelineRedactionRenderer::activeRedactions(p, t);
}

// The second clip cut at 10 s and its right half moved to 20…25: the redaction over 8…12 splits
// into 8…10 (frames 8…10 s) and 20…22 (frames 10…12 s). Each piece hides its own frames, once,
// and removing either leaves the other's frames hidden.
TEST(BoundRedaction, APieceSplitOffByAMoveHidesOnlyItsOwnFrames) {
    TimelineProject split = laidOutProject();
    split.duration = split.outPoint = 30;
    const Uuid original = split.redactionDetections[0].id;
    const Uuid left = split.trackClips[1].id;
    ASSERT_TRUE(reducertest::reduceEdit(
        split,
        TimelineEditOperation::SplitClip{.id = left, .at = 10, .mode = TimelineSplitMode::blade}));
    const auto right = std::find_if(split.trackClips.begin(), split.trackClips.end(),
                                    [](const TimelineTrackClip& c) { return c.start == 10; });
    ASSERT_NE(right, split.trackClips.end());
    ASSERT_TRUE(reducertest::reduceEdit(
        split, TimelineEditOperation::SetClipRange{.id = right->id,
                                                   .start = 20,
                                                   .end = 25,
                                                   .snap = false,
                                                   .mode = TimelineClipEditMode::move}));
    ASSERT_EQ(split.redactionDetections.size(), 2u);
    const TimelineRedactionDetection kept = split.redactionDetections[0];
    const TimelineRedactionDetection moved = split.redactionDetections[1];
    ASSERT_EQ(kept.id, original);
    ASSERT_NE(moved.id, original);
    EXPECT_EQ(kept.sourceRanges, (std::vector<TimelineSampleTimeRange>{{8, 10}}));
    EXPECT_EQ(moved.sourceRanges, (std::vector<TimelineSampleTimeRange>{{10, 12}}));

    struct Row {
        double t;
        std::optional<Uuid> by;
        std::optional<TimelineNormalizedRect> region;
    };
    const auto expectDrawn = [](const TimelineProject& p, std::initializer_list<Row> rows) {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.t);
            const auto active = activeAt(p, r.t);
            ASSERT_EQ(active.size(), r.by ? 1u : 0u);
            if (!r.by) continue;
            EXPECT_EQ(active[0].detectionID, *r.by);
            EXPECT_EQ(active[0].region, *r.region);
        }
    };
    expectDrawn(split, {{9, original, early}, {21, moved.id, later}, {21.9, moved.id, later}});

    TimelineProject withoutMoved = split;
    ASSERT_TRUE(reducertest::reduceEdit(
        withoutMoved, TimelineEditOperation::DeleteRedactionDetection{.id = moved.id}));
    expectDrawn(withoutMoved, {{9, original, early}, {21, std::nullopt, std::nullopt}});
    TimelineProject withoutKept = split;
    ASSERT_TRUE(reducertest::reduceEdit(
        withoutKept, TimelineEditOperation::DeleteRedactionDetection{.id = original}));
    expectDrawn(withoutKept, {{9, std::nullopt, std::nullopt}, {21, moved.id, later}});
}

TEST(BoundRedaction, OnlyTheMovieItWasFoundOnIsCovered) {
    TimelineProject p = laidOutProject();
    // The same stretch of time now shows another movie at the same seconds.
    p.trackClips = {screenClip(1, 0, 5, 0), screenClip(2, 5, 15, 5, "assets/media/segment-1.mov")};
    EXPECT_FALSE(regionAt(p, 8));
    // The primary recording named by its own path, however spelled, is the same movie.
    p.trackClips = {screenClip(1, 0, 5, 0), screenClip(2, 5, 15, 5, " assets/./recording.mov ")};
    EXPECT_EQ(regionAt(p, 8), early);
    // A hidden screen track shows nothing, so nothing of it is covered.
    p.tracks[0].isVisible = false;
    EXPECT_FALSE(regionAt(p, 8));
}

TEST(BoundRedaction, AFileWithoutTheBindingIsMatchedOnTheTimelineAsBefore) {
    TimelineProject p = laidOutProject();
    JSON stored = p.redactionDetections[0].toJSON();
    // What a file written before the binding holds.
    for (const char* key : {"sourceMedia", "sourceRanges"}) stored.erase(key);
    for (JSON& sample : stored["samples"]) sample.erase("sourceTime");
    const auto old = decodeJSON<TimelineRedactionDetection>(stored);
    EXPECT_FALSE(old.sourceMedia);
    p.redactionDetections = {old};
    // Its timeline span is what it covers, whatever the clips show there.
    p.trackClips = {screenClip(2, 0, 10, 5)};
    EXPECT_EQ(regionAt(p, 8), early);
    EXPECT_FALSE(regionAt(p, 3));

    // The binding itself is written and read back.
    const TimelineRedactionDetection bound = laidOutProject().redactionDetections[0];
    EXPECT_EQ(decodeJSON<TimelineRedactionDetection>(bound.toJSON()), bound);
}

}  // namespace bound_redaction_tests
}  // namespace vexelo
