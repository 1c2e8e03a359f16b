/*
 * Checks applyAutoEditSuggestion, which looks a suggestion up by id and carries it out: a cut
 * ripples through the lanes, a speed-up replays its range faster and a zoom becomes a zoom
 * segment. On success the suggestion leaves its lane and the first one remaining is selected; on
 * refusal the project stays equal to what it was. Cut and speed-up run on the shared fixture,
 * while the zoom tests use small projects made by zoomProject.
 */
#include <gtest/gtest.h>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineSuggestionApply.h"

namespace vexelo {
namespace timeline_suggestion_apply_tests {

using fixtures::clipsOfTrack;
using fixtures::findByID;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using fixtures::makeEditorFixture;
using fixtures::spans;
using fixtures::times;
using Spans = std::vector<std::pair<double, double>>;
using Times = std::vector<double>;

// The number n becomes the end of the id, which the provenance key is later compared with. The
// region and confidence are fixed so that the tests can find them again in the resulting segment.
TimelineAutoEditSuggestion zoomSuggestion(std::uint8_t n, double start, double end,
                                          std::optional<TimelineAutoEditZoomTarget> target) {
    TimelineAutoEditSuggestion s;
    s.id = fixtureID(n);
    s.kind = TimelineAutoEditSuggestionKind::zoom;
    s.start = start;
    s.end = end;
    s.confidence = 0.7;
    s.suggestedRegion = TimelineNormalizedRect{0.1, 0.6, 0.4, 0.3};
    s.zoomTarget = target;
    return s;
}

// Existing segments are numbered from 10, away from the suggestions, because an applied suggestion
// hands its own id to the new segment and a lookup by id must not meet an older one.
TimelineZoomSegment zoomSegment(std::uint8_t n, double start, double end) {
    TimelineZoomSegment z;
    z.id = fixtureID(n);
    z.start = start;
    z.end = end;
    return z;
}

// A 60 s project with a hidden zoom track and the given suggestions and zoom segments.
TimelineProject zoomProject(std::vector<TimelineAutoEditSuggestion> suggestions,
                            std::vector<TimelineZoomSegment> segments = {}) {
    TimelineProject p;
    p.sourceDuration = p.duration = p.outPoint = 60;
    TimelineTrack zoom = fixtureTrack("zoom", TimelineTrackKind::zoom);
    // The track starts hidden so that a test can see applying a zoom turn it on. It has to stay
    // second in the list, where the test looks for it.
    zoom.isVisible = false;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast), zoom};
    p.autoEditSuggestions = std::move(suggestions);
    p.zoomSegments = std::move(segments);
    // No 3D segment has this id; it is there so that clearing the selection can be observed.
    p.selectedPunch3DSegmentID = fixtureID(99);
    return p;
}

TEST(TimelineSuggestionApply, ACutSuggestionRemovesItsRangeFromEveryLane) {
    auto f = makeEditorFixture();
    // The suggestion covers 8…10, which is just the gap between the two screen clips: the gap
    // closes and 10…20 moves to 8…18. The subtitle at 9…11 loses its first second and ends up at
    // 8…9.
    ASSERT_TRUE(applyAutoEditSuggestion(f.project, f.cutSuggestion));
    const TimelineProject& p = f.project;
    EXPECT_EQ(spans(clipsOfTrack(p, "screen")), (Spans{{0, 8}, {8, 18}}));
    EXPECT_EQ(times(p.keystrokeEvents), (Times{3, 11}));
    EXPECT_EQ(spans(p.subtitleSegments), (Spans{{1, 3}, {8, 9}, {13, 15}}));
    // The speed-up suggestion moved with the rest and is now the selected one.
    EXPECT_EQ(spans(p.autoEditSuggestions), (Spans{{14, 16}}));
    EXPECT_EQ(p.selectedAutoEditSuggestionID, f.speedUpSuggestion);
    EXPECT_EQ(p.duration, 18);
}

