#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Automation/Planning/AgentResponseZoomPlanner.h"

namespace vexelo::agent_response_zoom_planner_tests {
namespace {

using Episode = AgentResponseZoomPlanner::ResponseEpisode;

AgentSessionEvent turn(double t, std::string source, std::optional<std::string> parent) {
    AgentSessionEvent e;
    e.id = Uuid::random();
    e.t = t;
    e.kind = AgentSessionEventKind::assistantTurn;
    e.sourceUUID = std::move(source);
    e.parentUUID = std::move(parent);
    return e;
}

TimelineContextEvent front(std::optional<std::string> bundle, std::string name,
                           std::string category, std::optional<std::string> title) {
    return {Uuid::random(),  0, std::move(bundle), std::move(name), std::move(category),
            std::move(title)};
}

TimelineProject agentProject(double duration) {
    TimelineProject p;
    p.duration = duration;
    p.sourceAspectRatio = 16.0 / 9.0;
    p.contextEvents = std::vector<TimelineContextEvent>{
        front(std::nullopt, "Terminal", "terminal", std::nullopt)};
    return p;
}

TEST(AgentResponseZoomPlanner, ChainOfTurnsAndItsZoom) {
    const AgentSessionEvent a = turn(10, "a", std::nullopt);
    const AgentSessionEvent b = turn(12, "b", "a");
    const AgentSessionEvent c = turn(15, "c", "b");
    const auto episodes = AgentResponseZoomPlanner::responseEpisodes({c, a, b});
    ASSERT_EQ(episodes.size(), 1u);
    EXPECT_EQ(episodes[0], (Episode{a.id, 10, 15}));

    const auto s = AgentResponseZoomPlanner::suggestion(episodes[0], agentProject(60));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->id, a.id);
    EXPECT_EQ(s->kind, TimelineAutoEditSuggestionKind::zoom);
    EXPECT_EQ(s->start, 10);
    EXPECT_EQ(s->end, 15.5);
    EXPECT_DOUBLE_EQ(s->confidence, 0.77);
    EXPECT_EQ(s->summary, "Slightly zoom into Claude\u2019s response");
    EXPECT_EQ(s->reasons,
              (std::vector<std::string>{
                  "Claude streamed a response for 5 seconds",
                  "Keeps most of the terminal visible while improving text readability"}));
    EXPECT_EQ(s->source, TimelineAutoEditSuggestionSource::agentSession);
    EXPECT_EQ(s->zoomTarget, TimelineAutoEditZoomTarget::claudeResponse);
    EXPECT_EQ(s->suggestedRegion, (TimelineNormalizedRect{0, 0.16333333333333327,
                                                          0.8333333333333334, 0.8333333333333334}));
}

TEST(AgentResponseZoomPlanner, Episodes) {
    AgentSessionEvent side = turn(13, "s", "b");
    side.isSidechain = true;
    struct Row {
        const char* name;
        std::vector<AgentSessionEvent> turns;
        std::vector<std::pair<double, double>> episodes;
    };
    const std::vector<Row> rows = {
        {"last turn answers another",
         {turn(10, "a", {}), turn(12, "b", "a"), turn(15, "c", "x")},
         {{10, 12}}},
        {"a lone turn", {turn(10, "a", {})}, {}},
        {"side chain takes no part",
         {turn(10, "a", {}), turn(12, "b", "a"), side, turn(15, "c", "s")},
         {{10, 12}}},
        {"turn at zero takes no part", {turn(0, "a", {}), turn(12, "b", "a")}, {}},
        {"two chains",
         {turn(1, "a", {}), turn(2, "b", "a"), turn(5, "c", {}), turn(6, "d", "c"),
          turn(9, "e", "d")},
         {{1, 2}, {5, 9}}},
    };
    for (const Row& row : rows) {
        std::vector<std::pair<double, double>> got;
        for (const Episode& e : AgentResponseZoomPlanner::responseEpisodes(row.turns))
            got.emplace_back(e.start, e.end);
        EXPECT_EQ(got, row.episodes) << row.name;
    }
}

TEST(AgentResponseZoomPlanner, LengthsAndLimits) {
    struct Row {
        const char* name;
        double length;
        double duration;
        bool made;
        std::string count;
        double confidence;
        double end;
    };
    const std::vector<Row> rows = {
        {"3 s", 3, 60, true, "3", 0.75, 13.5},
        {"2.9 s", 2.9, 60, false, "", 0, 0},
        {"3.5 s reads 4", 3.5, 60, true, "4", 0.755, 14},
        {"4.49 s reads 4", 4.49, 60, true, "4", 0.7649, 14.99},
        {"20 s caps confidence", 20, 60, true, "20", 0.9, 30.5},
        {"ends at the end of the project", 5, 15, true, "5", 0.77, 15},
    };
    for (const Row& row : rows) {
        const auto s = AgentResponseZoomPlanner::suggestion({Uuid::random(), 10, 10 + row.length},
                                                            agentProject(row.duration));
        ASSERT_EQ(s.has_value(), row.made) << row.name;
        if (!s) continue;
        EXPECT_EQ(s->reasons[0], "Claude streamed a response for " + row.count + " seconds")
            << row.name;
        EXPECT_NEAR(s->confidence, row.confidence, 1e-12) << row.name;
        EXPECT_NEAR(s->end, row.end, 1e-12) << row.name;
    }
}

TEST(AgentResponseZoomPlanner, AgentWindows) {
    struct Row {
        const char* name;
        TimelineContextEvent context;
        bool isAgent;
    };
    const std::vector<Row> rows = {
        {"app named Claude", front(std::nullopt, "Claude", "other", std::nullopt), true},
        {"browser on Anthropic",
         front("org.chromium.Chromium", "Chromium", "browser", "Console - ANTHROPIC"), true},
        {"bundle id", front("com.anthropic.claudefordesktop", "Desk", "other", std::nullopt), true},
        {"code editor", front("com.example.editor", "Code", "ide", "main.cpp"), false},
        {"code editor in a terminal-named window",
         front("com.example.editor", "Code", "ide", "Terminal - main.cpp"), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AgentResponseZoomPlanner::agentWindowIsFrontmost(
                      std::vector<TimelineContextEvent>{row.context}, 5),
                  row.isAgent)
            << row.name;
    EXPECT_FALSE(AgentResponseZoomPlanner::agentWindowIsFrontmost({}, 5));
}

TEST(AgentResponseZoomPlanner, ExistingResponseZoomsBlock) {
    const Episode episode{Uuid::random(), 10, 15};
    struct Row {
        const char* name;
        std::string source;
        double start, end;
        bool blocks;
    };
    const std::vector<Row> rows = {
        {"overlapping response zoom", "agentResponse", 14, 20, true},
        {"starts at the episode's end", "agentResponse", 15, 20, false},
        {"keyboard zoom", "agentKeyboardInput", 10, 15, false},
    };
    for (const Row& row : rows) {
        TimelineProject project = agentProject(60);
        TimelineZoomSegment z;
        z.source = row.source;
        z.start = row.start;
        z.end = row.end;
        project.zoomSegments = {z};
        EXPECT_EQ(!AgentResponseZoomPlanner::suggestion(episode, project), row.blocks) << row.name;
    }
}

TEST(AgentResponseZoomPlanner, PortraitFrame) {
    TimelineProject project = agentProject(60);
    project.outputAspectPreset = TimelineOutputAspectPreset::ratio9x16;
    const auto s = AgentResponseZoomPlanner::suggestion({Uuid::random(), 10, 15}, project);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->suggestedRegion, (TimelineNormalizedRect{0.2848307291666667, 0.16333333333333327,
                                                          0.263671875, 0.8333333333333334}));
}

}  // namespace
}  // namespace vexelo::agent_response_zoom_planner_tests
