/*
 * Checks how window-take events become a list of takes and the boundary times between them. One
 * table gives each event list both expected results, so a row ties takes() and boundaryTimes() to
 * the same input. The remaining tests look at what plain equality in that table can't show: the
 * sign of a zero time and the hash of a take.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Vexelo/Automation/Planning/AgentTakePlanner.h"

namespace vexelo::agent_take_planner_tests {
namespace {

using WindowTake = AgentTakePlanner::WindowTake;

// The key is optional so that rows can tell a missing key from an empty one; both must yield no
// take. Ids are random, so no expectation can rest on them.
AgentSessionEvent take(double t, std::optional<std::string> key, std::string label = "") {
    AgentSessionEvent e;
    e.id = Uuid::random();
    e.t = t;
    e.kind = AgentSessionEventKind::windowTake;
    e.windowKey = std::move(key);
    e.label = std::move(label);
    return e;
}

TEST(AgentTakePlanner, TakesAndBoundaries) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Lies at 7, between takes of window A at 1 and 10. If it counted, A's run would break and a
    // third take would start at 10.
    AgentSessionEvent sidechain = take(7, "B", "Side");
    sidechain.isSidechain = true;
    AgentSessionEvent otherKind = take(8, "C");
    // Time and key stay usable, so the kind alone must keep this event out.
    otherKind.kind = AgentSessionEventKind::beat;

    // The boundaries are the start times of the takes after the first, with equal times listed
    // once: takes at 1, 4 and 4 give {4}.
    struct Row {
        const char* name;
        std::vector<AgentSessionEvent> events;
        std::vector<WindowTake> takes;
        std::vector<double> boundaries;
    };
    const std::vector<Row> rows = {
        {"no take events", {otherKind}, {}, {}},
        {"keys absent or empty", {take(1, std::nullopt), take(2, "")}, {}, {}},
        {"one take", {take(3, "A", "Editor")}, {{3, "A", "Editor"}}, {}},
        {"a run of one window is one take",
         {take(5, "A", "Term"), take(9, "A", "Term 2"), take(20, "B", "Browser")},
         {{5, "A", "Term"}, {20, "B", "Browser"}},
         {20}},
        {"a window can come back",
         {take(1, "A", "a"), take(2, "B", "b"), take(3, "A", "a")},
         {{1, "A", "a"}, {2, "B", "b"}, {3, "A", "a"}},
         {2, 3}},
        {"two windows at one time give one boundary",
         {take(1, "A", "a"), take(4, "B", "b"), take(4, "C", "c")},
         {{1, "A", "a"}, {4, "B", "b"}, {4, "C", "c"}},
         {4}},
        {"takes at zero",
         {take(0, "A", "a"), take(-0.0, "B", "b")},
         {{0, "A", "a"}, {0, "B", "b"}},
         {0}},
        {"unusable times and side chains do not break a run",
         {take(1, "A", "a"), take(nan, "B"), take(-1, "B"), take(inf, "B"), sidechain,
          take(10, "A", "again"), take(12, "C", "c")},
         {{1, "A", "a"}, {12, "C", "c"}},
         {12}},
        {"blank label names the window by its key",
         {take(2, "win-7", " \n\t \r\n")},
         {{2, "win-7", "win-7"}},
         {}},
        {"label trimmed", {take(2, "k", "  Terminal \n")}, {{2, "k", "Terminal"}}, {}},
        {"Unicode spaces trimmed, inner ones kept",
         {take(2, "k", "\u00A0\u2028My\u00A0Term\u3000")},
         {{2, "k", "My\u00A0Term"}},
         {}},
        {"only Unicode spaces", {take(2, "k", "\u2003\u2029")}, {{2, "k", "k"}}, {}},
        {"reverse order",
         {take(20, "B", "b"), take(9, "A", "a"), take(5, "A", "a")},
         {{5, "A", "a"}, {20, "B", "b"}},
         {20}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AgentTakePlanner::takes(row.events), row.takes) << row.name;
        EXPECT_EQ(AgentTakePlanner::boundaryTimes(row.events), row.boundaries) << row.name;
    }
}

TEST(AgentTakePlanner, NegativeZeroTakeStartsAtZero) {
    // Since -0.0 == 0, the table's "takes at zero" row passes with either sign; signbit tells them
    // apart.
    const auto takes = AgentTakePlanner::takes({take(-0.0, "A", "a")});
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_FALSE(std::signbit(takes[0].time));
}

TEST(AgentTakePlanner, EqualTakesHashAlike) {
    const WindowTake a{3, "A", "Editor"};
    const WindowTake b{3, "A", "Editor"};
    const WindowTake c{3, "A", "Other"};
    EXPECT_EQ(std::hash<WindowTake>{}(a), std::hash<WindowTake>{}(b));
    // Only the label differs here, so the label must feed the hash along with the time and key.
    EXPECT_NE(std::hash<WindowTake>{}(a), std::hash<WindowTake>{}(c));
}

}  // namespace
}  // namespace vexelo::agent_take_planner_tests
