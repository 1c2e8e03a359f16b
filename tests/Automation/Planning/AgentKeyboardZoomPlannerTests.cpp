#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Automation/Planning/AgentKeyboardZoomPlanner.h"

namespace vexelo::agent_keyboard_zoom_planner_tests {
namespace {

using Episode = AgentKeyboardZoomPlanner::TypingEpisode;

TimelineKeystrokeEvent key(double t, bool modifiers = false) {
    return {Uuid::random(), t, 0, "a", modifiers};
}

std::vector<TimelineKeystrokeEvent> keysAt(const std::vector<double>& times) {
    std::vector<TimelineKeystrokeEvent> keys;
    for (double t : times) keys.push_back(key(t));
    return keys;
}

AgentSessionEvent prompt(double t) {
    AgentSessionEvent e;
    e.id = Uuid::random();
    e.t = t;
    e.kind = AgentSessionEventKind::prompt;
    return e;
}

TimelineContextEvent context(double t, std::string name, std::string category) {
    return {Uuid::random(), t, std::nullopt, std::move(name), std::move(category), std::nullopt};
}

TimelineProject terminalProject(double duration) {
    TimelineProject p;
    p.duration = duration;
    p.sourceAspectRatio = 16.0 / 9.0;
    p.contextEvents = std::vector<TimelineContextEvent>{context(0, "Terminal", "terminal")};
    return p;
}

TEST(AgentKeyboardZoomPlanner, ConfirmedEpisodeAndItsZoom) {
    const AgentSessionEvent p = prompt(20);
    const auto episodes =
        AgentKeyboardZoomPlanner::confirmedTypingEpisodes(keysAt({12, 13, 14, 19.9}), {p});
    ASSERT_EQ(episodes.size(), 1u);
    EXPECT_EQ(episodes[0], (Episode{p.id, 12, 20, 4, true}));

    TimelineProject project = terminalProject(60);
    project.contextEvents = std::vector<TimelineContextEvent>{context(2, "Safari", "browser"),
                                                              context(16, "iTerm2", "other")};
    AgentKeyboardZoomPlanner::AcceptedRanges accepted;
    const auto s = AgentKeyboardZoomPlanner::suggestion(episodes[0], project, accepted);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->id, p.id);
    EXPECT_EQ(s->kind, TimelineAutoEditSuggestionKind::zoom);
    EXPECT_DOUBLE_EQ(s->start, 11.55);
    EXPECT_DOUBLE_EQ(s->end, 20.8);
    EXPECT_DOUBLE_EQ(s->confidence, 0.9);
    EXPECT_EQ(s->summary, "Zoom into terminal input");
    EXPECT_EQ(s->reasons,
              (std::vector<std::string>{"4-key terminal typing burst",
                                        "Claude received the command at the end of this input"}));
    EXPECT_EQ(s->source, TimelineAutoEditSuggestionSource::agentSession);
    EXPECT_EQ(s->zoomTarget, TimelineAutoEditZoomTarget::terminalInput);
    EXPECT_FALSE(s->suggestedSpeed);
    EXPECT_EQ(accepted, (AgentKeyboardZoomPlanner::AcceptedRanges{{s->start, s->end}}));
}

TEST(AgentKeyboardZoomPlanner, KeysCountedForAPrompt) {
    struct Row {
        const char* name;
        std::vector<TimelineKeystrokeEvent> keys;
        std::vector<double> prompts;
        std::vector<int> counts;
    };
    std::vector<TimelineKeystrokeEvent> withShortcuts = keysAt({5, 6});
    withShortcuts.push_back(key(7, true));
    withShortcuts.push_back(key(8, true));
    const std::vector<Row> rows = {
        {"key 0.3 s after the prompt counts", keysAt({18, 19, 20.3}), {20}, {3}},
        {"key 0.4 s after does not", keysAt({18, 19, 20.4}), {20}, {}},
        {"second prompt counts keys after the first",
         keysAt({17, 18, 19, 21, 22, 23}),
         {20, 25},
         {3, 3}},
        {"45 s look-back", keysAt({10, 11, 12, 56, 57, 58}), {20, 100}, {3, 3}},
        {"look-back excludes older keys", keysAt({10, 11, 12, 54, 55, 56}), {20, 100}, {3}},
        {"two keys make no episode", keysAt({18, 19}), {20}, {}},
        {"shortcuts never count", withShortcuts, {10}, {}},
        {"prompts at zero do not count", keysAt({-3, -2, -1}), {0}, {}},
    };
    for (const Row& row : rows) {
        std::vector<AgentSessionEvent> prompts;
        for (double t : row.prompts) prompts.push_back(prompt(t));
        std::vector<int> counts;
        for (const Episode& e :
             AgentKeyboardZoomPlanner::confirmedTypingEpisodes(row.keys, prompts))
            counts.push_back(e.keyCount);
        EXPECT_EQ(counts, row.counts) << row.name;
    }
}

TEST(AgentKeyboardZoomPlanner, UnconfirmedBursts) {
    const auto together = keysAt({1, 2, 3, 4});
    const auto episodes = AgentKeyboardZoomPlanner::typingEpisodes(together);
    ASSERT_EQ(episodes.size(), 1u);
    EXPECT_EQ(episodes[0], (Episode{together[0].id, 1, 4, 4, false}));
    EXPECT_TRUE(AgentKeyboardZoomPlanner::typingEpisodes(keysAt({1, 2.2, 3.4, 4.6})).empty());
    EXPECT_EQ(
        AgentKeyboardZoomPlanner::typingEpisodes(keysAt({1, 1.5, 2, 9, 9.5, 20, 20.5, 21})).size(),
        2u);

    std::vector<double> times;
    for (int i = 0; i < 11; ++i) times.push_back(10 + i * 0.2);
    const auto burst = AgentKeyboardZoomPlanner::typingEpisodes(keysAt(times));
    ASSERT_EQ(burst.size(), 1u);
    AgentKeyboardZoomPlanner::AcceptedRanges accepted;
    const auto s = AgentKeyboardZoomPlanner::suggestion(burst[0], terminalProject(60), accepted);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->confidence, 0.87);
    EXPECT_EQ(s->reasons[0], "11-key terminal typing burst");
    EXPECT_EQ(s->reasons[1], "Terminal prompts are framed near the bottom of the window");
}

