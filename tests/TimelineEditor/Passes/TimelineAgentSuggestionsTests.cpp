/*
 * Checks how agent suggestions are planned, regenerated for review and applied in one go, with
 * scripted planner answers on a 50 s project. A planning run merges the scripted answers into one
 * list ordered by start. Regenerating puts that list into the store for review, while applying
 * walks it from the end and asks an applier to carry out each entry. The scripted applier edits
 * the project it is handed, so a test can shorten or overlap clips on purpose and then look at
 * length, selection, undo stack and revision. The store must carry the small reducer below, which
 * handles the list and the selection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "AgentPlanningDoubles.h"
#include "EditorFixtures.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAgentSuggestions.h"

namespace vexelo {
namespace {

using fixtures::agentEvent;
using fixtures::agentSuggestion;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using fixtures::ScriptedAgentPlanning;
using Op = TimelineEditOperation;
using SuggestionKind = TimelineAutoEditSuggestionKind;

// The two suggestion cases as the reducer carries them out: the list stored by start (stable),
// the selection set.
bool suggestionReducer(TimelineEditContext& context, const TimelineEditOperation& operation) {
    TimelineProject& project = context.project;
    if (auto* set = operation.payloadIf<Op::SetAutoEditSuggestions>()) {
        project.autoEditSuggestions = set->value;
        std::stable_sort(project.autoEditSuggestions.begin(), project.autoEditSuggestions.end(),
                         [](const auto& a, const auto& b) { return a.start < b.start; });
        // True reports a change to the store, even when the new list equals the old one.
        return true;
    }
    if (auto* select = operation.payloadIf<Op::SelectAutoEditSuggestion>()) {
        project.selectedAutoEditSuggestionID = select->value;
        return true;
    }
    return false;
}

// The two screen clips meet exactly at 40 s, so lengthening the first by the smallest amount makes
// them overlap. The playhead at 20 s lies well inside the project, so it should stay put when only
// the tail gets shorter.
TimelineProject pacingProject() {
    TimelineProject p;
    p.duration = 50;
    p.sourceDuration = 50;
    p.outPoint = 50;
    p.playhead = 20;
    p.revision = 3;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast),
                fixtureTrack("microphone", TimelineTrackKind::audio, "Microphone")};
    p.trackClips = {fixtureClip(fixtureID(1), "microphone", 0, 50, 0, 50),
                    fixtureClip(fixtureID(2), "screen", 0, 40, 0, 40),
                    fixtureClip(fixtureID(3), "screen", 40, 50, 40, 50)};
    // Built by hand rather than with agentSuggestion, so it counts as coming from another origin
    // and has to survive when agent suggestions are replaced.
    TimelineAutoEditSuggestion silence;
    silence.id = fixtureID(20);
    silence.kind = SuggestionKind::cut;
    silence.start = 44;
    silence.end = 46;
    silence.summary = "Silence";
    TimelineAutoEditSuggestion oldAgent = agentSuggestion(SuggestionKind::cut, 1, 2);
    // A fixed id replaces the helper's own, so the two starting suggestions are known as 20 and
    // 21.
    oldAgent.id = fixtureID(21);
    p.autoEditSuggestions = {oldAgent, silence};
    return p;
}

// Carries suggestions out by a script per id, noting the order it was asked in; a suggestion
// whose action reports a change leaves the list, as the real application does.
struct ScriptedApplier {
    // An id with no entry here is declined: the applier returns false and the suggestion stays in
    // the list.
    std::map<Uuid, std::function<bool(TimelineProject&)>> actions;
    std::vector<Uuid> asked;

    TimelineSuggestionApplier function() {
        // The returned function holds a pointer to this object, so the ScriptedApplier must
        // outlive every use of it.
        return [this](TimelineProject& project, const Uuid& id) {
            // Noted before the lookup, so declined suggestions show up in the order as well.
            asked.push_back(id);
            auto action = actions.find(id);
            if (action == actions.end() || !action->second(project)) return false;
            erase_if(project.autoEditSuggestions, [&](const auto& s) { return s.id == id; });
            return true;
        };
    }
};

// The result points into p.trackClips, so adding or removing clips can invalidate it. Callers
// dereference it unchecked, so the id must belong to a clip of the project.
TimelineTrackClip* clipWithID(TimelineProject& p, const Uuid& id) {
    return fixtures::findByID(p.trackClips, id);
}

class AgentSuggestionsTest : public ::testing::Test {
protected:
    // The level is set through a static call and would outlast this suite, so the teardown sets it
    // to notice for the suites that follow.
    static void SetUpTestSuite() { Logger::setMinimumLevel(LogLevel::fault); }
    static void TearDownTestSuite() { Logger::setMinimumLevel(LogLevel::notice); }

    TimelineEditorStore store{pacingProject(), {.reducer = suggestionReducer}};
    ScriptedAgentPlanning planning;
    ScriptedApplier applier;
};

// ---- Planning ----------------------------------------------------------------------------------

TEST_F(AgentSuggestionsTest, BeatsChooseTheBeatPlannerOverThePacingPlanner) {
    // Both planners have a different answer ready, so the returned list shows which of them was
    // used.
    planning.plan.cutSuggestions = {agentSuggestion(SuggestionKind::cut, 5, 6)};
    planning.pacing = {agentSuggestion(SuggestionKind::speedUp, 7, 8)};
    TimelineProject p = pacingProject();

    EXPECT_EQ(makeAgentAutoEditSuggestions(p, planning), planning.pacing);
    EXPECT_EQ(planning.beatPlanCalls, 0);

    p.agentEvents = {agentEvent(AgentSessionEventKind::beat, 3, "Beat", "b")};
    EXPECT_EQ(makeAgentAutoEditSuggestions(p, planning), planning.plan.cutSuggestions);
    // Still one call, from the run without beats: once a beat event exists the pacing planner is
    // not asked at all.
    EXPECT_EQ(planning.pacingCalls, 1);
}

TEST_F(AgentSuggestionsTest, TypingZoomsShareOneListOfAcceptedZooms) {
    const auto zoomA = agentSuggestion(SuggestionKind::zoom, 10, 12);
    const auto zoomC = agentSuggestion(SuggestionKind::zoom, 20, 22);
    planning.typing = {1, 2, 3};
    // Episode 2 has no entry, so it yields no zoom and must not count as an accepted one.
    planning.keyboardZooms = {{1, zoomA}, {3, zoomC}};

    // Without confirmed episodes the plain typing episodes are used.
    const auto suggestions = makeAgentAutoEditSuggestions(pacingProject(), planning);
    EXPECT_EQ(suggestions, (std::vector{zoomA, zoomC}));
    EXPECT_EQ(planning.keyboardEpisodesAsked, (std::vector{1, 2, 3}));
    // Each number is how many zooms were already accepted when that episode was asked: none before
    // episode 1, zoomA before episode 2, and still only zoomA before episode 3 because episode 2
    // gave nothing.
    EXPECT_EQ(planning.acceptedZoomsSeen, (std::vector<std::size_t>{0, 1, 1}));

    // Confirmed episodes take precedence, and each planning run starts with no accepted zoom.
    planning.confirmedTyping = {3};
    // The double keeps adding to these lists across runs, so they are emptied to show the second
    // run alone.
    planning.keyboardEpisodesAsked.clear();
    planning.acceptedZoomsSeen.clear();
    EXPECT_EQ(makeAgentAutoEditSuggestions(pacingProject(), planning), (std::vector{zoomC}));
    EXPECT_EQ(planning.keyboardEpisodesAsked, (std::vector{3}));
    EXPECT_EQ(planning.acceptedZoomsSeen, (std::vector<std::size_t>{0}));
    // The one call dates from the first run; with confirmed episodes the plain typing detection is
    // skipped.
    EXPECT_EQ(planning.typingCalls, 1);
}

TEST_F(AgentSuggestionsTest, PlannedSuggestionsAreOrderedByStartKeepingPlannerOrderOnTies) {
    const auto pacingLate = agentSuggestion(SuggestionKind::cut, 30, 31);
    const auto pacingTie = agentSuggestion(SuggestionKind::speedUp, 10, 15);
    const auto typingTie = agentSuggestion(SuggestionKind::zoom, 10, 11);
    const auto responseEarly = agentSuggestion(SuggestionKind::zoom, 2, 4);
    const auto responseTie = agentSuggestion(SuggestionKind::zoom, 10, 12);
    // Three suggestions start at 10 s, one each from pacing, typing and responses. The planners'
    // results are joined in that order and sorted by start without disturbing ties, which gives
    // starts 2, 10, 10, 10, 30. An unstable sort could shuffle the middle three.
    planning.pacing = {pacingLate, pacingTie};
    planning.typing = {1};
    planning.keyboardZooms = {{1, typingTie}};
    planning.responses = {1, 2, 3};
    planning.responseZooms = {{1, responseTie}, {3, responseEarly}};

    EXPECT_EQ(makeAgentAutoEditSuggestions(pacingProject(), planning),
              (std::vector{responseEarly, pacingTie, typingTie, responseTie, pacingLate}));
}

// ---- Regenerating for review -------------------------------------------------------------------

TEST_F(AgentSuggestionsTest, RegeneratingReplacesOnlyAgentSuggestionsAndSelectsTheFirstNewOne) {
    const auto late = agentSuggestion(SuggestionKind::cut, 30, 32);
    const auto early = agentSuggestion(SuggestionKind::speedUp, 5, 9);
    // Handed over out of order, so that the sorting by start is visible in both the returned list
    // and the stored one.
    planning.pacing = {late, early};
    const auto undoBefore = store.undoStack().size();

    const auto planned = regenerateAgentSuggestions(store, planning);
    EXPECT_EQ(planned, (std::vector{early, late}));
    const TimelineProject& p = store.project();
    ASSERT_EQ(p.autoEditSuggestions.size(), 3u);
    EXPECT_EQ(p.autoEditSuggestions[0].id, early.id);
    EXPECT_EQ(p.autoEditSuggestions[1].id, late.id);
    EXPECT_EQ(p.autoEditSuggestions[2].id, fixtureID(20)) << "the silence cut stays";
    EXPECT_EQ(p.selectedAutoEditSuggestionID, early.id);
    // Replacing the list and changing the selection together cost a single undo step.
    EXPECT_EQ(store.undoStack().size(), undoBefore + 1);

    // Nothing planned: the earlier agent suggestions still go and nothing is selected.
    planning.pacing = {};
    // The store now holds early and late from the first run; both are agent suggestions, so an
    // empty plan removes them and leaves the silence cut.
    EXPECT_TRUE(regenerateAgentSuggestions(store, planning).empty());
    ASSERT_EQ(store.project().autoEditSuggestions.size(), 1u);
    EXPECT_EQ(store.project().autoEditSuggestions[0].id, fixtureID(20));
    EXPECT_FALSE(store.project().selectedAutoEditSuggestionID);
}

// ---- Applying all at once ----------------------------------------------------------------------

TEST_F(AgentSuggestionsTest, NothingPlannedAppliesNothing) {
    const TimelineProject before = store.project();
    EXPECT_EQ(applyAgentPacingSuggestions(store, planning, applier.function()), 0);
    EXPECT_EQ(store.project(), before);
    EXPECT_TRUE(store.undoStack().empty());
    EXPECT_TRUE(applier.asked.empty());
}

TEST_F(AgentSuggestionsTest, AppliesFromTheEndBackwardsAsOneUndoStep) {
    // The cut and the speed-up both start at 10 s. Walking the sorted list backwards reverses ties
    // too, so the speed-up is asked before the cut.
    const auto cut = agentSuggestion(SuggestionKind::cut, 10, 20);
    const auto speedUp = agentSuggestion(SuggestionKind::speedUp, 10, 25);
    const auto zoom = agentSuggestion(SuggestionKind::zoom, 30, 35);
    const auto declined = agentSuggestion(SuggestionKind::cut, 36, 37);
    planning.pacing = {cut, speedUp, zoom, declined};
    // Each application shortens the last screen clip a little; the declined one does nothing.
    for (const auto& s : {cut, speedUp, zoom}) {
        applier.actions[s.id] = [](TimelineProject& p) {
            // Three applications move this end from 50 to 44, and the clip still starts at 40, so
            // no overlap arises.
            clipWithID(p, fixtureID(3))->end -= 2;
            return true;
        };
    }
    const TimelineProject before = store.project();

    // Counts the suggestions that were carried out, so the declined one is left out.
    EXPECT_EQ(applyAgentPacingSuggestions(store, planning, applier.function()), 3);
    // Working from the end means an edit shifts only material after the suggestions still waiting,
    // so their times stay valid.
    EXPECT_EQ(applier.asked, (std::vector{declined.id, zoom.id, speedUp.id, cut.id}));

    const TimelineProject& p = store.project();
    // The declined suggestion stays for review beside the suggestion of another origin; the
    // earlier agent suggestion is gone; the first planned one is selected.
    ASSERT_EQ(p.autoEditSuggestions.size(), 2u);
    EXPECT_EQ(p.autoEditSuggestions[0].id, fixtureID(20));
    EXPECT_EQ(p.autoEditSuggestions[1].id, declined.id);
    EXPECT_EQ(p.selectedAutoEditSuggestionID, cut.id);
    // The length follows the screen clips: 50 - 3 × 2.
    EXPECT_EQ(p.duration, 44);
    // The out point was at 50 and would lie past the new end, so it is pulled back to 44.
    EXPECT_EQ(p.outPoint, 44);
    EXPECT_EQ(p.playhead, 20);

    EXPECT_EQ(store.undoStack().size(), 1u);
    // Three applied suggestions still raise the revision by one, because they reach the store as
    // one change.
    EXPECT_EQ(p.revision, before.revision + 1);
    store.undo();
    TimelineProject undone = store.project();
    // The revision is levelled first, so the comparison covers the rest of the project whatever
    // undo does to the counter.
    undone.revision = before.revision;
    EXPECT_EQ(undone, before);
}

TEST_F(AgentSuggestionsTest, OverlappingClipsBackThePassOut) {
    struct Row {
        const char* name;
        double overlap;
        bool backsOut;
    };
    // The rows lie on either side of 0.0001 s, the tolerance given to hasOverlappingClips further
    // down: a larger overlap undoes the pass, a smaller one is accepted as rounding.
    const Row rows[] = {
        {"0.0002 s", 0.0002, true},
        {"0.00005 s", 0.00005, false},
    };
    for (const Row& row : rows) {
        // A store per row keeps the undo stack and project of one row from affecting the next.
        TimelineEditorStore rowStore(pacingProject(), {.reducer = suggestionReducer});
        const auto first = agentSuggestion(SuggestionKind::cut, 30, 32);
        const auto second = agentSuggestion(SuggestionKind::cut, 5, 6);
        ScriptedAgentPlanning rowPlanning;
        rowPlanning.pacing = {first, second};
        ScriptedApplier rowApplier;
        // This suggestion starts at 30 s and is therefore applied before the one at 5 s. It
        // succeeds, so backing out has to take back a change already made.
        rowApplier.actions[first.id] = [](TimelineProject& p) {
            clipWithID(p, fixtureID(3))->end = 48;
            return true;
        };
        // The second application pushes the first screen clip into the next one.
        rowApplier.actions[second.id] = [&](TimelineProject& p) {
            clipWithID(p, fixtureID(2))->end = 40 + row.overlap;
            return true;
        };
        const TimelineProject before = rowStore.project();

        const int applied =
            applyAgentPacingSuggestions(rowStore, rowPlanning, rowApplier.function());
        if (row.backsOut) {
            EXPECT_EQ(applied, 0) << row.name;
            EXPECT_EQ(rowStore.project(), before) << row.name;
            EXPECT_TRUE(rowStore.undoStack().empty()) << row.name;
        } else {
            EXPECT_EQ(applied, 2) << row.name;
            EXPECT_EQ(rowStore.undoStack().size(), 1u) << row.name;
            // The third clip's new end at 48 s is the latest screen end, and the tiny overlap at
            // 40 s has no effect on the length.
            EXPECT_EQ(rowStore.project().duration, 48) << row.name;
        }
    }
}

TEST_F(AgentSuggestionsTest, CutsAreCarriedOutByTheStoresSuggestionApplication) {
    const auto early = agentSuggestion(SuggestionKind::cut, 10, 20);
    const auto late = agentSuggestion(SuggestionKind::cut, 30, 35);
    planning.pacing = {early, late};

    // With no applier passed, the store's own way of applying a suggestion is used. The cuts
    // remove 10 s and 5 s, so 50 s becomes 35 s.
    EXPECT_EQ(applyAgentPacingSuggestions(store, planning), 2);
    const TimelineProject& p = store.project();
    EXPECT_EQ(p.duration, 35);
    EXPECT_EQ(p.outPoint, 35);
    EXPECT_FALSE(hasOverlappingClips(p, 0.0001));
    double screenLength = 0;
    for (const auto& clip : fixtures::clipsOfTrack(p, "screen"))
        screenLength += clip.end - clip.start;
    // With no overlaps, clip lengths adding up to the whole duration also mean that the cuts left
    // no gap. The kept stretches are 10 + 10 + 5 + 10 s.
    EXPECT_DOUBLE_EQ(screenLength, 35);
    EXPECT_EQ(store.undoStack().size(), 1u);
}

TEST(TimelineAgentSuggestions, LengthFollowsTheScreenClipsAlone) {
    TimelineProject p;
    p.duration = 10;
    p.outPoint = 9;
    p.inPoint = 0.5;
    p.playhead = 3;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast),
                fixtureTrack("music", TimelineTrackKind::audio)};
    // Only the first clip counts: the music is audio, and "gone" names a track the project does
    // not have, although both clips run far longer.
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 0.05, 0, 0.05),
                    fixtureClip(fixtureID(2), "music", 0, 10, 0, 10),
                    fixtureClip(fixtureID(3), "gone", 0, 12, 0, 12)};
    fitDurationToScreenClips(p);
    // The screen clip ends at 0.05 s but the length stops at 0.08 s, so there is a lower bound.
    // The out point, in point and playhead all lay beyond it and are pulled back to the same
    // value.
    EXPECT_EQ(p.duration, 0.08);
    EXPECT_EQ(p.outPoint, 0.08);
    EXPECT_EQ(p.inPoint, 0.08);
    EXPECT_EQ(p.playhead, 0.08);

    // Without screen clips nothing changes.
    TimelineProject noScreen = p;
    // The screen track is still there, but without a clip on it there is no end to follow, and the
    // 10 s of music must not stretch the project.
    noScreen.trackClips = {fixtureClip(fixtureID(2), "music", 0, 10, 0, 10)};
    const TimelineProject before = noScreen;
    fitDurationToScreenClips(noScreen);
    EXPECT_EQ(noScreen, before);
}

}  // namespace
}  // namespace vexelo
