/*
 * Checks how subtitle segments and transcript words are tidied, cut and moved when the timeline is
 * edited. A test builds a project, either the shared editor fixture or microphoneProject with its
 * clip at 10…12, calls a maintenance function and compares the resulting spans. Many tests also
 * copy the project first, so that changedFields or a plain comparison shows that nothing else
 * moved. The functions report with their return value whether they changed anything, which the
 * no-op tests pin down. The last test replays random cuts and gaps on a plain list and expects the
 * transcript lane to agree with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSubtitleMaintenance.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineGapAndHold.h"

namespace vexelo {
namespace timeline_subtitle_maintenance_tests {
namespace {

using fixtures::changedFields;
using fixtures::findByID;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using fixtures::makeEditorFixture;
using fixtures::spans;

using Spans = std::vector<std::pair<double, double>>;

std::vector<Uuid> ids(const auto& list) {
    std::vector<Uuid> out;
    for (const auto& item : list) out.push_back(item.id);
    return out;
}

// A 20 s project with a microphone clip 10…12 and the same spans as segments and as words,
// segment n and word n sharing the id fixtureID(n + 1) and fixtureID(n + 101).
struct MicrophoneProject {
    TimelineProject project;
    // The project gets its own copy of this clip, so a test can pass the clip to a deletion, or
    // alter another copy, without touching the project.
    TimelineTrackClip micClip = fixtureClip(fixtureID(200), "microphone", 10, 12, 10, 12);
};

MicrophoneProject microphoneProject(const Spans& items) {
    MicrophoneProject m;
    TimelineProject& p = m.project;
    p.duration = 20;
    p.sourceDuration = 20;
    p.outPoint = 20;
    // A deleted clip counts only through the track its trackID names, so the microphone track has
    // to be listed here. The other tracks serve the test that deletes clips elsewhere.
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast),
                fixtureTrack("microphone", TimelineTrackKind::audio, "Microphone"),
                fixtureTrack("music", TimelineTrackKind::audio, "Music"),
                fixtureTrack("webcam", TimelineTrackKind::webcam)};
    p.trackClips = {m.micClip};
    // Ids are built from small numbers: the first item gets 1 for its segment and 101 for its
    // word. Keep the list under 100 items, because item 100 would give its word the number 200,
    // which the clip already uses.
    std::uint8_t n = 1;
    for (auto [s, e] : items) {
        p.subtitleSegments.push_back({fixtureID(n), s, e, "segment"});
        p.transcriptWords.push_back({fixtureID(static_cast<std::uint8_t>(n + 100)), s, e, "word"});
        ++n;
    }
    return m;
}

// ---- Normalisation -----------------------------------------------------------------------

TEST(TimelineSubtitleMaintenance, NormalizeDropsEmptyItemsSortsAndFixesTheSelection) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    const Uuid tiny = fixtureID(150);
    // The shortest length that survives lies between these two items: 0.00005 s is dropped and
    // 0.0002 s is kept.
    p.subtitleSegments.push_back({tiny, 5, 5.00005, "tiny"});
    p.subtitleSegments.push_back({fixtureID(151), 5, 5.0002, "short"});
    // Comparisons with NaN are false, so a test of the form "length below the minimum" would let
    // this item through. It has to be dropped all the same.
    p.subtitleSegments.push_back({fixtureID(152), std::nan(""), 6, "broken"});
    std::vector<TimelineTranscriptWord> words = p.transcriptWords.toVector();
    // This word ends before it starts. It goes to the front of the list, so its removal also shows
    // that the words behind it stay intact.
    words.insert(words.begin(), {fixtureID(153), 3, 2, "backwards"});
    p.transcriptWords = words;
    // Appended last although it starts first, so the words need sorting and not just filtering.
    p.transcriptWords.push_back({fixtureID(154), 0.5, 1, "early"});
    p.selectedSubtitleSegmentID = tiny;
    p.selectedAnnotationID = f.annotation;
    // One selected item is about to vanish and the other is not a subtitle. Only the first may
    // leave the set, and the annotation selection must survive.
    p.selectedTimelineItems = {TimelineSelectionItem::subtitleSegment(tiny),
                               TimelineSelectionItem::annotation(f.annotation)};
    const TimelineProject before = p;

    EXPECT_TRUE(normalizeSubtitles(p));
    EXPECT_EQ(spans(p.subtitleSegments), (Spans{{1, 3}, {5, 5.0002}, {9, 11}, {15, 17}}));
    EXPECT_EQ(spans(p.transcriptWords), (Spans{{0.5, 1}, {1, 2}, {2, 3}, {9, 11}, {15, 17}}));
    EXPECT_FALSE(p.selectedSubtitleSegmentID);
    EXPECT_EQ(p.selectedAnnotationID, f.annotation);
    EXPECT_EQ(p.selectedTimelineItems,
              TimelineSelectionSet{TimelineSelectionItem::annotation(f.annotation)});
    EXPECT_EQ(changedFields(before, p),
              (std::vector<std::string>{"subtitleSegments", "transcriptWords",
                                        "selectedSubtitleSegmentID", "selectedTimelineItems"}));

    // A second run must find nothing to do: it returns false and leaves the project equal, so
    // normalising twice is the same as normalising once.
    const TimelineProject tidy = p;
    EXPECT_FALSE(normalizeSubtitles(p));
    EXPECT_EQ(p, tidy);
}

TEST(TimelineSubtitleMaintenance, NormalizeKeepsAnExistingSelection) {
    auto f = makeEditorFixture();
    f.project.selectedSubtitleSegmentID = f.subtitleEnd;
    f.project.selectedTimelineItems = {TimelineSelectionItem::subtitleSegment(f.subtitleEnd)};
    const TimelineProject before = f.project;
    EXPECT_FALSE(normalizeSubtitles(f.project));
    EXPECT_EQ(f.project, before);
}

// ---- Cutting a range ---------------------------------------------------------------------

TEST(TimelineSubtitleMaintenance, RippleRangeCutsAndClosesBothLists) {
    struct Row {
        std::pair<double, double> item;
        // Empty when the cut removes the item altogether.
        std::optional<std::pair<double, double>> after;
    };
    const Row rows[] = {
        {{8, 10}, std::pair{8.0, 10.0}},    // ends at the range start
        {{12, 14}, std::pair{10.0, 12.0}},  // starts at the range end: moves earlier
        {{9, 11}, std::pair{9.0, 10.0}},    // tail inside
        {{11, 13}, std::pair{10.0, 11.0}},  // head inside
        {{10, 12}, std::nullopt},           // exactly the range
        {{10.5, 11.5}, std::nullopt},       // inside
        {{9, 13}, std::pair{9.0, 11.0}},    // across
        {{1, 2}, std::pair{1.0, 2.0}},      // well before
    };
    // Both lists are filled in row order, which is not time order. That is what lets the checks
    // below tell a sorted list from one left in its order.
    Spans items;
    Spans expected;
    for (const Row& row : rows) {
        items.push_back(row.item);
        if (row.after) expected.push_back(*row.after);
    }
    auto m = microphoneProject(items);
    TimelineProject& p = m.project;
    const TimelineProject before = p;

    EXPECT_TRUE(rippleSubtitleRange(p, 10, 12));
    // Segments end up sorted by start; words keep their list order.
    Spans sortedExpected = expected;
    // The sort has to be stable because starts coincide after the cut: 12…14 becomes 10…12 and
    // 11…13 becomes 10…11, and the two must stay in list order.
    std::stable_sort(sortedExpected.begin(), sortedExpected.end(),
                     [](auto a, auto b) { return a.first < b.first; });
    EXPECT_EQ(spans(p.subtitleSegments), sortedExpected);
    EXPECT_EQ(spans(p.transcriptWords), expected);
    // Survivors keep their ids.
    EXPECT_EQ(findByID(p.subtitleSegments, fixtureID(7))->end, 11);
    // The clip at 10…12 is still in the project although its whole span was cut: this function
    // edits the two text lists and leaves the clips to its caller.
    EXPECT_EQ(changedFields(before, p),
              (std::vector<std::string>{"subtitleSegments", "transcriptWords"}));
}

TEST(TimelineSubtitleMaintenance, RippleRangeOfNoLengthDoesNothingNotEvenSort) {
    // The items are out of order on purpose, so a call that sorted before noticing the empty range
    // would change the project and fail the comparison.
    auto m = microphoneProject({{5, 6}, {1, 2}});
    const TimelineProject before = m.project;
    EXPECT_FALSE(rippleSubtitleRange(m.project, 10, 10));
    EXPECT_FALSE(rippleSubtitleRange(m.project, 12, 10));
    EXPECT_FALSE(rippleSubtitleRange(m.project, std::nan(""), 10));
    EXPECT_EQ(m.project, before);
}

TEST(TimelineSubtitleMaintenance, RippleRangeOnTheFixtureLeavesOtherLanes) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    EXPECT_TRUE(rippleSubtitleRange(f.project, 8, 10));
    // The cut is 2 s long. 9…11 starts inside it, so it keeps only 10…11, which moves to 8…9;
    // 15…17 lies behind it and moves to 13…15.
    EXPECT_EQ(spans(f.project.subtitleSegments), (Spans{{1, 3}, {8, 9}, {13, 15}}));
    EXPECT_EQ(spans(f.project.transcriptWords), (Spans{{1, 2}, {2, 3}, {8, 9}, {13, 15}}));
    EXPECT_EQ(changedFields(before, f.project),
              (std::vector<std::string>{"subtitleSegments", "transcriptWords"}));
}

// ---- Deleted microphone clips ------------------------------------------------------------

TEST(TimelineSubtitleMaintenance, LiftingAMicrophoneClipEmptiesItsSpan) {
    // The clip covers 10…12. The items straddle it, start inside it, match it exactly, reach
    // 0.00005 s into it and lie behind it.
    auto m = microphoneProject({{9, 13}, {11, 13}, {10, 12}, {9, 10.00005}, {14, 15}});
    TimelineProject& p = m.project;
    const TimelineProject before = p;

    EXPECT_TRUE(rippleSubtitlesForDeletedClip(p, m.micClip, TimelineDeleteMode::lift));
    // A lift closes no gap, so what lies after 12 stays where it was. The overlap of 0.00005 s is
    // too small to count, and that item keeps its end of 10.00005.
    EXPECT_EQ(spans(p.subtitleSegments),
              (Spans{{9, 10}, {9, 10.00005}, {12, 13}, {12, 13}, {14, 15}}));
    EXPECT_EQ(spans(p.transcriptWords), spans(p.subtitleSegments));
    // 9…13 keeps its id on the left piece; its right piece is new; 11…13 keeps its id.
    EXPECT_EQ(p.subtitleSegments[0].id, fixtureID(1));
    EXPECT_EQ(p.subtitleSegments[1].id, fixtureID(4));
    // The piece cut from 9…13 and the shortened 11…13 both cover 12…13. Items with equal starts
    // keep their list order, so the new piece comes first.
    const Uuid rightPiece = p.subtitleSegments[2].id;
    EXPECT_NE(rightPiece, fixtureID(1));
    EXPECT_NE(rightPiece, fixtureID(2));
    EXPECT_EQ(p.subtitleSegments[3].id, fixtureID(2));
    EXPECT_EQ(p.subtitleSegments[2].text, "segment");
    EXPECT_EQ(changedFields(before, p),
              (std::vector<std::string>{"subtitleSegments", "transcriptWords"}));
}

TEST(TimelineSubtitleMaintenance, RippleDeletingAMicrophoneClipClosesItsSpan) {
    // The 2 s of the clip are taken out of the time: 9…13 shrinks to 9…11 in one piece, without a
    // new id, and 13…15 moves to 11…13.
    auto m = microphoneProject({{9, 13}, {13, 15}, {1, 2}});
    TimelineProject& p = m.project;
    EXPECT_TRUE(rippleSubtitlesForDeletedClip(p, m.micClip, TimelineDeleteMode::ripple));
    EXPECT_EQ(spans(p.subtitleSegments), (Spans{{1, 2}, {9, 11}, {11, 13}}));
    // The words are sorted too, as the normalisation ends every deletion.
    EXPECT_EQ(spans(p.transcriptWords), (Spans{{1, 2}, {9, 11}, {11, 13}}));
}

TEST(TimelineSubtitleMaintenance, LiftPiecesStayInsideTheProject) {
    auto m = microphoneProject({{11, 14}});
    // The project ends inside the item's right piece, so 12…14 is cut back to 12…12.5. No left
    // piece remains either, as the item starts inside the clip.
    m.project.duration = 12.5;
    EXPECT_TRUE(rippleSubtitlesForDeletedClip(m.project, m.micClip, TimelineDeleteMode::lift));
    EXPECT_EQ(spans(m.project.subtitleSegments), (Spans{{12, 12.5}}));
    EXPECT_EQ(m.project.subtitleSegments[0].id, fixtureID(1));
}

TEST(TimelineSubtitleMaintenance, LiftKeepsTheIdWhenTheLeftPieceIsTooShort) {
    // The left piece would be 9.99995…10, only 0.00005 s long, and is dropped. The right piece is
    // then the sole survivor and inherits the id instead of getting a new one.
    auto m = microphoneProject({{9.99995, 13}});
    EXPECT_TRUE(rippleSubtitlesForDeletedClip(m.project, m.micClip, TimelineDeleteMode::lift));
    EXPECT_EQ(spans(m.project.subtitleSegments), (Spans{{12, 13}}));
    EXPECT_EQ(m.project.subtitleSegments[0].id, fixtureID(1));
}

TEST(TimelineSubtitleMaintenance, LiftingTheSelectedSegmentClearsTheSelection) {
    // The first segment lies wholly inside the clip and disappears. The selection names it in two
    // places, and both must let go of it.
    auto m = microphoneProject({{10.5, 11.5}, {14, 15}});
    TimelineProject& p = m.project;
    p.selectedSubtitleSegmentID = fixtureID(1);
    p.selectedTimelineItems = {TimelineSelectionItem::subtitleSegment(fixtureID(1))};
    EXPECT_TRUE(rippleSubtitlesForDeletedClip(p, m.micClip, TimelineDeleteMode::lift));
    EXPECT_EQ(spans(p.subtitleSegments), (Spans{{14, 15}}));
    EXPECT_FALSE(p.selectedSubtitleSegmentID);
    EXPECT_TRUE(p.selectedTimelineItems.empty());
}

TEST(TimelineSubtitleMaintenance, ClipsOfOtherTracksLeaveSubtitlesAlone) {
    // Out of order and with an empty item, so even a stray normalisation would show.
    auto m = microphoneProject({{11, 13}, {9, 13}, {5, 5}});
    const TimelineProject before = m.project;
    // The last name belongs to no track in the project, so the lookup of the clip's track must
    // cope with finding nothing.
    for (const char* track : {"screen", "music", "webcam", "missing"}) {
        SCOPED_TRACE(track);
        TimelineTrackClip clip = m.micClip;
        clip.trackID = track;
        for (auto mode : {TimelineDeleteMode::lift, TimelineDeleteMode::ripple}) {
            EXPECT_FALSE(rippleSubtitlesForDeletedClip(m.project, clip, mode));
            EXPECT_EQ(m.project, before);
        }
    }
    // A clip of zero length changes nothing even on the microphone track, and it must not set off
    // the sorting either.
    TimelineTrackClip backwards = m.micClip;
    backwards.end = backwards.start;
    EXPECT_FALSE(rippleSubtitlesForDeletedClip(m.project, backwards, TimelineDeleteMode::ripple));
    EXPECT_EQ(m.project, before);
}

TEST(TimelineSubtitleMaintenance, FixtureMicrophoneClipLiftTouchesOnlySubtitles) {
    auto f = makeEditorFixture();
    // The clip is copied out before the call, so the argument does not point into the project that
    // is being edited.
    const TimelineTrackClip mic = *findByID(f.project.trackClips, f.micClip);
    const TimelineProject before = f.project;
    EXPECT_TRUE(rippleSubtitlesForDeletedClip(f.project, mic, TimelineDeleteMode::lift));
    EXPECT_TRUE(f.project.subtitleSegments.empty());
    EXPECT_TRUE(f.project.transcriptWords.empty());
    // The list of clips is not among the changed fields: removing the clip itself is left to the
    // caller.
    EXPECT_EQ(changedFields(before, f.project),
              (std::vector<std::string>{"subtitleSegments", "transcriptWords"}));
}

// ---- Microphone track and the subtitles lane ---------------------------------------------

TEST(TimelineSubtitleMaintenance, WhichTrackIsTheMicrophone) {
    struct Row {
        const char* id;
        TimelineTrackKind kind;
        std::optional<std::string> source;
        bool isMicrophone;
    };
    // The kind must be audio before anything else counts. A source name is compared whole,
    // ignoring case and surrounding blanks, so "MIC" matches and "mic 2" does not. An id that
    // merely contains "microphone" helps only when there is no source: with "USB Audio" the same
    // id fails.
    const Row rows[] = {
        {"microphone", TimelineTrackKind::audio, std::nullopt, true},
        {"microphone", TimelineTrackKind::audio, "Music", true},  // the id decides first
        {"voice", TimelineTrackKind::audio, "  Default Mic \n", true},
        {"voice", TimelineTrackKind::audio, "MIC", true},
        {"voice", TimelineTrackKind::audio, "Microphone", true},
        {"External-Microphone-2", TimelineTrackKind::audio, std::nullopt, true},
        {"voice", TimelineTrackKind::audio, "mic 2", false},
        {"External-Microphone-2", TimelineTrackKind::audio, "USB Audio", false},
        {"voice", TimelineTrackKind::audio, std::nullopt, false},
        {"microphone", TimelineTrackKind::webcam, std::nullopt, false},
        {"microphone", TimelineTrackKind::subtitles, "Microphone", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + " / " + row.source.value_or("no source"));
        EXPECT_EQ(isMicrophoneTrack(fixtureTrack(row.id, row.kind, row.source)), row.isMicrophone);
    }
}

TEST(TimelineSubtitleMaintenance, RevealingTheSubtitlesLane) {
    auto hidden = [](std::string id) {
        TimelineTrack t = fixtureTrack(std::move(id), TimelineTrackKind::subtitles);
        t.isVisible = false;
        return t;
    };
    TimelineProject p;
    // Two hidden subtitle lanes show that one call reveals a single lane, the first in track
    // order.
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast), hidden("subtitles"),
                hidden("subtitles-2")};
    EXPECT_TRUE(revealSubtitlesTrack(p));
    EXPECT_TRUE(p.tracks[1].isVisible);
    EXPECT_FALSE(p.tracks[2].isVisible);
    // The first is visible now: the second stays hidden.
    EXPECT_FALSE(revealSubtitlesTrack(p));
    EXPECT_FALSE(p.tracks[2].isVisible);

    TimelineProject none;
    // With no subtitles lane there is nothing to reveal, and none may be created.
    none.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast)};
    const TimelineProject before = none;
    EXPECT_FALSE(revealSubtitlesTrack(none));
    EXPECT_EQ(none, before);
}

// ---- Piece-table lanes ---------------------------------------------------------------------

namespace piece_table {

// The rules the lanes follow, on a plain list.
void cutPlain(std::vector<TimelineTranscriptWord>& words, double start, double end) {
    std::vector<TimelineTranscriptWord> kept;
    for (TimelineTranscriptWord w : words) {
        if (w.end <= start) {
            kept.push_back(w);
            continue;
        }
        // A word wholly inside the range goes. One that starts inside but ends later falls through
        // and keeps its tail.
        if (w.start >= start && w.start < end && w.end <= end) continue;
        // A start behind the range moves earlier by its length, a start inside it falls back to
        // the range start, and an earlier start stays. Cutting 10…12 from 11…13 gives a start of
        // 10.
        const double s = w.start >= end ? w.start - (end - start) : std::min(w.start, start);
        // An end behind the range moves earlier, and an end inside it is cut to the range start.
        // With 10…12 cut, 9…13 ends at 11 and 9…11 ends at 10.
        const double e = w.end > end ? w.end - (end - start) : start;
        if (e <= s) continue;
        w.start = s;
        w.end = e;
        kept.push_back(w);
    }
    words = kept;
}

void gapPlain(std::vector<TimelineTranscriptWord>& words, double at, double duration) {
    for (auto& w : words) {
        // A word ending exactly at the gap's position counts as before it and stays.
        if (w.end <= at) continue;
        // A word that straddles the position keeps its start and only its end moves, so it
        // stretches: a gap of 2 s at 5 turns 4…6 into 4…8.
        if (w.start >= at) w.start += duration;
        w.end += duration;
    }
}

}  // namespace piece_table

// Hundreds of cuts and gaps leave the words where the same edits leave a plain list, to 1e-9 s,
// while the lane stays a short list of slices.
TEST(TimelineSubtitleMaintenance, TranscriptLaneAgreesWithAPlainListAfterManyEdits) {
    // The fixed seed repeats the same edits on each run, so a failing step can be reproduced.
    std::mt19937 rng(11);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<>(a, b)(rng); };
    std::vector<TimelineTranscriptWord> plain;
    double t = 0;
    // The words follow each other without overlap and in time order, so the last one's end is also
    // the end of the text. The loop below relies on that for its range of positions.
    for (int i = 0; i < 6000; ++i) {
        const double start = t + uniform(0, 0.2);
        t = start + uniform(0.05, 0.6);
        plain.push_back({Uuid::random(), start, t, "w" + std::to_string(i)});
    }
    TimelineProject p;
    p.transcriptWords = plain;
    std::size_t mostSlices = 0;
    for (int step = 0; step < 400; ++step) {
        // The fallback avoids calling back() on an empty list, should the cuts ever remove the
        // last word.
        const double span = plain.empty() ? 10 : plain.back().end;
        const double at = uniform(0, span);
        // Every third step opens a gap and the others cut, so shifts and cuts pile up on the same
        // slices.
        if (step % 3 == 2) {
            const double duration = uniform(0.1, 4);
            shiftRangeLanesForGap(p, at, duration);
            piece_table::gapPlain(plain, at, duration);
        } else {
            const double length = uniform(0.05, 3);
            rippleSubtitleRange(p, at, at + length);
            piece_table::cutPlain(plain, at, at + length);
        }
        // The peak is recorded after each step, because later cuts can remove slices again.
        mostSlices = std::max(mostSlices, p.transcriptWords.slices().size());
        const std::vector<TimelineTranscriptWord> lane = p.transcriptWords.toVector();
        // The sizes must match before the loop below indexes both lists, so this check ends the
        // test at once.
        ASSERT_EQ(lane.size(), plain.size()) << "step " << step;
        for (std::size_t i = 0; i < lane.size(); ++i) {
            ASSERT_EQ(lane[i].id, plain[i].id) << "step " << step;
            ASSERT_EQ(lane[i].text, plain[i].text) << "step " << step;
            ASSERT_NEAR(lane[i].start, plain[i].start, 1e-9) << "step " << step;
            ASSERT_NEAR(lane[i].end, plain[i].end, 1e-9) << "step " << step;
        }
    }
    // The lower bound shows that the edits really split the lane. The upper one shows that it
    // stayed far from one slice per word, with 6000 words at the start.
    EXPECT_GT(mostSlices, 20u);
    EXPECT_LT(mostSlices, 400u);
}

}  // namespace
}  // namespace timeline_subtitle_maintenance_tests
}  // namespace vexelo