TEST(AgentKeyboardZoomPlanner, WhenNoSuggestionIsMade) {
    const Episode confirmed30{Uuid::random(), 10, 20, 30, true};
    AgentKeyboardZoomPlanner::AcceptedRanges accepted;
    EXPECT_DOUBLE_EQ(
        AgentKeyboardZoomPlanner::suggestion(confirmed30, terminalProject(60), accepted)
            ->confidence,
        0.97);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(AgentKeyboardZoomPlanner::suggestion({Uuid::random(), nan, 20, 3, false},
                                                      terminalProject(60), accepted));
    EXPECT_TRUE(AgentKeyboardZoomPlanner::typingEpisodes(keysAt({nan, nan, nan})).empty());

    // The project ends 2.45 s after the zoom would begin.
    accepted.clear();
    EXPECT_FALSE(AgentKeyboardZoomPlanner::suggestion({Uuid::random(), 8, 9, 3, false},
                                                      terminalProject(10), accepted));

    // Two overlapping episodes in one call: only the first.
    accepted.clear();
    const TimelineProject project = terminalProject(60);
    EXPECT_TRUE(AgentKeyboardZoomPlanner::suggestion({Uuid::random(), 10, 12, 3, false}, project,
                                                     accepted));
    EXPECT_FALSE(AgentKeyboardZoomPlanner::suggestion({Uuid::random(), 13, 15, 3, false}, project,
                                                      accepted));
}

TEST(AgentKeyboardZoomPlanner, ExistingKeyboardZoomsBlock) {
    // The episode's zoom runs 11.55…20.8.
    const Episode episode{Uuid::random(), 12, 20, 4, true};
    struct Row {
        const char* name;
        std::string source;
        double start, end;
        bool blocks;
    };
    const std::vector<Row> rows = {
        {"overlapping keyboard zoom", "agentKeyboardInput", 5, 12, true},
        {"ends exactly at the start", "agentKeyboardInput", 5, 11.55, false},
        {"other source", "agentResponse", 5, 30, false},
    };
    for (const Row& row : rows) {
        TimelineProject project = terminalProject(60);
        TimelineZoomSegment z;
        z.source = row.source;
        z.start = row.start;
        z.end = row.end;
        project.zoomSegments = {z};
        AgentKeyboardZoomPlanner::AcceptedRanges accepted;
        EXPECT_EQ(!AgentKeyboardZoomPlanner::suggestion(episode, project, accepted), row.blocks)
            << row.name;
    }
}

TEST(AgentKeyboardZoomPlanner, ContextInForce) {
    const std::vector<TimelineContextEvent> later = {context(30, "Notes", "other"),
                                                     context(20, "Terminal", "terminal")};
    EXPECT_TRUE(AgentKeyboardZoomPlanner::terminalIsFrontmost(later, 10));  // nearest later
    EXPECT_FALSE(AgentKeyboardZoomPlanner::terminalIsFrontmost(later, 40));
    EXPECT_FALSE(AgentKeyboardZoomPlanner::terminalIsFrontmost({}, 10));
    const std::vector<TimelineContextEvent> sameTime = {context(5, "Terminal", "terminal"),
                                                        context(5, "Notes", "other")};
    EXPECT_TRUE(AgentKeyboardZoomPlanner::terminalIsFrontmost(sameTime, 6));

    TimelineProject noContext = terminalProject(60);
    noContext.contextEvents = {};
    AgentKeyboardZoomPlanner::AcceptedRanges accepted;
    EXPECT_FALSE(AgentKeyboardZoomPlanner::suggestion({Uuid::random(), 10, 20, 5, true}, noContext,
                                                      accepted));
    EXPECT_TRUE(accepted.empty());
}

TEST(AgentKeyboardZoomPlanner, TerminalFrame) {
    struct Row {
        const char* name;
        TimelineOutputAspectPreset output;
        TimelineNormalizedRect frame;
    };
    const std::vector<Row> rows = {
        {"same shape",
         TimelineOutputAspectPreset::source,
         {0, 0.33333333333333337, 0.6666666666666666, 0.6666666666666666}},
        {"portrait output",
         TimelineOutputAspectPreset::ratio9x16,
         {0.22786458333333331, 0.33333333333333337, 0.2109375, 0.6666666666666666}},
    };
    for (const Row& row : rows) {
        TimelineProject project = terminalProject(60);
        project.outputAspectPreset = row.output;
        AgentKeyboardZoomPlanner::AcceptedRanges accepted;
        const auto s = AgentKeyboardZoomPlanner::suggestion({Uuid::random(), 10, 20, 5, true},
                                                            project, accepted);
        ASSERT_TRUE(s) << row.name;
        EXPECT_EQ(s->suggestedRegion, row.frame) << row.name;
    }
}

}  // namespace
}  // namespace vexelo::agent_keyboard_zoom_planner_tests
