/*
 * Checks how activity points, semantic targets and boundary times become a short list of zoom
 * candidates. Boundaries first split the recording into windows; inside a window, points that stay
 * at one spot form a fixation, which can be vetoed or matched to a target, and targets can also
 * stand alone. The surviving candidates compete by score, with a minimum distance and a maximum
 * number. Most tests call plan() with input that leaves a single rule to decide the outcome.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Vexelo/Automation/Planning/ZoomPlanner.h"

namespace vexelo {
namespace zoom_planner_tests {

TimelineActivityPoint point(double t, double x, double y, const char* source, double weight = 1) {
    TimelineActivityPoint p;
    p.t = t;
    p.x = x;
    p.y = y;
    p.weight = weight;
    p.source = source;
    return p;
}

// Points at one spot every half second from `from` to `to`.
std::vector<TimelineActivityPoint> dwell(double from, double to, const char* source, double x = 0.5,
                                         double y = 0.5) {
    std::vector<TimelineActivityPoint> points;
    // The small allowance keeps the last point at `to` if adding up the steps lands a hair above
    // it.
    for (double t = from; t <= to + 1e-9; t += 0.5) points.push_back(point(t, x, y, source));
    return points;
}

std::vector<TimelineActivityPoint> joined(std::vector<TimelineActivityPoint> a,
                                          const std::vector<TimelineActivityPoint>& b) {
    // The first list is taken by value and extended, so the caller's dwell can be reused in
    // several cases.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The default region is centred on 0.5, 0.5, the same spot as a default dwell, so the two match
// unless a test moves one of them.
ZoomPlanner::SemanticTarget target(double t, double weight, bool standalone,
                                   TimelineNormalizedRect region = {0.4, 0.4, 0.2, 0.2}) {
    ZoomPlanner::SemanticTarget s;
    s.t = t;
    s.region = region;
    s.source = "browserInputFocus";
    s.weight = weight;
    s.targetKey = "key";
    s.allowsStandaloneFocus = standalone;
    return s;
}

std::vector<std::pair<double, double>> spans(const std::vector<ZoomPlanner::Candidate>& cs) {
    std::vector<std::pair<double, double>> out;
    for (const auto& c : cs) out.push_back({c.start, c.end});
    return out;
}

TEST(ZoomPlanner, WindowsComeFromBoundariesInsideTheRecording) {
    using W = ZoomPlanner::Window;
    struct Case {
        const char* name;
        std::vector<double> boundaries;
        double duration;
        std::vector<W> windows;
    };
    // Only stretches of at least 0.9 s between neighbouring boundaries become windows. With 3 and
    // 3.5 the half second between them belongs to none, and the next window starts at 3.5.
    const Case cases[] = {
        {"no boundaries: the whole recording", {}, 10, {{0, 10}}},
        {"ends, outside and repeated boundaries add nothing",
         {0, 10, -1, 12, 5, 5},
         10,
         {{0, 5}, {5, 10}}},
        {"a stretch shorter than 0.9 s is no window", {3, 3.5}, 10, {{0, 3}, {3.5, 10}}},
        {"unsorted boundaries", {7, 2}, 10, {{0, 2}, {2, 7}, {7, 10}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZoomPlanner::candidateWindows(c.boundaries, c.duration), c.windows) << c.name;
}

TEST(ZoomPlanner, ShortRecordingsAndShortFixationsYieldNothing) {
    // Two points 0.9 s apart are the shortest fixation that counts; the durations 0.89 and 0.9
    // then test the same limit on the recording.
    const std::vector<TimelineActivityPoint> shortDwell = {point(0, 0.5, 0.5, "click"),
                                                           point(0.9, 0.5, 0.5, "click")};
    EXPECT_TRUE(ZoomPlanner::plan(shortDwell, {}, {}, 0.89).empty());
    const auto exact = ZoomPlanner::plan(shortDwell, {}, {}, 0.9);
    ASSERT_EQ(exact.size(), 1u) << "a recording and a fixation of exactly 0.9 s are planned";
    EXPECT_EQ(exact[0].start, 0);
    EXPECT_EQ(exact[0].end, 0.9);

    const std::vector<TimelineActivityPoint> tooShort = {point(1, 0.5, 0.5, "click"),
                                                         point(1.89, 0.5, 0.5, "click")};
    EXPECT_TRUE(ZoomPlanner::plan(tooShort, {}, {}, 10).empty());
}

TEST(ZoomPlanner, ActivityInAWindowlessStretchIsNeverPlanned) {
    // Boundaries 0.5 s apart leave 3…3.5 outside every window.
    const auto points = dwell(3.0, 3.5, "click");
    EXPECT_TRUE(ZoomPlanner::plan(points, {}, {3, 3.5}, 10).empty());
    // Starting at 3.5, the dwell lies wholly in the window 3.5…10 and lasts 1 s, so it is planned.
    EXPECT_EQ(ZoomPlanner::plan(dwell(3.5, 4.5, "click"), {}, {3, 3.5}, 10).size(), 1u);
}

TEST(ZoomPlanner, AWindowHoldsThePointsAtItsEndsInWhateverOrderTheyCome) {
    // Each dwell lasts 0.9 s or more only with its point at the boundary, 5.
    struct Case {
        const char* name;
        std::vector<TimelineActivityPoint> points;
        std::vector<std::pair<double, double>> planned;
    };
    // Reversing the points shows that plan() does not need its input sorted by time.
    auto reversed = [](std::vector<TimelineActivityPoint> points) {
        std::reverse(points.begin(), points.end());
        return points;
    };
    const Case cases[] = {
        {"ending at the boundary", dwell(4, 5, "click"), {{4, 5}}},
        {"starting at it", dwell(5, 6, "click"), {{5, 6}}},
        {"ending at it, given last first", reversed(dwell(4, 5, "click")), {{4, 5}}},
        {"starting at it, given last first", reversed(dwell(5, 6, "click")), {{5, 6}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spans(ZoomPlanner::plan(c.points, {}, {5}, 10)), c.planned) << c.name;
}

TEST(ZoomPlanner, FixationsOfWeakSourcesOnlyAreNeverCandidates) {
    // Five seconds at one spot is far above the minimum length, so only the source can reject
    // these dwells.
    for (const char* weak : {"cursor", "browserCursor", "context", "browserContext"})
        EXPECT_TRUE(ZoomPlanner::plan(dwell(1, 6, weak), {}, {}, 10).empty()) << weak;
    // One click among the cursor points is enough to make the fixation a candidate, and the weak
    // source is still listed.
    const auto mixed = joined(dwell(1, 6, "cursor"), {point(3.2, 0.5, 0.5, "click")});
    const auto planned = ZoomPlanner::plan(mixed, {}, {}, 10);
    ASSERT_EQ(planned.size(), 1u);
    EXPECT_EQ(planned[0].sources, (std::set<std::string>{"click", "cursor"}));
}

TEST(ZoomPlanner, SpreadOfTheMembersVetoesAFixation) {
    std::vector<const TimelineActivityPoint*> members;
    // The extents are 0.4 in x and 0.2 in y, and the larger one is the spread. The members are
    // pointers, so both points must outlive the list.
    const TimelineActivityPoint a = point(0, 0.25, 0.5, "click"), b = point(1, 0.65, 0.3, "click");
    members = {&a, &b};
    EXPECT_DOUBLE_EQ(ZoomPlanner::spread(members), 0.4);

    // A far point inside the first stretch is folded into it and counts as a member: that
    // fixation spreads 0.45 and is dropped, the later one stays.
    std::vector<TimelineActivityPoint> points;
    for (double t : {1.0, 1.25, 1.5, 1.75, 2.0}) points.push_back(point(t, 0.5, 0.5, "click"));
    points.push_back(point(2.125, 0.95, 0.5, "click"));
    for (double t : {2.25, 2.5, 2.75, 3.0, 3.25}) points.push_back(point(t, 0.5, 0.5, "click"));
    const auto planned = ZoomPlanner::plan(points, {}, {}, 10);
    ASSERT_EQ(planned.size(), 1u);
    EXPECT_DOUBLE_EQ(planned[0].start, 2.25);
    EXPECT_DOUBLE_EQ(planned[0].end, 3.25);
}

TEST(ZoomPlanner, ScrollsNearAFixationVetoIt) {
    // The fixation lasts from 1 to 2. A scroll up to 0.2 s before or after it is a veto wherever
    // on the screen it happens; at 2.21 it no longer matters.
    const auto clicks = dwell(1.0, 2.0, "click");
    EXPECT_TRUE(
        ZoomPlanner::plan(joined(clicks, {point(2.2, 0.1, 0.1, "scroll")}), {}, {}, 10).empty());
    EXPECT_TRUE(
        ZoomPlanner::plan(joined(clicks, {point(0.8, 0.9, 0.9, "browserScroll")}), {}, {}, 10)
            .empty());
    EXPECT_EQ(
        ZoomPlanner::plan(joined(clicks, {point(2.21, 0.1, 0.1, "scroll")}), {}, {}, 10).size(),
        1u);
}

TEST(ZoomPlanner, TargetsThatDoNotStandAloneNeedTyping) {
    // Lies in time and place right on the dwell, so it matches, and the missing typing then
    // rejects the whole fixation and not just the target.
    const auto noStandalone = target(1.5, 2, false);
    EXPECT_TRUE(ZoomPlanner::plan(dwell(1.0, 2.0, "click"), {noStandalone}, {}, 10).empty());
    EXPECT_EQ(ZoomPlanner::plan(dwell(1.0, 2.0, "click"), {}, {}, 10).size(), 1u)
        << "without a matching target no typing is needed";

    const auto typed = ZoomPlanner::plan(dwell(1.0, 2.0, "typing"), {noStandalone}, {}, 10);
    ASSERT_EQ(typed.size(), 1u);
    // (2 + 1) semantic + 0.4 × 1 s + three points of weight 1 + 0.6 typing.
    EXPECT_DOUBLE_EQ(typed[0].score, 3 + 0.4 + 3 + 0.6);
    EXPECT_EQ(typed[0].semanticTarget, noStandalone);
}

TEST(ZoomPlanner, TheNearestTargetMatchesAndTheEarlierWinsATie) {
    // Centres 0.1, 0.7 and 0.5 away from the fixation at x 0.2.
    auto left = target(1.2, 1, true, {0.0, 0.4, 0.2, 0.2});
    // The heaviest target and the first one passed in, but also the farthest away, so neither
    // weight nor order may decide the match.
    auto right = target(1.4, 5, true, {0.8, 0.4, 0.2, 0.2});
    auto nearRight = target(1.6, 3, true, {0.6, 0.4, 0.2, 0.2});
    left.targetKey = "left";
    const auto points = dwell(1.0, 2.0, "click", 0.2, 0.5);
    auto planned = ZoomPlanner::plan(points, {right, nearRight, left}, {}, 10);
    ASSERT_EQ(planned.size(), 1u);
    EXPECT_EQ(planned[0].semanticTarget, left);

    // Differs from left in its key alone, so distance ties and the position in the list decides.
    auto twin = left;
    twin.targetKey = "twin";
    planned = ZoomPlanner::plan(points, {twin, left}, {}, 10);
    ASSERT_EQ(planned.size(), 1u);
    EXPECT_EQ(planned[0].semanticTarget, twin);
}

TEST(ZoomPlanner, StandaloneTargetsAreClippedToTheirWindow) {
    // Windows 0…5 and 5…20.
    const auto planned = ZoomPlanner::plan(
        {}, {target(5.25, 1, true), target(19.5, 1, true), target(4.5, 1, true)}, {5}, 20);
    // A lone target runs from 0.15 s before its time to 1.35 s after it. Those at 4.5 and 19.5 are
    // clipped by the window's end to 0.65 s and are not planned.
    ASSERT_EQ(planned.size(), 1u);
    EXPECT_DOUBLE_EQ(planned[0].start, 5.1);
    EXPECT_DOUBLE_EQ(planned[0].end, 6.6);
    EXPECT_DOUBLE_EQ(planned[0].score, 2.2);
    EXPECT_EQ(planned[0].sources, (std::set<std::string>{"browserInputFocus"}));

    const auto atStart = ZoomPlanner::plan({}, {target(5.05, 1, true)}, {5}, 20);
    ASSERT_EQ(atStart.size(), 1u);
    EXPECT_DOUBLE_EQ(atStart[0].start, 5);
    // Unclipped it would start at 4.9; the window moves the start to 5 without moving the end, so
    // 1.40 s remain.
    EXPECT_NEAR(atStart[0].end - atStart[0].start, 1.40, 1e-9);
}

TEST(ZoomPlanner, StandaloneTargetsNearAFixationCandidateAreLeftOut) {
    const auto points = dwell(1.0, 2.0, "click");
    // The target comes 0.9 s after the dwell ends, and even a weight of 9 does not make it a
    // second candidate. At 4.5 it is far enough away to be planned.
    EXPECT_EQ(ZoomPlanner::plan(points, {target(2.9, 9, true)}, {}, 30).size(), 1u);
    const auto both = ZoomPlanner::plan(points, {target(4.5, 9, true)}, {}, 30);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].semanticTarget, std::nullopt);
    EXPECT_EQ(both[1].semanticTarget, target(4.5, 9, true));
}

TEST(ZoomPlanner, SelectionKeepsTheBestCandidatesApart) {
    // Fixations 1…2 and then one starting 1.0 s or 0.99 s after it ends; the later has more
    // points and so the better score.
    const auto first = dwell(1.0, 2.0, "click");
    const auto apart = ZoomPlanner::plan(joined(first, dwell(3.0, 4.5, "click")), {}, {}, 20);
    EXPECT_EQ(spans(apart), (std::vector<std::pair<double, double>>{{1, 2}, {3, 4.5}}));
    const auto close = ZoomPlanner::plan(
        joined(first, {point(2.99, 0.5, 0.5, "click"), point(3.49, 0.5, 0.5, "click"),
                       point(3.99, 0.5, 0.5, "click"), point(4.49, 0.5, 0.5, "click")}),
        {}, {}, 20);
    // The weaker neighbour is dropped whole; it is neither shortened nor merged, so the start is
    // that of the later dwell.
    ASSERT_EQ(close.size(), 1u);
    EXPECT_DOUBLE_EQ(close[0].start, 2.99);
}

TEST(ZoomPlanner, TheNumberKeptGrowsWithTheDuration) {
    std::vector<ZoomPlanner::SemanticTarget> targets;
    // Weights rise from 1 to 8 and the times lie 3 s apart, so the candidates do not crowd each
    // other and only the permitted number limits them.
    for (int i = 0; i < 8; ++i) targets.push_back(target(0.5 + 3 * i, 1 + i, true));
    const auto longer = ZoomPlanner::plan({}, targets, {}, 25);
    ASSERT_EQ(longer.size(), 3u);
    // The best three by weight, in time order.
    EXPECT_DOUBLE_EQ(longer[0].semanticTarget->t, 15.5);
    EXPECT_DOUBLE_EQ(longer[2].semanticTarget->t, 21.5);
    // Both targets would fit into 5 s, but a recording this short keeps one.
    EXPECT_EQ(ZoomPlanner::plan({}, {targets[0], targets[1]}, {}, 5).size(), 1u);
}

TEST(ZoomPlanner, PointsWithoutATimeTakeNoPart) {
    const auto clicks = dwell(1.0, 2.0, "click");
    auto withNaN = clicks;
    // If it counted, the far click would widen the fixation, and the scroll added next could veto
    // it. The plan must equal that of the clicks alone.
    withNaN.insert(withNaN.begin() + 1, point(NAN, 0.9, 0.9, "click"));
    withNaN.push_back(point(NAN, 0.5, 0.5, "scroll"));
    EXPECT_EQ(ZoomPlanner::plan(withNaN, {}, {}, 10), ZoomPlanner::plan(clicks, {}, {}, 10));
    EXPECT_TRUE(ZoomPlanner::plan(clicks, {}, {}, NAN).empty());
}

TEST(ZoomPlanner, EqualRecordsHashAlike) {
    ZoomPlanner::Candidate a{1, 2, 0.0, 0.5, 3, {"click", "typing"}, target(1, 1, true)};
    ZoomPlanner::Candidate b = a;
    // Since -0.0 equals 0.0, the hash has to treat them alike too. The sources form a set, so
    // their order makes no difference.
    b.centerX = -0.0;
    b.sources = {"typing", "click"};
    EXPECT_EQ(a, b);
    std::unordered_set<ZoomPlanner::Candidate, ValueHash> set{a, b};
    EXPECT_EQ(set.size(), 1u);
    // The set holds its own copies, so changing b here leaves it intact. The hash must reach into
    // the optional target to notice the new key.
    b.semanticTarget->targetKey = "other";
    EXPECT_NE(hashValue(a), hashValue(b));
}

}  // namespace zoom_planner_tests
}  // namespace vexelo
