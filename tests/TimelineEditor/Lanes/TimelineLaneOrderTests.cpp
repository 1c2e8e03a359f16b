/*
 * Checks the functions that put a project's lanes and lists into their fixed order. Those that
 * take a project return true when they moved something and false when the list was already in
 * order; others work on a plain vector. Ties keep the order they came in, which the tests tell by
 * giving equal keys to items with different ids, labels or sources. The usual course is to build
 * or scramble a list, sort it and compare what results.
 */
#include <gtest/gtest.h>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"

namespace vexelo {
namespace {

using fixtures::changedFields;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using fixtures::makeEditorFixture;

// Lists are compared by id, so items with equal sort keys can still be told apart.
std::vector<Uuid> ids(const auto& list) {
    std::vector<Uuid> out;
    for (const auto& item : list) out.push_back(item.id);
    return out;
}

TEST(TimelineLaneOrder, TimeOrderedLanesSortByStartKeepingTies) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    // Every lane out of order; the zoom lane also holds two segments with one start.
    auto tie = [](auto item, std::uint8_t n) {
        // The item was taken by value, so the original in the project keeps its id.
        item.id = fixtureID(n);
        return item;
    };
    std::vector<TimelineZoomSegment> zooms = p.zoomSegments.toVector();
    // The lane becomes A, 200, B and after reversing B, 200, A, where 200 and A have the same
    // start.
    zooms.insert(zooms.begin() + 1, tie(zooms[0], 200));
    std::reverse(zooms.begin(), zooms.end());
    p.zoomSegments = std::move(zooms);
    std::reverse(p.zoomKeyframes.begin(), p.zoomKeyframes.end());
    p.punch3DSegments.push_back(tie(p.punch3DSegments[0], 201));
    // The copy 201 keeps the old start of 13, so moving the original to 20 leaves the list out of
    // order.
    p.punch3DSegments.update(0, [](TimelinePunch3DSegment& s) { s.start = 20; });
    std::vector<TimelineSubtitleSegment> subtitles = p.subtitleSegments.toVector();
    std::reverse(subtitles.begin(), subtitles.end());
    p.subtitleSegments = subtitles;
    std::vector<TimelineWebcamLayoutSegment> layouts = p.webcamLayoutSegments.toVector();
    std::reverse(layouts.begin(), layouts.end());
    p.webcamLayoutSegments = layouts;
    TimelineCursorVisibilitySegment tiedCursor = tie(p.cursorVisibilitySegments[0], 202);
    // Earlier than the original, which starts at 6, so the copy at the back has to move ahead of
    // it.
    tiedCursor.start = 1;
    p.cursorVisibilitySegments.push_back(tiedCursor);
    TimelineAnnotation tiedAnnotation = tie(p.annotations[0], 203);
    tiedAnnotation.startTime = 1;
    p.annotations.push_back(tiedAnnotation);
    p.visualAssets.push_back(tie(p.visualAssets[0], 204));
    p.visualAssets.back().startTime = 1;
    std::vector<TimelineChapter> chapters = p.chapters.toVector();
    std::reverse(chapters.begin(), chapters.end());
    p.chapters = chapters;
    // Taken after the scrambling, so changedFields below lists just what the sorts moved.
    const TimelineProject before = p;

    EXPECT_TRUE(sortZoomSegments(p));
    EXPECT_FALSE(sortZoomKeyframes(p));  // one keyframe: nothing to order
    EXPECT_TRUE(sortPunch3DSegments(p));
    EXPECT_TRUE(sortSubtitleSegments(p));
    EXPECT_TRUE(sortWebcamLayoutSegments(p));
    EXPECT_TRUE(sortCursorVisibilitySegments(p));
    EXPECT_TRUE(sortAnnotations(p));
    EXPECT_TRUE(sortVisualAssets(p));
    EXPECT_TRUE(sortChapters(p));

