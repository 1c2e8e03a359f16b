/*
 * Feeds small telemetry tables to SidecarResolver and compares the episodes and weighted points it
 * finds. The first tests take the steps one at a time: typing bursts, scroll gestures and the
 * context in force at a time. The others run activityPoints over a whole sidecar, where the steps
 * meet: the context can change the source name of a point, and the nearest pointer sample gives a
 * place to events that have none. Events before 0.75 s make no points, and the points come out in
 * order of time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImportActivityFixtures.h"
#include "Vexelo/Automation/Import/SidecarActivityPoints.h"

namespace vexelo::SidecarActivityPointsTests {
namespace {

using namespace ImportActivityFixtures;
using SidecarResolver::TimedAttentionEpisode;
using Episodes = std::vector<TimedAttentionEpisode>;

// (t, source, x, y, weight) of each point: the ids are random.
struct PointRow {
    double t;
    std::string source;
    double x;
    double y;
    double weight;
    // Compares doubles exactly. That works because the values are copied or come out exact, as the
    // centre 0.25 + 0.5 / 2 = 0.5 does.
    bool operator==(const PointRow&) const = default;
};

// Keeps the order of the points, so comparing the rows also tests how they are sorted.
std::vector<PointRow> rows(const std::vector<TimelineActivityPoint>& points) {
    std::vector<PointRow> out;
    for (const auto& p : points) out.push_back({p.t, p.source, p.x, p.y, p.weight});
    return out;
}

std::vector<KeyEventPayload> keysAt(std::vector<double> times) {
    std::vector<KeyEventPayload> keys;
    for (double t : times) keys.push_back(keyAt(t));
    return keys;
}

// In the case "last gap 0.8 s", the wide gap leaves 1.0 and 1.5 as a pair and 2.3 alone, and
// neither has three keys. In the case with an early key, 0.5 lies only 0.4 s before 0.9, so
// grouping first would have started the burst at 0.5. The times of the 0.75 s case are exact in
// binary, so rounding cannot blur the limit.
TEST(SidecarActivityPoints, TypingBurstsNeedThreeKeysAtMostAGapApartAfterTheStartGuard) {
    struct Case {
        const char* name;
        std::vector<double> keys;
        Episodes expected;
    };
    const std::vector<Case> cases = {
        {"two keys", {1.0, 1.2}, {}},
        {"three keys", {1.0, 1.5, 2.2}, {{1.0, 2.2}}},
        {"last gap 0.8 s", {1.0, 1.5, 2.3}, {}},
        {"early key dropped before grouping", {0.5, 0.9, 1.2, 1.6}, {{0.9, 1.6}}},
        {"unsorted input", {2.2, 1.0, 1.5}, {{1.0, 2.2}}},
        {"two bursts", {1, 1.5, 2, 5, 5.5, 6, 6.5}, {{1, 2}, {5, 6.5}}},
        {"gap of exactly 0.75 s joins", {1, 1.75, 2.5}, {{1, 2.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SidecarResolver::typingBursts(keysAt(c.keys)), c.expected);
    }
}

// One event is enough for a gesture, unlike typing. Events 0.3 s apart join and 0.5 s apart do
// not. An event with bit 8 in its phase, or 16 in its momentum phase, still belongs to the gesture
// it closes; the next event opens a new one even 0.1 s later. The early events are 0.3 s apart, so
// 0.5 must be dropped before grouping or the gesture would start there.
TEST(SidecarActivityPoints, ScrollGesturesCloseOnPausesAndEndedPhases) {
    struct Case {
        const char* name;
        std::vector<ScrollEventPayload> events;
        Episodes expected;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"single event", {scrollAt(3.0)}, {{3.0, 3.0}}},
        {"0.5 s apart", {scrollAt(3.0), scrollAt(3.5)}, {{3.0, 3.0}, {3.5, 3.5}}},
        {"0.3 s apart", {scrollAt(3.0), scrollAt(3.3), scrollAt(3.6)}, {{3.0, 3.6}}},
        {"ended bit closes", {scrollAt(3.0, 8), scrollAt(3.1)}, {{3.0, 3.0}, {3.1, 3.1}}},
        {"cancelled momentum closes",
         {[] {
              // Built in a lambda because scrollAt has no parameter for the momentum phase.
              auto s = scrollAt(3.0);
              s.momentumPhaseRaw = 16;
              return s;
          }(),
          scrollAt(3.1)},
         {{3.0, 3.0}, {3.1, 3.1}}},
        {"other phase bits keep it open", {scrollAt(3.0, 1 | 4), scrollAt(3.1)}, {{3.0, 3.1}}},
        {"early events dropped", {scrollAt(0.5), scrollAt(0.8)}, {{0.8, 0.8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SidecarResolver::scrollGestures(c.events), c.expected);
    }
}

TEST(SidecarActivityPoints, ContextInForceReachesOneSecondBeforeTheFirstEvent) {
    const std::vector<ContextEventPayload> contexts = {
        contextAt(2.0, "ide", "A"), contextAt(4.0, "browser", "B"), contextAt(4.0, "other", "C")};
    // The result points into `contexts`, so addresses are compared and the vector must not change
    // meanwhile. 1.4 is 0.6 s before the first event and within reach; 0.5 is 1.5 s before it and
    // is not.
    EXPECT_EQ(SidecarResolver::contextEvent(1.4, contexts), &contexts[0]);
    EXPECT_EQ(SidecarResolver::contextEvent(0.5, contexts), nullptr);
    EXPECT_EQ(SidecarResolver::contextEvent(3.99, contexts), &contexts[0]);
    // Of equal times the last in sorted order is in force.
    EXPECT_EQ(SidecarResolver::contextEvent(4.0, contexts), &contexts[2]);
    EXPECT_EQ(SidecarResolver::contextEvent(2.0, {}), nullptr);
}

TEST(SidecarActivityPoints, EmptyTelemetryGivesNoPoints) {
    RecordingTelemetrySidecar sidecar;
    EXPECT_TRUE(SidecarResolver::activityPoints(sidecar).empty());
    // The lanes are now present but empty, which must give the same result as the missing lanes
    // above.
    sidecar.scrollEvents = std::vector<ScrollEventPayload>{};
    sidecar.ideEvents = std::vector<IDERecordedEventPayload>{};
    sidecar.browserEvents = std::vector<BrowserRecordedEventPayload>{};
    EXPECT_TRUE(SidecarResolver::activityPoints(sidecar).empty());
}

TEST(SidecarActivityPoints, EverySourceFromOneTelemetryTable) {
    RecordingTelemetrySidecar sidecar;
    // The sample at 0.2 is too early, and the one at 0.75 just passes both the time and the
    // activity limit. The one at 2.0 has too little activity, 0.39, for a point of its own but
    // still lends its place to the events near it.
    sidecar.cursorSamples = {pointerSample(0.2, 0.1, 0.1, 0.0), pointerSample(0.75, 0.3, 0.4, 0.4),
                             pointerSample(2.0, 0.6, 0.6, 0.39), pointerSample(5.0, 0.7, 0.2, 0.9)};
    // The click at 0.7 falls before the guard and leaves no point.
    sidecar.clickEvents = {clickAt(0.7, 0.5, 0.5), clickAt(1.0, 1.2, -0.1)};
    // One burst from 1.0 to 2.2: it gives a point at its start and one at its end, none for the
    // key at 1.5.
    sidecar.keyEvents = keysAt({1.0, 1.5, 2.2});
    // A single event starts and ends its gesture at 3.0, which gives two equal scroll points. The
    // sample at 2.0 is nearer than the one at 5.0, so both sit at 0.6, 0.6.
    sidecar.scrollEvents = std::vector<ScrollEventPayload>{scrollAt(3.0)};
    // The context at 0.5 is too early for a point. The one at 4.8 makes a browserContext point and
    // turns the cursor point at 5.0 into browserCursor.
    sidecar.contextEvents = {contextAt(0.5, "ide"), contextAt(4.8, "browser")};
    IDERecordedEventPayload editor;
    editor.t = 2.1;
    editor.type = "editorFocus";
    editor.isFocused = true;
    sidecar.ideEvents = std::vector<IDERecordedEventPayload>{editor};

    const std::vector<PointRow> expected = {
        {0.75, "cursor", 0.3, 0.4, 0.4},
        // Positions of clicks are copied unclamped.
        {1.0, "click", 1.2, -0.1, 1.0},
        // Typing takes the nearest pointer sample: 0.75 for 1.0, 2.0 for 2.2.
        {1.0, "typing", 0.3, 0.4, 0.82},
        {2.1, "ideFocus", 0.6, 0.6, 0.42},
        {2.2, "typing", 0.6, 0.6, 0.82},
        {3.0, "scroll", 0.6, 0.6, 0.2},
        {3.0, "scroll", 0.6, 0.6, 0.2},
        {4.8, "browserContext", 0.7, 0.2, 0.5},
        {5.0, "browserCursor", 0.7, 0.2, 0.9},
    };
    const auto points = SidecarResolver::activityPoints(sidecar);
    EXPECT_EQ(rows(points), expected);
    // Every point is its own entry with its own id.
    ASSERT_EQ(points.size(), expected.size());
    // Indexes 5 and 6 are the two scroll rows, equal in everything but the id.
    EXPECT_NE(points[5].id, points[6].id);
}

TEST(SidecarActivityPoints, WithoutPointerSamplesOnlyClicksTerminalTypingAndBrowserPointsRemain) {
    RecordingTelemetrySidecar sidecar;
    sidecar.clickEvents = {clickAt(1.0, 0.5, 0.5)};
    // Two bursts. The one at 5.0 is typed in "Editor" and, with no pointer sample to place it, is
    // dropped. The one at 8.0 is typed in a terminal and gets a fixed place, 0.08, 0.82, and a
    // higher weight than other typing.
    sidecar.keyEvents = keysAt({5.0, 5.2, 5.4, 8.0, 8.2, 8.4});
    sidecar.scrollEvents = std::vector<ScrollEventPayload>{scrollAt(3.0)};
    // Neither the category nor the app name of the second context says terminal; the window title
    // does, in capitals, so the match ignores case.
    sidecar.contextEvents = {contextAt(0.8, "other", "Editor"),
                             contextAt(7.5, "other", "Shell", std::string("zsh — My TERMINAL"))};
    IDERecordedEventPayload editor;
    editor.t = 2.0;
    editor.type = "activeEditorChanged";
    editor.isFocused = true;
    sidecar.ideEvents = std::vector<IDERecordedEventPayload>{editor};
    // The browser point needs no pointer sample, since its place is the centre of these bounds.
    auto element = elementWith("div", "dialog", RectPayload{0.25, 0.25, 0.5, 0.5});
    sidecar.browserEvents =
        std::vector<BrowserRecordedEventPayload>{browserEvent("modalOpen", 6.0, element)};
    sidecar.captureScreenFrame = wholeScreenFrame();

    const std::vector<PointRow> expected = {
        {1.0, "click", 0.5, 0.5, 1.0},
        {6.0, "browserModal", 0.5, 0.5, 0.65},
        {8.0, "terminalTyping", 0.08, 0.82, 0.92},
        {8.4, "terminalTyping", 0.08, 0.82, 0.92},
    };
    EXPECT_EQ(rows(SidecarResolver::activityPoints(sidecar)), expected);
}

TEST(SidecarActivityPoints, BrowserContextRenamesClicksPointerAndContextButNotTyping) {
    RecordingTelemetrySidecar sidecar;
    sidecar.cursorSamples = {pointerSample(1.0, 0.5, 0.5, 1.0)};
    sidecar.clickEvents = {clickAt(1.0, 0.5, 0.5)};
    sidecar.keyEvents = keysAt({2.0, 2.1, 2.2});
    // 0.6 s before the first context event it is already in force.
    sidecar.contextEvents = {contextAt(1.6, "browser", "Chromium")};
    std::vector<std::string> sources;
    // The click and the cursor sample share t = 1.0, and the click comes first.
    for (const auto& p : SidecarResolver::activityPoints(sidecar)) sources.push_back(p.source);
    EXPECT_EQ(sources, (std::vector<std::string>{"browserClick", "browserCursor", "browserContext",
                                                 "typing", "typing"}));

    // 1.5 s before it, nothing is in force and the plain sources stay.
    sidecar.contextEvents = {contextAt(2.5, "browser", "Chromium")};
    sources.clear();
    for (const auto& p : SidecarResolver::activityPoints(sidecar)) sources.push_back(p.source);
    EXPECT_EQ(sources,
              (std::vector<std::string>{"click", "cursor", "typing", "typing", "browserContext"}));
}

TEST(SidecarActivityPoints, NearestPointerSampleTiesGoToTheEarlierSample) {
    RecordingTelemetrySidecar sidecar;
    // Stored out of order; two samples share t = 1.0 and the stable sort keeps their order.
    sidecar.cursorSamples = {pointerSample(3.0, 0.9, 0.9), pointerSample(1.0, 0.1, 0.1),
                             pointerSample(1.0, 0.2, 0.2)};
    // The samples have activity 0, so these two contexts make the only points. 2.5 is 0.5 s from
    // the sample at 3.0 and 1.5 s from those at 1.0, so it takes 0.9, 0.9.
    sidecar.contextEvents = {contextAt(2.0, "other"), contextAt(2.5, "other")};
    const auto points = SidecarResolver::activityPoints(sidecar);
    ASSERT_EQ(points.size(), 2u);
    // 2.0 lies 1.0 from both t = 1.0 and t = 3.0: the first sample of t = 1.0 wins.
    EXPECT_EQ(rows(points)[0], (PointRow{2.0, "context", 0.1, 0.1, 0.5}));
    EXPECT_EQ(rows(points)[1], (PointRow{2.5, "context", 0.9, 0.9, 0.5}));
}

// A pointer moving outside the recorded window (over another window) sits clamped on its edge
// in the samples: no zoom goes there.
TEST(SidecarActivityPoints, APointerOutsideTheRecordingMakesNoPoints) {
    RecordingTelemetrySidecar sidecar;
    sidecar.cursorSamples = {pointerSample(1.0, 1.0, 0.4, 1.0), pointerSample(1.1, 1.0, 0.5, 1.0),
                             pointerSample(1.2, 0.9, 0.5, 1.0)};
    // All three samples have full activity and only this flag differs, so nothing else can explain
    // the missing points.
    sidecar.cursorSamples[0].outsideCapture = true;
    sidecar.cursorSamples[1].outsideCapture = true;
    const auto points = SidecarResolver::activityPoints(sidecar);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(rows(points)[0], (PointRow{1.2, "cursor", 0.9, 0.5, 1.0}));
}

TEST(SidecarActivityPoints, BrowserInteractionWeightsAreClamped) {
    RecordingTelemetrySidecar sidecar;
    sidecar.captureScreenFrame = wholeScreenFrame();
    std::vector<BrowserRecordedEventPayload> events;
    // A missing weight becomes 0.65, 1.7 comes down to 1.0 and 0.01 goes up to 0.05. All three
    // events share t = 2.0, so the list of weights also shows that events of equal time keep their
    // order.
    for (std::optional<double> weight :
         {std::optional<double>(), std::optional<double>(1.7), std::optional<double>(0.01)}) {
        auto event = browserEvent("routeChange", 2.0,
                                  elementWith("main", std::nullopt, RectPayload{0, 0, 0.5, 0.5}));
        event.interactionWeight = weight;
        events.push_back(event);
    }
    // Without a time, or before 0.75 s, no point.
    events.push_back(browserEvent("routeChange", std::nullopt,
                                  elementWith("main", std::nullopt, RectPayload{0, 0, 0.5, 0.5})));
    events.push_back(browserEvent("routeChange", 0.7,
                                  elementWith("main", std::nullopt, RectPayload{0, 0, 0.5, 0.5})));
    sidecar.browserEvents = events;
    std::vector<double> weights;
    for (const auto& p : SidecarResolver::activityPoints(sidecar)) {
        EXPECT_EQ(p.source, "browserRoute");
        weights.push_back(p.weight);
    }
    EXPECT_EQ(weights, (std::vector<double>{0.65, 1.0, 0.05}));
}

}  // namespace
}  // namespace vexelo::SidecarActivityPointsTests
