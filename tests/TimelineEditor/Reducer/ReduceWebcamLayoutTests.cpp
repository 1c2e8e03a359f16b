/*
 * Checks how reduceEdit applies the webcam layout operations to a TimelineProject. Tests start
 * from recordedProject, often put hand-built segments on the layout lane, run operations through
 * reduceEdit and then read the same project, which is edited in place. The returned bool is
 * checked apart from the project's state, because the two can disagree: a selection reports false
 * yet changes a field, and a delete that matches nothing reports true. Tests that must prove
 * nothing else moved compare whole projects, either with == or with changedFields against a
 * hand-edited copy.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Reducer/ReducerTestSupport.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using Mode = TimelineClipEditMode;
using Transition = TimelineWebcamLayoutTransition;
using Direction = TimelineWebcamLayoutSlideDirection;
using fixtures::changedFields;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using fixtures::spans;
using reducertest::reduceEdit;

using reducertest::nan;

using Spans = std::vector<std::pair<double, double>>;

// A 20 s project recorded with the webcam as a 0.2 circle in the top-left corner, on a 16:9
// output, without a webcam layout track.
TimelineProject recordedProject() {
    TimelineProject p;
    // Source length, edited length and out point start out equal, so the 20 s end that the tests
    // expect does not depend on which of them an edit reads.
    p.duration = p.sourceDuration = p.outPoint = 20;
    p.playhead = 4;
    // None of these tracks is of the webcamLayout kind, so layoutTrack gives null until an edit or
    // a test adds one.
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast),
                fixtureTrack("webcam", TimelineTrackKind::webcam),
                fixtureTrack("microphone", TimelineTrackKind::audio, "Microphone")};
    // This keyframe is where a new layout segment takes its look from when no layout segment
    // supplies one: circle, 0.2, corner radius 12 and the topLeft corner.
    TimelineWebcamStyleKeyframe style;
    style.id = fixtureID(60);
    style.shape = "circle";
    style.position = "topLeft";
    style.size = 0.2;
    style.cornerRadius = 12;
    p.webcamStyleKeyframes = {style};
    return p;
}

// The look set here differs from recordedProject's style keyframe in shape, size, corner radius
// and position, so a test can tell which of the two a new segment copied. Transitions, opacity and
// visibility keep the type's defaults.
TimelineWebcamLayoutSegment segment(std::uint8_t id, double start, double end) {
    TimelineWebcamLayoutSegment s;
    s.id = fixtureID(id);
    s.start = start;
    s.end = end;
    s.positionX = 0.25;
    s.positionY = 0.75;
    s.size = 0.3;
    s.shape = "roundedRect";
    s.cornerRadius = 5;
    return s;
}

// Returns a pointer into the project's own track list, or null when there is no layout track. Read
// it before the project is edited again.
const TimelineTrack* layoutTrack(const TimelineProject& p) {
    for (const auto& t : p.tracks)
        if (t.kind == TimelineTrackKind::webcamLayout) return &t;
    return nullptr;
}

// Follows one project through enabling, enabling again and disabling. The first step must build
// segment, selection and track from the style keyframe alone, since the project starts without any
// of them.
TEST(ReduceWebcamLayout, EnablingCreatesOneSegmentWithTheCurrentLook) {
    TimelineProject p = recordedProject();
    EXPECT_TRUE(reduceEdit(p, Op::SetWebcamLayoutEnabled{.value = true}));
    EXPECT_TRUE(p.webcamLayoutEnabled);
    ASSERT_EQ(p.webcamLayoutSegments.size(), 1u);
    // This refers into the project's lane, so every check through it has to come before the next
    // reduceEdit call.
    const TimelineWebcamLayoutSegment& s = p.webcamLayoutSegments[0];
    EXPECT_EQ(s.start, 0);
    EXPECT_EQ(s.end, 20);
    // The top-left corner of a 0.2 picture on 16:9, 0.03 from the edges.
    EXPECT_NEAR(s.positionX, 0.13, 1e-12);
    // The position is the picture's centre. Across, 0.13 is half the size plus the margin, 0.1 +
    // 0.03. Down, the same margin is scaled by the aspect ratio: 0.1 + 0.03 × 16/9 = 0.1533.
    EXPECT_NEAR(s.positionY, 0.15333333333333332, 1e-12);
    EXPECT_EQ(s.size, 0.2);
    EXPECT_EQ(s.shape, "circle");
    EXPECT_EQ(s.opacity, 1);
    EXPECT_EQ(s.cornerRadius, 12);
    EXPECT_TRUE(s.isVisible);
    EXPECT_FALSE(s.isFullFrame);
    EXPECT_EQ(s.transitionIn, Transition::cut);
    EXPECT_EQ(s.transitionInDirection, Direction::right);
    EXPECT_EQ(s.transitionInDuration, 0.3);
    EXPECT_EQ(s.transitionOut, Transition::cut);
    EXPECT_EQ(s.transitionOutDirection, Direction::left);
    EXPECT_EQ(s.transitionOutDuration, 0.3);
    EXPECT_EQ(p.selectedWebcamLayoutSegmentID, s.id);
    const TimelineTrack* track = layoutTrack(p);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->id, "webcam_layout");
    EXPECT_TRUE(track->isVisible);
    // In lane order: after the webcam, before the audio.
    EXPECT_EQ(p.tracks[2].id, "webcam_layout");

    // The snapshot shows that enabling twice is idempotent: true is reported again, but no second
    // segment or track appears and the selection stays.
    const TimelineProject enabled = p;
    EXPECT_TRUE(reduceEdit(p, Op::SetWebcamLayoutEnabled{.value = true}));
    EXPECT_EQ(p, enabled);

    EXPECT_TRUE(reduceEdit(p, Op::SetWebcamLayoutEnabled{.value = false}));
    EXPECT_FALSE(p.webcamLayoutEnabled);
    // Disabling only has to drop the flag. The segments stay on the lane, so a later enable finds
    // them again.
    EXPECT_EQ(p.webcamLayoutSegments, enabled.webcamLayoutSegments);
}

// With a segment already on the lane, enabling adds none and selects none. The expected project is
// a copy with just the flag and the lane's visibility changed, so a difference in another field
// would be listed by changedFields.
TEST(ReduceWebcamLayout, EnablingRevealsAHiddenLaneAndKeepsItsSegments) {
    TimelineProject p = recordedProject();
    auto track = fixtureTrack("webcam_layout", TimelineTrackKind::webcamLayout);
    track.isVisible = false;
    // The track goes last, after the audio, and the expected project keeps it there: enabling does
    // not move an existing lane into lane order.
    p.tracks.push_back(track);
    p.webcamLayoutSegments = {segment(1, 2, 5)};
    TimelineProject expected = p;
    expected.webcamLayoutEnabled = true;
    expected.tracks.back().isVisible = true;
    EXPECT_TRUE(reduceEdit(p, Op::SetWebcamLayoutEnabled{.value = true}));
    EXPECT_EQ(changedFields(expected, p), std::vector<std::string>{});
}

// Only X has a custom value. It is stored as it is, while Y still falls back to the topLeft
// corner's 0.1533, so one coordinate set alone must not switch off the default of the other.
TEST(ReduceWebcamLayout, DefaultPositionTakesEachCustomCoordinateOnItsOwn) {
    TimelineProject p = recordedProject();
    p.webcamPipPositionX = 0.4;
    ASSERT_TRUE(reduceEdit(p, Op::SetWebcamLayoutEnabled{.value = true}));
    EXPECT_EQ(p.webcamLayoutSegments[0].positionX, 0.4);
    EXPECT_NEAR(p.webcamLayoutSegments[0].positionY, 0.15333333333333332, 1e-12);
}

TEST(ReduceWebcamLayout, AddedSegmentIsFiveSecondsAroundTheTime) {
    struct Row {
        const char* name;
        double duration, at, start, end;
    };
    // The 5 s window is centred on the time and then shifted, not cut, to fit. At 1 it would be
    // -1.5 to 3.5 and becomes 0 to 5; at 19 it would be 16.5 to 21.5 and becomes 15 to 20. A 3 s
    // project is shorter than the window and is filled whole.
    const Row rows[] = {
        {"in the middle", 20, 10, 7.5, 12.5}, {"near the start", 20, 1, 0, 5},
        {"near the end", 20, 19, 15, 20},     {"short project", 3, 2, 0, 3},
        {"not a number", 20, nan, 0, 5},      {"past the end", 20, 50, 15, 20},
    };
    for (const Row& row : rows) {
        TimelineProject p = recordedProject();
        p.duration = p.sourceDuration = p.outPoint = row.duration;
        p.playhead = 0;
        // The existing segment starts at 0, as the new one does in three of the rows. The new one
        // is still expected at index 1, so on equal starts it sorts after the old one, and
        // overlapping it is allowed.
        p.webcamLayoutSegments = {segment(1, 0, 0.5)};
        EXPECT_TRUE(reduceEdit(p, Op::AddWebcamLayoutSegment{.at = row.at})) << row.name;
        ASSERT_EQ(p.webcamLayoutSegments.size(), 2u) << row.name;
        const TimelineWebcamLayoutSegment& added = p.webcamLayoutSegments[1];
        EXPECT_EQ(added.start, row.start) << row.name;
        EXPECT_EQ(added.end, row.end) << row.name;
        EXPECT_EQ(added.transitionIn, Transition::fade) << row.name;
        EXPECT_EQ(added.transitionOut, Transition::fade) << row.name;
        EXPECT_EQ(added.transitionInDirection, Direction::right) << row.name;
        EXPECT_EQ(added.transitionOutDirection, Direction::left) << row.name;
        // The look comes from the style keyframe and not from segment 1's roundedRect, even in the
        // row whose time counts as 0 and so falls inside segment 1. The next test turns
        // webcamLayoutEnabled on and gets the segment's look instead.
        EXPECT_EQ(added.shape, "circle") << row.name;
        EXPECT_EQ(p.selectedWebcamLayoutSegmentID, added.id) << row.name;
        EXPECT_NE(layoutTrack(p), nullptr) << row.name;
    }
}

TEST(ReduceWebcamLayout, AddedSegmentTakesTheLookOfTheLayoutAtItsTime) {
    TimelineProject p = recordedProject();
    p.webcamLayoutEnabled = true;
    // The segment covers 5 s and has cut transitions at both ends, so the look at that time is its
    // plain stored one. The new segment is 2.5 to 7.5 and therefore sorts to index 1.
    TimelineWebcamLayoutSegment cut = segment(1, 0, 10);
    cut.transitionIn = Transition::cut;
    cut.transitionOut = Transition::cut;
    p.webcamLayoutSegments = {cut};
    ASSERT_TRUE(reduceEdit(p, Op::AddWebcamLayoutSegment{.at = 5}));
    const TimelineWebcamLayoutSegment& added = p.webcamLayoutSegments[1];
    EXPECT_EQ(added.positionX, 0.25);
    EXPECT_EQ(added.positionY, 0.75);
    EXPECT_EQ(added.size, 0.3);
    EXPECT_EQ(added.shape, "roundedRect");
    EXPECT_EQ(added.cornerRadius, 5);
}

TEST(ReduceWebcamLayout, RangeEditsKeepToTheirNeighbours) {
    struct Row {
        const char* name;
        Op::SetWebcamLayoutSegmentRange request;
        double start, end;
    };
    // Segments 0…5, 6…8 (edited) and 12…14 on a 20 s project.
    const Uuid id = fixtureID(2);
    // A move keeps its length and shifts: 10 to 13 becomes 9 to 12. A trim stops only the trimmed
    // edge, and the minimum is not restored afterwards: 4 to 5.05 becomes 5 to 5.05, just 0.05 s
    // long. In the last row NaN counts as 0 and that start stays, although segment 1 ends at 5,
    // because trimEnd holds only the end against its neighbour.
    const Row rows[] = {
        {"move with swapped ends", {.id = id, .start = 9, .end = 7, .mode = Mode::move}, 7, 9},
        {"move keeps 0.08 s", {.id = id, .start = 7, .end = 7.01, .mode = Mode::move}, 7, 7.08},
        {"move into the next segment",
         {.id = id, .start = 10, .end = 13, .mode = Mode::move},
         9,
         12},
        {"move into the previous segment",
         {.id = id, .start = 4, .end = 6, .mode = Mode::move},
         5,
         7},
        {"trim start stops at the previous end",
         {.id = id, .start = 4, .end = 5.05, .mode = Mode::trimStart},
         5,
         5.05},
        {"trim start keeps 0.08 s",
         {.id = id, .start = 7.99, .end = 8, .mode = Mode::trimStart},
         7.92,
         8},
        {"trim end stops at the next start",
         {.id = id, .start = 6, .end = 15, .mode = Mode::trimEnd},
         6,
         12},
        {"trim end keeps 0.08 s", {.id = id, .start = 6, .end = 6, .mode = Mode::trimEnd}, 6, 6.08},
        {"times off the timeline",
         {.id = id, .start = nan, .end = 99, .mode = Mode::trimEnd},
         0,
         12},
    };
    for (const Row& row : rows) {
        TimelineProject p = recordedProject();
        p.webcamLayoutSegments = {segment(1, 0, 5), segment(2, 6, 8), segment(3, 12, 14)};
        EXPECT_TRUE(reduceEdit(p, row.request)) << row.name;
        // Looked up by id, since an edit may sort the segment to another index.
        const auto s = fixtures::findByID(p.webcamLayoutSegments, id);
        ASSERT_TRUE(s) << row.name;
        // Bounds such as 7 + 0.08 are not exact in binary, hence the tolerance.
        EXPECT_NEAR(s->start, row.start, 1e-9) << row.name;
        EXPECT_NEAR(s->end, row.end, 1e-9) << row.name;
        EXPECT_TRUE(fixtures::unsortedLanes(p).empty()) << row.name;
    }
}

TEST(ReduceWebcamLayout, CasesNamingNoSegmentChangeNothing) {
    TimelineProject p = recordedProject();
    p.webcamLayoutSegments = {segment(1, 2, 4)};
    const TimelineProject before = p;
    const Uuid unknown = fixtureID(99);
    // This id is not on the lane, so the update row shows that an update does not insert a missing
    // segment.
    auto edited = segment(99, 1, 2);
    // The rows run one after another on the same project, which works because each must leave it
    // as it was. Splitting 2 to 4 at 2.5 is refused with 0.5 s on the left, while the split test
    // below accepts 1 s on each side.
    const Op rows[] = {
        Op::SetWebcamLayoutSegmentRange{.id = unknown, .start = 1, .end = 3},
        Op::UpdateWebcamLayoutSegment{.value = edited},
        Op::DuplicateWebcamLayoutSegment{.id = unknown},
        Op::SplitWebcamLayoutSegment{.id = unknown, .at = 3},
        Op::SplitWebcamLayoutSegment{.id = fixtureID(1), .at = 2.5},
        Op::SplitWebcamLayoutSegment{.id = fixtureID(1), .at = nan},
    };
    for (const Op& op : rows) {
        EXPECT_FALSE(reduceEdit(p, op)) << op.caseName();
        EXPECT_EQ(p, before) << op.caseName();
    }
    // A delete reports a change whether or not anything went.
    EXPECT_TRUE(reduceEdit(p, Op::DeleteWebcamLayoutSegment{.id = unknown}));
    EXPECT_EQ(p, before);
}

TEST(ReduceWebcamLayout, SelectOnlySelects) {
    TimelineProject p = recordedProject();
    p.webcamLayoutSegments = {segment(1, 2, 4)};
    p.selectedClipID = fixtureID(10);
    p.selectedClipTransitionID = fixtureID(11);
    p.selectedVisualAssetID = fixtureID(12);
    p.selectedZoomSegmentID = fixtureID(13);
    p.selectedIDEEventSignature = "event";
    p.selectedWebcamLayoutSegmentID = fixtureID(1);

    // Selecting nothing clears the layout selection and leaves the other selections standing. The
    // edit reports false although a field changed, so false does not mean an untouched project.
    TimelineProject none = p;
    EXPECT_FALSE(reduceEdit(none, Op::SelectWebcamLayoutSegment{.value = std::nullopt}));
    TimelineProject expected = p;
    expected.selectedWebcamLayoutSegmentID = std::nullopt;
    EXPECT_EQ(changedFields(expected, none), std::vector<std::string>{});

    // The id is stored without being looked up on the lane. A real id also clears the clip, zoom
    // segment and event selections, but the clip transition and visual asset selections survive.
    TimelineProject unknown = p;
    EXPECT_FALSE(reduceEdit(unknown, Op::SelectWebcamLayoutSegment{.value = fixtureID(99)}));
    expected = p;
    expected.selectedWebcamLayoutSegmentID = fixtureID(99);
    expected.selectedClipID = expected.selectedZoomSegmentID = std::nullopt;
    expected.selectedIDEEventSignature = std::nullopt;
    EXPECT_EQ(changedFields(expected, unknown), std::vector<std::string>{});
}

// The segment is found by id and replaced as a whole. Its new range of 9 to 11 lies behind segment
// 2, so the lane is sorted again and the edited segment ends up at index 1.
TEST(ReduceWebcamLayout, UpdateReplacesTheWholeSegment) {
    TimelineProject p = recordedProject();
    p.webcamLayoutSegments = {segment(1, 2, 4), segment(2, 6, 8)};
    TimelineWebcamLayoutSegment edited = segment(1, 9, 11);
    edited.size = 7;  // stored unchecked
    edited.shape = "hexagon";
    edited.opacity = 0.5;
    edited.isFullFrame = true;
    edited.transitionIn = Transition::scale;
    edited.transitionOutDuration = 2;
    ASSERT_TRUE(reduceEdit(p, Op::UpdateWebcamLayoutSegment{.value = edited}));
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{6, 8}, {9, 11}}));
    EXPECT_EQ(p.webcamLayoutSegments[1], edited);

    // Numbers that are not finite keep what was stored.
    TimelineWebcamLayoutSegment broken = edited;
    broken.start = nan;
    broken.positionX = std::numeric_limits<double>::infinity();
    broken.opacity = nan;
    broken.shape = "circle";
    ASSERT_TRUE(reduceEdit(p, Op::UpdateWebcamLayoutSegment{.value = broken}));
    // The fallback works field by field: the finite end and the new shape are stored, while start,
    // positionX and opacity keep 9, 0.25 and 0.5 from the segment before. NaN is unequal to
    // itself, so those fields must be replaced here before comparing.
    TimelineWebcamLayoutSegment expected = broken;
    expected.start = 9;
    expected.positionX = 0.25;
    expected.opacity = 0.5;
    EXPECT_EQ(p.webcamLayoutSegments[1], expected);
}

TEST(ReduceWebcamLayout, DeleteClearsItsSelection) {
    TimelineProject p = recordedProject();
    // Two segments share id 1. A delete removes every match, not just the first, and leaves only 6
    // to 8.
    p.webcamLayoutSegments = {segment(1, 2, 4), segment(1, 5, 6), segment(2, 6, 8)};
    p.selectedWebcamLayoutSegmentID = fixtureID(1);
    EXPECT_TRUE(reduceEdit(p, Op::DeleteWebcamLayoutSegment{.id = fixtureID(1)}));
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{6, 8}}));
    EXPECT_EQ(p.selectedWebcamLayoutSegmentID, std::nullopt);
}

TEST(ReduceWebcamLayout, SplitAndDuplicate) {
    TimelineProject p = recordedProject();
    // Shortening the project to 7 leaves 1 s after the last segment, which is what cuts the
    // duplicate below.
    p.duration = 7;
    p.webcamLayoutSegments = {segment(1, 2, 4), segment(2, 4, 6)};
    ASSERT_TRUE(reduceEdit(p, Op::SplitWebcamLayoutSegment{.id = fixtureID(1), .at = 3}));
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{2, 3}, {3, 4}, {4, 6}}));
    const TimelineWebcamLayoutSegment& right = p.webcamLayoutSegments[1];
    EXPECT_NE(right.id, fixtureID(1));
    EXPECT_EQ(p.selectedWebcamLayoutSegmentID, right.id);
    // The left part keeps the old id and start, and the right part gets a new id. Setting the
    // right part's id and times back must give the left part exactly, so transitions and look are
    // the same on both.
    TimelineWebcamLayoutSegment sameLook = right;
    sameLook.id = fixtureID(1);
    sameLook.start = 2;
    sameLook.end = 3;
    EXPECT_EQ(p.webcamLayoutSegments[0], sameLook);

    ASSERT_TRUE(reduceEdit(p, Op::DuplicateWebcamLayoutSegment{.id = fixtureID(2)}));
    // The copy starts at its source's end, 6, and would run 2 s to 8. The project's end cuts it to
    // 6 to 7.
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{2, 3}, {3, 4}, {4, 6}, {6, 7}}));
    EXPECT_EQ(p.selectedWebcamLayoutSegmentID, p.webcamLayoutSegments[3].id);
    EXPECT_EQ(p.webcamLayoutSegments[3].shape, "roundedRect");

    // A segment that ends at the project's end gives an empty copy there.
    ASSERT_TRUE(
        reduceEdit(p, Op::DuplicateWebcamLayoutSegment{.id = p.webcamLayoutSegments[3].id}));
    EXPECT_EQ(spans(p.webcamLayoutSegments).back(), (std::pair<double, double>{7, 7}));
}

}  // namespace
}  // namespace vexelo