    EXPECT_EQ(fixtures::unsortedLanes(p), std::vector<std::string>{});
    // The copy of the first zoom segment was listed after it, and after reversing before it;
    // equal starts keep that reversed order.
    EXPECT_EQ(ids(p.zoomSegments),
              (std::vector<Uuid>{fixtureID(200), f.zoomSegmentA, f.zoomSegmentB}));
    EXPECT_EQ(ids(p.punch3DSegments), (std::vector<Uuid>{fixtureID(201), f.punch}));
    EXPECT_EQ(ids(p.cursorVisibilitySegments),
              (std::vector<Uuid>{fixtureID(202), f.cursorVisibility}));
    EXPECT_EQ(ids(p.chapters), (std::vector<Uuid>{f.chapterIntro, f.chapterDemo}));
    // zoomKeyframes is absent because its sort had nothing to move. The names come in the order
    // changedFields uses, not that of the sort calls.
    EXPECT_EQ(changedFields(before, p),
              (std::vector<std::string>{"zoomSegments", "punch3DSegments", "webcamLayoutSegments",
                                        "chapters", "cursorVisibilitySegments", "annotations",
                                        "visualAssets", "subtitleSegments"}));
}

TEST(TimelineLaneOrder, SortedListsReportNoChangeAndKeepTheirStorage) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    TimelineProject& p = f.project;
    // The fixture's lists are in order from the start, so these sorts must return false and leave
    // the project equal to the copy.
    EXPECT_FALSE(sortTrackClips(p));
    EXPECT_FALSE(sortZoomSegments(p));
    EXPECT_FALSE(sortSubtitleSegments(p));
    EXPECT_FALSE(sortTranscriptWords(p));
    EXPECT_FALSE(sortAnnotations(p));
    EXPECT_FALSE(sortVisualAssetLibrary(p));
    EXPECT_FALSE(sortAnnotationPresets(p));
    EXPECT_FALSE(sortClipTransitions(p));
    EXPECT_EQ(p, before);
}

TEST(TimelineLaneOrder, ClipsGroupByTrackIDThenStartWithinToleranceByEnd) {
    TimelineProject p;
    const Uuid a = fixtureID(1), b = fixtureID(2), c = fixtureID(3), d = fixtureID(4),
               e = fixtureID(5), g = fixtureID(6);
    // Clips c and b tie on start, 1.00005 against 1.0, so the end of 2.5 puts c ahead of b with
    // its 3. Clip a starts 0.0002 after b and 0.00015 after c, both over the limit, so it goes
    // last although its end of 2 is below theirs.
    p.trackClips = {
        fixtureClip(a, "screen", 1.0002, 2, 0, 1),  // starts later than 1.0 by more than 0.0001
        fixtureClip(b, "screen", 1.0, 3, 0, 1),
        fixtureClip(c, "screen", 1.00005, 2.5, 0, 1),  // same start as b within 0.0001: by end
        fixtureClip(d, "microphone", 50, 60, 0, 10),   // "microphone" < "screen" whatever the times
        fixtureClip(e, "Screen", 9, 10, 0, 1),         // upper case sorts before lower case
        fixtureClip(g, "screen", 0, 0.5, 0, 0.5),
    };
    EXPECT_TRUE(sortTrackClips(p));
    EXPECT_EQ(ids(p.trackClips), (std::vector<Uuid>{e, d, g, c, b, a}));
}

TEST(TimelineLaneOrder, TracksOrderByLaneRankThenID) {
    std::vector<TimelineTrack> tracks = {
        fixtureTrack("unknown", TimelineTrackKind::unknown),
        fixtureTrack("cursor", TimelineTrackKind::cursor),
        fixtureTrack("ide", TimelineTrackKind::ide),
        fixtureTrack("agent", TimelineTrackKind::agent),
        fixtureTrack("webcam", TimelineTrackKind::webcam),
        fixtureTrack("redactions", TimelineTrackKind::redactions),
        fixtureTrack("overlays", TimelineTrackKind::overlays),
        fixtureTrack("subtitles", TimelineTrackKind::subtitles),
        fixtureTrack("system_audio", TimelineTrackKind::audio),
        fixtureTrack("microphone", TimelineTrackKind::audio),
        fixtureTrack("webcam_layout", TimelineTrackKind::webcamLayout),
        fixtureTrack("punch", TimelineTrackKind::punch3D),
        fixtureTrack("zoom", TimelineTrackKind::zoom),
        fixtureTrack("screen", TimelineTrackKind::screencast),
    };
    sortTracksByLaneOrder(tracks);
    std::vector<std::string> order;
    for (const auto& t : tracks) order.push_back(t.id);
    // Kind decides before id: zoom comes ahead of overlays although its id sorts later. The two
    // audio tracks share a kind, so their ids decide and microphone precedes system_audio, the
    // reverse of the input.
    EXPECT_EQ(order,
              (std::vector<std::string>{"screen", "zoom", "punch", "overlays", "redactions",
                                        "webcam", "webcam_layout", "microphone", "system_audio",
                                        "subtitles", "agent", "ide", "cursor", "unknown"}));
    // Equal rank and id keep their order.
    std::vector<TimelineTrack> twins = {fixtureTrack("x", TimelineTrackKind::cursor, "first"),
                                        fixtureTrack("x", TimelineTrackKind::unknown, "second")};
    sortTracksByLaneOrder(twins);
    // The ids are equal, so source is what tells the twins apart.
    EXPECT_EQ(twins[0].source, "first");
}

