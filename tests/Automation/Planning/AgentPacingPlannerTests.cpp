#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Automation/Planning/AgentPacingPlanner.h"

namespace vexelo::agent_pacing_planner_tests {
namespace {

using Kind = AgentSessionEventKind;
using SuggestionKind = TimelineAutoEditSuggestionKind;

AgentSessionEvent event(Kind kind, double t, std::optional<double> endT = std::nullopt,
                        std::string label = "Run tests") {
    AgentSessionEvent e;
    e.id = Uuid::random();
    e.kind = kind;
    e.t = t;
    e.endT = endT;
    e.label = std::move(label);
    e.sourceUUID = "u" + std::to_string(t);
    return e;
}

AgentSessionEvent turn(double t, std::optional<std::string> parent) {
    AgentSessionEvent e = event(Kind::assistantTurn, t);
    e.parentUUID = std::move(parent);
    return e;
}

TimelineKeystrokeEvent key(double t) {
    return {Uuid::random(), t, 0, "a", false};
}

TimelineActivityPoint activity(double t, std::string source) {
    return {Uuid::random(), t, 0.5, 0.5, 1, std::move(source)};
}

TEST(AgentPacingPlanner, EmptyInputsPlanNothing) {
    EXPECT_TRUE(AgentPacingPlanner::plan({}, {}, {}).empty());
}

TEST(AgentPacingPlanner, LongRunningTools) {
    struct Row {
        const char* name;
        double length;
        std::vector<TimelineKeystrokeEvent> keys;
        SuggestionKind kind;
        std::optional<double> speed;
        double start, end;
    };
    const double t = 100;
    const std::vector<Row> rows = {
        {"3 s", 3, {}, SuggestionKind::speedUp, 2, t, t + 3},
        {"12 s", 12, {}, SuggestionKind::speedUp, 4, t, t + 12},
        {"24 s", 24, {}, SuggestionKind::speedUp, 8, t, t + 24},
        {"40 s, empty middle", 40, {}, SuggestionKind::cut, std::nullopt, t + 2, t + 38},
        {"60 s with a key inside", 60, {key(t + 30)}, SuggestionKind::speedUp, 12, t, t + 60},
        {"key on the open edge",
         60,
         {key(t + 2)},
         SuggestionKind::cut,
         std::nullopt,
         t + 2,
         t + 58},
    };
    for (const Row& row : rows) {
        const AgentSessionEvent tool = event(Kind::toolUse, t, t + row.length);
        const auto s = AgentPacingPlanner::longRunningToolSuggestion(tool, {tool}, {}, row.keys);
        ASSERT_TRUE(s) << row.name;
        EXPECT_EQ(s->id, tool.id) << row.name;
        EXPECT_EQ(s->kind, row.kind) << row.name;
        EXPECT_EQ(s->suggestedSpeed, row.speed) << row.name;
        EXPECT_EQ(s->start, row.start) << row.name;
        EXPECT_EQ(s->end, row.end) << row.name;
        EXPECT_EQ(s->source, TimelineAutoEditSuggestionSource::agentSession);
    }
}

TEST(AgentPacingPlanner, LongRunningToolTexts) {
    const AgentSessionEvent tool = event(Kind::toolUse, 10, 10 + 12.5, "Bash: make");
    const auto speedUp = AgentPacingPlanner::longRunningToolSuggestion(tool, {tool}, {}, {});
    ASSERT_TRUE(speedUp);
    EXPECT_EQ(speedUp->summary, "Speed up Bash: make");
    EXPECT_EQ(speedUp->reasons,
              (std::vector<std::string>{"Long-running Claude Code tool", "Duration: 13 seconds"}));
    EXPECT_DOUBLE_EQ(speedUp->confidence, 0.68 + 12.5 / 80);

    const AgentSessionEvent slow = event(Kind::toolUse, 10, 60, "Bash: build");
    const auto cut = AgentPacingPlanner::longRunningToolSuggestion(slow, {slow}, {}, {});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->summary, "Cut inactive middle of Bash: build");
    EXPECT_EQ(cut->reasons[1],
              "No keyboard, pointer, IDE, browser, decision, or error activity in the removed "
              "middle");
    EXPECT_DOUBLE_EQ(cut->confidence, 0.82 + 50.0 / 500);
    EXPECT_DOUBLE_EQ(
        AgentPacingPlanner::longRunningToolSuggestion(event(Kind::toolUse, 1, 501), {}, {}, {})
            ->confidence,
        0.96);
}

TEST(AgentPacingPlanner, ToolsThatNeverQualify) {
    AgentSessionEvent ping = event(Kind::toolUse, 5, 50);
    ping.toolName = "vexelo_ping";
    AgentSessionEvent plan = event(Kind::toolUse, 5, 50, "Calling ExitPlanMode now");
    AgentSessionEvent failed = event(Kind::toolUse, 5, 50);
    failed.isError = true;
    AgentSessionEvent side = event(Kind::toolUse, 5, 50);
    side.isSidechain = true;
    const AgentSessionEvent noEnd = event(Kind::toolUse, 5);
    const AgentSessionEvent atZero = event(Kind::toolUse, 0, 50);
    for (const AgentSessionEvent& tool : {ping, plan, failed, side, noEnd, atZero})
        EXPECT_FALSE(AgentPacingPlanner::longRunningToolSuggestion(tool, {tool}, {}, {}))
            << tool.label;
    EXPECT_FALSE(AgentPacingPlanner::isSubstantiveTool(plan));
    AgentSessionEvent named = plan;
    named.toolName = "Bash";  // the tool name wins over the label
    EXPECT_TRUE(AgentPacingPlanner::isSubstantiveTool(named));
}

TEST(AgentPacingPlanner, ActivityTestSources) {
    const AgentSessionEvent tool = event(Kind::toolUse, 10, 60);
    struct Row {
        const char* name;
        std::vector<AgentSessionEvent> events;
        std::vector<TimelineActivityPoint> points;
        bool blocksCut;
    };
    AgentSessionEvent sideDecision = event(Kind::decision, 30);
    sideDecision.isSidechain = true;
    const std::vector<Row> rows = {
        {"agent points never block",
         {},
         {activity(30, "AgentToolUse"), activity(31, "agentPrompt")},
         false},
        {"a click blocks", {}, {activity(30, "click")}, true},
        {"a side-chain decision blocks", {sideDecision}, {}, true},
        {"an error blocks", {event(Kind::error, 30)}, {}, true},
        {"an assistant turn does not block", {event(Kind::assistantTurn, 30)}, {}, false},
    };
    for (const Row& row : rows) {
        std::vector<AgentSessionEvent> events = row.events;
        events.push_back(tool);
        const auto s = AgentPacingPlanner::longRunningToolSuggestion(tool, events, row.points, {});
        ASSERT_TRUE(s) << row.name;
        EXPECT_EQ(s->kind, row.blocksCut ? SuggestionKind::speedUp : SuggestionKind::cut)
            << row.name;
    }
}

TEST(AgentPacingPlanner, ResponseStreaming) {
    const AgentSessionEvent a = turn(10, std::nullopt);
    EXPECT_FALSE(AgentPacingPlanner::responseStreamingSuggestion(a, turn(20, "other")));
    EXPECT_FALSE(AgentPacingPlanner::responseStreamingSuggestion(a, turn(12.9, a.sourceUUID)));
    struct Row {
        double gap;
        double speed;
    };
    for (const Row& row : {Row{3, 2}, Row{12, 3}, Row{24, 4}}) {
        const AgentSessionEvent b = turn(10 + row.gap, a.sourceUUID);
        const auto s = AgentPacingPlanner::responseStreamingSuggestion(a, b);
        ASSERT_TRUE(s) << row.gap;
        EXPECT_EQ(s->id, b.id);
        EXPECT_EQ(s->suggestedSpeed, row.speed);
        EXPECT_EQ(s->start, 10);
        EXPECT_EQ(s->end, 10 + row.gap);
        EXPECT_EQ(s->summary, "Speed up Claude response generation");
        EXPECT_DOUBLE_EQ(s->confidence, std::min(0.7 + row.gap / 100, 0.9));
    }
    const auto s = AgentPacingPlanner::responseStreamingSuggestion(a, turn(13.5, a.sourceUUID));
    EXPECT_EQ(s->reasons, std::vector<std::string>{"Claude response streamed over 4 seconds"});
}

TEST(AgentPacingPlanner, Thinking) {
    const AgentSessionEvent prompt = event(Kind::prompt, 10);
    const AgentSessionEvent answer = event(Kind::assistantTurn, 60);

    // The same wait is an inactive gap too; the planner does not merge the two.
    const auto quiet = AgentPacingPlanner::plan({prompt, answer}, {}, {});
    ASSERT_EQ(quiet.size(), 2u);
    EXPECT_EQ(quiet[1].summary, "Cut inactive gap");
    EXPECT_EQ(quiet[0].id, prompt.id);
    EXPECT_EQ(quiet[0].kind, SuggestionKind::cut);
    EXPECT_EQ(quiet[0].start, 10.75);
    EXPECT_EQ(quiet[0].end, 59.25);
    EXPECT_EQ(quiet[0].summary, "Cut inactive Claude thinking");
    EXPECT_EQ(quiet[0].reasons[0], "No response output for 50 seconds");
    EXPECT_DOUBLE_EQ(quiet[0].confidence, 0.8 + 50.0 / 500);

    // A decision in the wait keeps the whole wait, sped up.
    const AgentSessionEvent decision = event(Kind::decision, 30);
    const auto busy = AgentPacingPlanner::plan({prompt, answer, decision}, {}, {});
    ASSERT_FALSE(busy.empty());
    EXPECT_EQ(busy[0].id, prompt.id);
    EXPECT_EQ(busy[0].kind, SuggestionKind::speedUp);
    EXPECT_EQ(busy[0].suggestedSpeed, 12);
    EXPECT_EQ(busy[0].start, 10.75);
    EXPECT_EQ(busy[0].end, 59.25);
    EXPECT_EQ(busy[0].summary, "Compress Claude thinking");
    EXPECT_EQ(busy[0].reasons,
              std::vector<std::string>{"No response output for 50 seconds after the prompt"});
    EXPECT_DOUBLE_EQ(busy[0].confidence, 0.9);

    const auto shortWait =
        AgentPacingPlanner::plan({prompt, event(Kind::assistantTurn, 14)}, {}, {});
    ASSERT_EQ(shortWait.size(), 1u);
    EXPECT_EQ(shortWait[0].suggestedSpeed, 2);
    EXPECT_TRUE(
        AgentPacingPlanner::plan({prompt, event(Kind::assistantTurn, 13.9)}, {}, {}).empty());

    // The only answer comes after the next prompt: the first prompt gets no thinking proposal.
    const AgentSessionEvent next = event(Kind::prompt, 12);
    const auto answeredLater =
        AgentPacingPlanner::plan({prompt, next, event(Kind::assistantTurn, 20)}, {}, {});
    ASSERT_EQ(answeredLater.size(), 1u);
    EXPECT_EQ(answeredLater[0].id, next.id);
}

TEST(AgentPacingPlanner, InactiveGaps) {
    struct Row {
        const char* name;
        double gap;
        std::optional<std::pair<double, double>> cut;
    };
    const std::vector<Row> rows = {
        {"12 s gap cuts 9.5 s", 12, std::pair{11.5, 21.0}},
        {"11.9 s gap", 11.9, std::nullopt},
        {"20 s gap", 20, std::pair{11.5, 29.0}},
    };
    for (const Row& row : rows) {
        const auto plan = AgentPacingPlanner::plan({}, {}, {key(10), key(10 + row.gap)});
        ASSERT_EQ(plan.size(), row.cut ? 1u : 0u) << row.name;
        if (!row.cut) continue;
        EXPECT_EQ(plan[0].kind, SuggestionKind::cut);
        EXPECT_EQ(plan[0].start, row.cut->first) << row.name;
        EXPECT_EQ(plan[0].end, row.cut->second) << row.name;
        EXPECT_EQ(plan[0].summary, "Cut inactive gap");
        EXPECT_DOUBLE_EQ(plan[0].confidence, 0.82 + row.gap / 300);
    }
    const auto twenty = AgentPacingPlanner::plan({}, {}, {key(10), key(30)});
    EXPECT_EQ(twenty[0].reasons[0], "Nothing meaningful happens for 20 seconds");

    // Both ends of one lasting event share an owner: no cut between them.
    const AgentSessionEvent lasting = event(Kind::subagentStart, 10, 40);
    EXPECT_TRUE(AgentPacingPlanner::plan({lasting}, {}, {}).empty());
}

TEST(AgentPacingPlanner, FamiliesOverlapAndSortByStart) {
    // A 50 s wait after a prompt gives a thinking cut and an inactive-gap cut over it.
    const AgentSessionEvent prompt = event(Kind::prompt, 10);
    const AgentSessionEvent answer = event(Kind::assistantTurn, 60);
    const AgentSessionEvent tool = event(Kind::toolUse, 2, 5);
    const auto plan = AgentPacingPlanner::plan({answer, prompt, tool}, {}, {});
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].start, 2);  // the tool speed-up
    EXPECT_EQ(plan[1].start, 10.75);
    EXPECT_EQ(plan[1].summary, "Cut inactive Claude thinking");
    EXPECT_EQ(plan[2].start, 11.5);
    EXPECT_EQ(plan[2].summary, "Cut inactive gap");
}

TEST(AgentPacingPlanner, NonFiniteTimesAreLeftOut) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An end that is not a number counts as no end; times that are not numbers mark nothing.
    EXPECT_TRUE(AgentPacingPlanner::plan({event(Kind::toolUse, 5, inf), event(Kind::prompt, nan),
                                          event(Kind::assistantTurn, inf)},
                                         {activity(nan, "click")}, {key(-inf), key(inf)})
                    .empty());
}

}  // namespace
}  // namespace vexelo::agent_pacing_planner_tests