TEST(TimelineSuggestionApply, ASpeedUpWithoutASuggestedSpeedPlaysTwiceAsFast) {
    auto f = makeEditorFixture();
    // Without a speed of its own the suggestion falls back to 2, so its 16…18 plays in 1 s as
    // 16…17 and the rest of the clip follows at 17…19.
    findByID(f.project.autoEditSuggestions, f.speedUpSuggestion)->suggestedSpeed.reset();
    ASSERT_TRUE(applyAutoEditSuggestion(f.project, f.speedUpSuggestion));
    const TimelineProject& p = f.project;
    const auto screen = clipsOfTrack(p, "screen");
    EXPECT_EQ(spans(screen), (Spans{{0, 8}, {10, 16}, {16, 17}, {17, 19}}));
    EXPECT_EQ(screen[2].speed, 2);
    // Only the cut suggestion is left, and selected.
    ASSERT_EQ(p.autoEditSuggestions.size(), 1u);
    EXPECT_EQ(p.autoEditSuggestions.front().id, f.cutSuggestion);
    EXPECT_EQ(p.selectedAutoEditSuggestionID, f.cutSuggestion);
}

TEST(TimelineSuggestionApply, AZoomSuggestionBecomesAZoomSegmentWithItsID) {
    struct Case {
        const char* name;
        std::optional<TimelineAutoEditZoomTarget> target;
        const char* source;
        int version;
        const char* intent;
        const char* keyPrefix;
    };
    // The target picks the source, version, intent and key prefix together. A missing target
    // counts as typed input, so the first two rows expect the same values.
    const Case cases[] = {
        {"typed input", TimelineAutoEditZoomTarget::terminalInput, "agentKeyboardInput", 2,
         "terminalInput", "agent:keyboard:"},
        {"no target", std::nullopt, "agentKeyboardInput", 2, "terminalInput", "agent:keyboard:"},
        {"the agent's answer", TimelineAutoEditZoomTarget::claudeResponse, "agentResponse", 1,
         "claudeResponse", "agent:response:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The suggestion lasts 1.2 s around 30. That is stretched to 4.5 s about the same centre,
        // which gives 30 - 2.25 = 27.75 and 30 + 2.25 = 32.25.
        const auto suggestion = zoomSuggestion(1, 29.4, 30.6, c.target);
        TimelineProject p = zoomProject({suggestion});
        ASSERT_TRUE(applyAutoEditSuggestion(p, suggestion.id));
        ASSERT_EQ(p.zoomSegments.size(), 1u);
        const TimelineZoomSegment& z = p.zoomSegments.front();
        EXPECT_EQ(z.id, suggestion.id);
        EXPECT_DOUBLE_EQ(z.start, 27.75);
        EXPECT_DOUBLE_EQ(z.end, 32.25);
        EXPECT_EQ(z.source, c.source);
        // The f matters: 0.7 in single precision is not equal to the double 0.7, so a plain
        // literal would not match.
        EXPECT_EQ(z.confidence, 0.7f);
        EXPECT_EQ(z.region, *suggestion.suggestedRegion);
        EXPECT_EQ(z.interpolation, TimelineInterpolation::easeInOut);
        EXPECT_EQ(z.rampStyle, TimelineZoomRampStyle::holdInOut);
        EXPECT_EQ(z.curve, TimelineZoomCurve::smooth);
        // These stay empty so that nothing in the new segment passes for a setting made by hand.
        EXPECT_FALSE(z.manualCenterX || z.manualCenterY || z.transitionDurationOverride);
        EXPECT_TRUE(z.textClarityEnabled);
        EXPECT_TRUE(z.cameraPath.empty());
        ASSERT_TRUE(z.generationProvenance.has_value());
        const auto& provenance = *z.generationProvenance;
        EXPECT_EQ(provenance.kind, TimelineZoomGenerationKind::automatic);
        EXPECT_EQ(provenance.version, c.version);
        EXPECT_EQ(provenance.intent, c.intent);
        // The key ends in the id of the suggestion, which ties the segment to the suggestion it
        // came from even after that has left its lane.
        EXPECT_EQ(provenance.targetKey,
                  std::string(c.keyPrefix) + "00000000-0000-4000-8000-000000000001");
        EXPECT_FALSE(provenance.isUserEdited);
        // The segment is selected and shown; the suggestion itself is gone.
        EXPECT_EQ(p.selectedZoomSegmentID, suggestion.id);
        EXPECT_FALSE(p.selectedPunch3DSegmentID);
        EXPECT_TRUE(p.tracks[1].isVisible);
        EXPECT_TRUE(p.autoEditSuggestions.empty());
        EXPECT_FALSE(p.selectedAutoEditSuggestionID);
    }
}

TEST(TimelineSuggestionApply, WhereAZoomSuggestionIsPlaced) {
    struct Case {
        const char* name;
        double start;
        double end;
        std::vector<TimelineZoomSegment> segments;
        std::pair<double, double> placed;
    };
    // Around 0.5 the 4.5 s would begin at -1.75, so the segment slides to 0…4.5. With 20…40 taken
    // and the centre at 25, the free time before 20 is nearer than that after 40, which gives
    // 15.5…20. Where just 28…30 is free, the segment shrinks to those 2 s.
    const Case cases[] = {
        {"a long suggestion keeps its length", 26, 34, {}, {26, 34}},
        {"near the start it slides inside the project", 0, 1, {}, {0, 4.5}},
        {"centre inside a segment: the nearest free stretch",
         24.4,
         25.6,
         {zoomSegment(10, 20, 40)},
         {15.5, 20}},
        {"shortened to a free stretch shorter than 4.5 s",
         24.4,
         25.6,
         {zoomSegment(10, 0, 28), zoomSegment(11, 30, 60)},
         {28, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto suggestion = zoomSuggestion(1, c.start, c.end, std::nullopt);
        TimelineProject p = zoomProject({suggestion}, c.segments);
        ASSERT_TRUE(applyAutoEditSuggestion(p, suggestion.id));
        // The segment is looked up by id because its position depends on its start; in the last
        // row it lands between the two existing ones.
        const auto z = findByID(p.zoomSegments, suggestion.id);
        ASSERT_TRUE(z);
        EXPECT_DOUBLE_EQ(z->start, c.placed.first);
        EXPECT_DOUBLE_EQ(z->end, c.placed.second);
        EXPECT_EQ(p.zoomSegments.size(), c.segments.size() + 1);
        // Adding the new segment at the end of the list would break this order in the last two
        // rows.
        EXPECT_TRUE(std::is_sorted(p.zoomSegments.begin(), p.zoomSegments.end(),
                                   [](const auto& a, const auto& b) { return a.start < b.start; }));
    }
}

TEST(TimelineSuggestionApply, TheFirstRemainingSuggestionIsSelected) {
    TimelineProject p =
        zoomProject({zoomSuggestion(1, 5, 6, std::nullopt), zoomSuggestion(2, 20, 21, std::nullopt),
                     zoomSuggestion(3, 40, 41, std::nullopt)});
    // Nothing was selected beforehand, so the selection checked next comes from applying the first
    // suggestion.
    ASSERT_TRUE(applyAutoEditSuggestion(p, fixtureID(1)));
    EXPECT_EQ(p.selectedAutoEditSuggestionID, fixtureID(2));
    EXPECT_EQ(p.autoEditSuggestions.size(), 2u);
}

TEST(TimelineSuggestionApply, RefusedSuggestionsStayAndChangeNothing) {
    auto noRegion = zoomSuggestion(2, 10, 11, std::nullopt);
    noRegion.suggestedRegion.reset();
    // A length of 0.05 s is under the 0.08 s minimum of a ripple cut. The refusal has to come back
    // to the caller, and the suggestion must not be dropped from its lane.
    auto tooShortCut = zoomSuggestion(3, 10, 10.05, std::nullopt);
    tooShortCut.kind = TimelineAutoEditSuggestionKind::cut;
    struct Case {
        const char* name;
        TimelineProject project;
        Uuid id;
    };
    // In the row without room the two segments leave 30…30.05 free, too little for a zoom,
    // although the 2 s of the placement test were enough.
    const Case cases[] = {
        {"an id that is not on the lane", zoomProject({zoomSuggestion(1, 5, 6, std::nullopt)}),
         fixtureID(9)},
        {"a zoom without a suggested region", zoomProject({noRegion}), noRegion.id},
        {"a zoom lane without room",
         zoomProject({zoomSuggestion(1, 5, 6, std::nullopt)},
                     {zoomSegment(10, 0, 30), zoomSegment(11, 30.05, 60)}),
         fixtureID(1)},
        {"a cut shorter than 0.08 s", zoomProject({tooShortCut}), tooShortCut.id},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineProject p = c.project;
        EXPECT_FALSE(applyAutoEditSuggestion(p, c.id));
        // Comparing whole projects also covers side effects: the zoom track must still be hidden
        // and the 3D selection still set after a refusal.
        EXPECT_EQ(p, c.project);
    }
}

}  // namespace timeline_suggestion_apply_tests
}  // namespace vexelo
