/*
 * Session events of a coding agent are laid over a hand-built recording and turned into timeline
 * edits and suggestions. The edits go through a TimelineEditorStore, which changes its project in
 * place, while makeAgentAutoEditSuggestions only returns a list computed from the project it is
 * given. In the beat test the edits have to come first, because the zoom they add shapes the idle
 * cuts planned afterwards. The other tests cover pacing as a single undo step and the planners'
 * handling of unfitting episodes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Automation/Passes/TimelineAgentPlanners.h"
#include "Vexelo/Automation/Planning/AgentKeyboardZoomPlanner.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAgentSessionEdits.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAgentSuggestions.h"

namespace vexelo::timeline_agent_planners_tests {
namespace {

using Kind = AgentSessionEventKind;
using SuggestionKind = TimelineAutoEditSuggestionKind;

// The id is random, so a test that checks ids later has to keep the returned event in a variable.
// A parent links one assistant turn to the turn before it.
AgentSessionEvent sessionEvent(Kind kind, double t, std::string label, std::string source,
                               std::optional<std::string> parent = std::nullopt) {
    AgentSessionEvent e;
    e.id = Uuid::random();
    e.kind = kind;
    e.t = t;
    e.label = std::move(label);
    e.sourceUUID = std::move(source);
    e.parentUUID = std::move(parent);
    return e;
}

AgentSessionEvent windowTake(double t, std::string key, std::string name) {
    // The source is built from the key before the next line moves the key away.
    AgentSessionEvent e = sessionEvent(Kind::windowTake, t, std::move(name), "take-" + key);
    e.windowKey = std::move(key);
    return e;
}

TimelineKeystrokeEvent typed(double t) {
    return {Uuid::random(), t, 0, "a", false};
}

TimelineContextEvent frontApp(double t, std::string name, std::string category) {
    return {Uuid::random(), t, std::nullopt, std::move(name), std::move(category), std::nullopt};
}

// A recording of `duration` seconds: one screen track with one clip, the terminal in front.
TimelineProject recordedSession(double duration) {
    TimelineProject p;
    // The three lengths agree, so the project starts out uncut and at normal speed.
    p.duration = duration;
    p.sourceDuration = duration;
    p.outPoint = duration;
    TimelineTrack screen;
    screen.id = "screen";
    screen.kind = TimelineTrackKind::screencast;
    screen.hasContent = screen.editable = screen.isVisible = true;
    p.tracks = {screen};
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = "screen";
    clip.end = clip.sourceEnd = duration;
    p.trackClips = {clip};
    p.contextEvents = std::vector<TimelineContextEvent>{frontApp(0, "Terminal", "terminal")};
    return p;
}

class AgentPlannersPassesTest : public ::testing::Test {
protected:
    // The minimum level is static state of the logger, so it is put back to notice after the last
    // test for whatever suite runs next.
    static void SetUpTestSuite() { Logger::setMinimumLevel(LogLevel::fault); }
    static void TearDownTestSuite() { Logger::setMinimumLevel(LogLevel::notice); }

    TimelineAgentPlanners planners;
};

// A demo with declared beats: the agent is prompted from the terminal, runs the tests, answers
// over three turns, shows a form and then moves to the browser.
TEST_F(AgentPlannersPassesTest, BeatSessionGetsTakesChaptersZoomsAndSuggestions) {
    TimelineProject p = recordedSession(120);
    p.contextEvents = std::vector<TimelineContextEvent>{frontApp(0, "Terminal", "terminal"),
                                                        frontApp(70, "Chromium", "browser")};
    // Four keys a second apart and a late one at 19.9 lead up to the prompt at 20. The pause after
    // 17 is long enough to be cut although it lies within the typing.
    p.keystrokeEvents = std::vector<TimelineKeystrokeEvent>{typed(14), typed(15), typed(16),
                                                            typed(17), typed(19.9)};
    AgentSessionEvent tests = sessionEvent(Kind::toolUse, 22, "npm test", "tool-1");
    tests.endT = 30;
    AgentSessionEvent form = sessionEvent(Kind::beat, 40, "Show the form", "beat-1");
    // Only this beat has a region, which is why two beats yield a single zoom below.
    form.region = RectPayload{0.1, 0.1, 0.3, 0.2};
    const AgentSessionEvent prompt = sessionEvent(Kind::prompt, 20, "Add a login form", "p-1");
    const AgentSessionEvent firstTurn = sessionEvent(Kind::assistantTurn, 31, "", "t1");
    p.agentEvents = {windowTake(0, "term", "Terminal"),
                     prompt,
                     tests,
                     firstTurn,
                     sessionEvent(Kind::assistantTurn, 34, "", "t2", "t1"),
                     sessionEvent(Kind::assistantTurn, 38, "", "t3", "t2"),
                     form,
                     windowTake(70, "browser", "  Chromium \n"),
                     sessionEvent(Kind::beat, 80, "Open the browser", "beat-2")};

    TimelineEditorStore store(p);
    // This must precede makeAgentAutoEditSuggestions: the beat zoom it writes protects 39.65 to
    // 44.15 from the idle cuts.
    generateAgentSessionEdits(store, planners);
    const TimelineProject& edited = store.project();

    // The screen clip is cut where the browser take begins and each piece names its window.
    ASSERT_EQ(edited.trackClips.size(), 2u);
    EXPECT_EQ(edited.trackClips[0].end, 70);
    EXPECT_EQ(edited.trackClips[0].sourceLabel, "Terminal");
    EXPECT_EQ(edited.trackClips[1].start, 70);
    // The take was named with spaces and a line break around the word, so the label is expected
    // trimmed.
    EXPECT_EQ(edited.trackClips[1].sourceLabel, "Chromium");
    EXPECT_EQ(edited.trackClips[1].sourceIdentifier, "browser");

    std::vector<std::string> titles;
    for (const TimelineChapter& chapter : edited.chapters) titles.push_back(chapter.title);
    // The prompt and both beats become chapters in time order; takes, tool use and assistant turns
    // add none.
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Add a login form", "Show the form", "Open the browser"}));

    ASSERT_EQ(edited.zoomSegments.size(), 1u);
    const TimelineZoomSegment& zoom = edited.zoomSegments[0];
    EXPECT_EQ(zoom.id, form.id);
    // The zoom starts 0.35 s before the beat at 40 and lasts 4.5 s, giving 39.65 to 44.15.
    EXPECT_NEAR(zoom.start, 39.65, 1e-9);
    EXPECT_NEAR(zoom.end, 44.15, 1e-9);
    EXPECT_TRUE(isAgentBeatZoomSegment(zoom));
    EXPECT_EQ(zoom.generationProvenance->targetKey, "agentBeat:beat-1");

    // Idle-gap cuts around everything worth keeping, the typed prompt's zoom and the response
    // zoom, by start.
    const std::vector<TimelineAutoEditSuggestion> planned =
        makeAgentAutoEditSuggestions(store.project(), planners);
    std::vector<std::pair<SuggestionKind, double>> outline;
    for (const TimelineAutoEditSuggestion& s : planned) outline.emplace_back(s.kind, s.start);
    // A key protects from 0.15 s before to 0.35 s after itself, and a tool use pads its span
    // alike. So the cuts start at 17 + 0.35, 19.9 + 0.35 and 30 + 0.35, then at the beat zoom's
    // end, 44.15, and at 80 + 0.8 behind the last beat. The gaps between the first four keys are
    // only 0.5 s, too short to cut. The typing zoom starts 0.45 s before the first key, at 13.55.
    const std::vector<std::pair<SuggestionKind, double>> expected = {
        {SuggestionKind::cut, 0},     {SuggestionKind::zoom, 13.55}, {SuggestionKind::cut, 17.35},
        {SuggestionKind::cut, 20.25}, {SuggestionKind::cut, 30.35},  {SuggestionKind::zoom, 31},
        {SuggestionKind::cut, 44.15}, {SuggestionKind::cut, 80.8}};
    // The loop indexes outline by the size of expected, so a mismatch has to stop the test here.
    ASSERT_EQ(outline.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(outline[i].first, expected[i].first) << i;
        EXPECT_NEAR(outline[i].second, expected[i].second, 1e-9) << i;
    }
    // Zoom suggestions reuse the id of the event behind them: the prompt here, and below the first
    // of the three chained turns.
    EXPECT_EQ(planned[1].id, prompt.id);
    EXPECT_EQ(planned[1].zoomTarget, TimelineAutoEditZoomTarget::terminalInput);
    EXPECT_EQ(planned[5].id, firstTurn.id);
    EXPECT_EQ(planned[5].zoomTarget, TimelineAutoEditZoomTarget::claudeResponse);

    const auto installed = regenerateAgentSuggestions(store, planners);
    EXPECT_EQ(installed.size(), planned.size());
    EXPECT_EQ(store.project().selectedAutoEditSuggestionID, installed.front().id);
}

// A session without beats is paced: a long tool run, a wait for the first answer and a streamed
// answer are sped up, and the answer is zoomed, all applied as one undo step.
TEST_F(AgentPlannersPassesTest, PacingSessionAppliedAsOneUndoStep) {
    TimelineProject p = recordedSession(50);
    AgentSessionEvent install = sessionEvent(Kind::toolUse, 5, "npm install", "tool-1");
    install.endT = 25;
    // The key at 14 falls inside the tool run but does not split its speed-up, and it is too far
    // from the prompt at 30 to bring a typing zoom.
    p.keystrokeEvents = std::vector<TimelineKeystrokeEvent>{typed(14)};
    p.agentEvents = {install, sessionEvent(Kind::prompt, 30, "Explain the build", "p-1"),
                     sessionEvent(Kind::assistantTurn, 40, "", "a"),
                     sessionEvent(Kind::assistantTurn, 46, "", "b", "a")};

    TimelineEditorStore store(p);
    // This is a copy, not a reference, so it still holds the unpaced state after the store has
    // changed.
    const TimelineProject before = store.project();
    const std::vector<TimelineAutoEditSuggestion> planned =
        makeAgentAutoEditSuggestions(before, planners);
    std::vector<std::string> summaries;
    for (const TimelineAutoEditSuggestion& s : planned) summaries.push_back(s.summary);
    EXPECT_EQ(summaries,
              (std::vector<std::string>{"Speed up npm install", "Compress Claude thinking",
                                        "Speed up Claude response generation",
                                        "Slightly zoom into Claude\u2019s response"}));

    // The count includes the zoom, which takes no time off the project.
    EXPECT_EQ(applyAgentPacingSuggestions(store, planners), 4);
    // A stretch of s seconds at speed f saves s - s / f, so 20 s at 4x saves 15 s, and the project
    // shrinks from 50 s to 27.75 s.
    const TimelineProject& paced = store.project();
    // 20 s at 4x, 8.5 s at 2x and 6 s at 2x.
    EXPECT_NEAR(paced.duration, 50 - 15 - 4.25 - 3, 1e-6);
    EXPECT_EQ(store.undoStack().size(), 1u);

    // A single undo has to bring back both the clips and the length, since all four suggestions
    // share one step.
    store.undo();
    EXPECT_EQ(store.project().trackClips, before.trackClips);
    EXPECT_EQ(store.project().duration, before.duration);
}

TEST_F(AgentPlannersPassesTest, EpisodesOfAnotherKindGetNoSuggestion) {
    const TimelineProject p = recordedSession(60);
    std::vector<TimelineAgentZoomRange> accepted;
    // An Episode can hold a value of any planner's type. Given an int, or a typing episode in the
    // response planner, the result is empty instead of an error.
    EXPECT_FALSE(planners.keyboardZoomSuggestion(TimelineAgentPlanning::Episode(3), p, accepted));
    EXPECT_FALSE(planners.responseZoomSuggestion(
        TimelineAgentPlanning::Episode(AgentKeyboardZoomPlanner::TypingEpisode{}), p));

    // An accepted zoom from an earlier episode of the same run blocks an overlapping one.
    accepted.push_back({10, 20});
    // The episode runs from 12 to 14, inside the accepted range of 10 to 20.
    const AgentKeyboardZoomPlanner::TypingEpisode episode{Uuid::random(), 12, 14, 5, true};
    EXPECT_FALSE(planners.keyboardZoomSuggestion(episode, p, accepted));
    // The list is both input and output: a refusal leaves it alone, while the accepted call below
    // appends its own range.
    EXPECT_EQ(accepted.size(), 1u);
    accepted.clear();
    EXPECT_TRUE(planners.keyboardZoomSuggestion(episode, p, accepted));
    EXPECT_EQ(accepted.size(), 1u);
}

}  // namespace
}  // namespace vexelo::timeline_agent_planners_tests