TEST(TimelineLaneOrder, PresetsNewestFirstAndLibraryOldestFirst) {
    TimelineAnnotationPreset ten, eleven, elevenToo;
    ten.id = fixtureID(1);
    ten.updatedAt = Date{36000};
    eleven.id = fixtureID(2);
    eleven.updatedAt = Date{39600};
    elevenToo.id = fixtureID(3);
    elevenToo.updatedAt = Date{39600};
    std::vector<TimelineAnnotationPreset> presets = {ten, eleven, elevenToo};
    // eleven and elevenToo have the same updatedAt and stay in list order. Sorting oldest first
    // and then reversing the result would swap them.
    sortAnnotationPresetList(presets);
    EXPECT_EQ(ids(presets), (std::vector<Uuid>{eleven.id, elevenToo.id, ten.id}));

    TimelineProject p;
    p.annotationPresets = {ten, eleven};
    // The project version follows the same order as the plain list and also reports the move.
    EXPECT_TRUE(sortAnnotationPresets(p));
    EXPECT_EQ(ids(p.annotationPresets), (std::vector<Uuid>{eleven.id, ten.id}));

    TimelineVisualAssetLibraryItem early, late;
    early.id = fixtureID(4);
    early.importedAt = Date{36000};
    late.id = fixtureID(5);
    late.importedAt = Date{39600};
    // Ascending by importedAt, the opposite direction to the presets above.
    p.visualAssetLibrary = {late, early};
    EXPECT_TRUE(sortVisualAssetLibrary(p));
    EXPECT_EQ(ids(p.visualAssetLibrary), (std::vector<Uuid>{early.id, late.id}));
}

TEST(TimelineLaneOrder, AgentEventsByTime) {
    std::vector<AgentSessionEvent> events(3);
    events[0].t = 5;
    events[0].label = "late";
    events[1].t = 1;
    events[1].label = "early";
    events[2].t = 5;
    events[2].label = "late too";
    // The two events at 5 must stay in list order behind the one at 1; their labels tell them
    // apart.
    sortAgentEventsByTime(events);
    EXPECT_EQ(events[0].label, "early");
    EXPECT_EQ(events[1].label, "late");
    EXPECT_EQ(events[2].label, "late too");
}

TEST(TimelineLaneOrder, ClipTransitionsBySeamWithMissingLeadingClipAtZero) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    // A transition is placed by the end of its leading clip, so the comparison needs the project
    // to look that clip up.
    auto transition = [](std::uint8_t n, Uuid leading) {
        TimelineClipTransition t;
        t.id = fixtureID(n);
        t.trackID = "screen";
        t.leadingClipID = leading;
        return t;
    };
    const TimelineClipTransition atEight = transition(100, f.screenClipA);   // clip A ends at 8
    const TimelineClipTransition atTwenty = transition(101, f.screenClipB);  // clip B ends at 20
    // No clip has this id, so the seam counts as 0 and the transition sorts ahead of the one at 8.
    const TimelineClipTransition orphan = transition(102, fixtureID(250));
    p.clipTransitions = {atTwenty, atEight, orphan};

    EXPECT_TRUE(clipTransitionSeamOrder(p, atEight, atTwenty));
    EXPECT_FALSE(clipTransitionSeamOrder(p, atTwenty, atEight));
    EXPECT_TRUE(clipTransitionSeamOrder(p, orphan, atEight));
    // A transition must not come before itself: the standard sorting algorithms require a strict
    // ordering, and their behaviour is undefined without one.
    EXPECT_FALSE(clipTransitionSeamOrder(p, orphan, orphan));

    EXPECT_TRUE(sortClipTransitions(p));
    EXPECT_EQ(ids(p.clipTransitions), (std::vector<Uuid>{orphan.id, atEight.id, atTwenty.id}));
}

}  // namespace
}  // namespace vexelo
