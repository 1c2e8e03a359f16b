/*
 * Runs fitAgentBeatsToTargets on stores holding small projects and checks what becomes of a beat:
 * a hold fills a shortfall, a warning reports an overrun or a failed hold, or nothing changes. A
 * beat lasts from its own time to the next qualifying beat, or to the project end if there is
 * none, and that length is compared with its target. The events are put into the project before
 * the store is built from it, and the store is then read back for clips, moved events, revision
 * and undo history.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>

#include "AgentPlanningDoubles.h"
#include "EditorFixtures.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAgentBeatFitting.h"

namespace vexelo {
namespace {

using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureTrack;

// Overrides the decimal point alone; digit grouping keeps the std::numpunct default, which is
// none.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// The source id is derived from the time, so two beats at the same time share it while their event
// ids still differ. A nullopt target makes a beat that asks for no length.
AgentSessionEvent beat(double t, std::string label, std::optional<double> target) {
    AgentSessionEvent e = fixtures::agentEvent(AgentSessionEventKind::beat, t, std::move(label),
                                               "beat-" + std::to_string(t));
    e.targetDurationSeconds = target;
    return e;
}

// A project of `duration` seconds with one screen clip over all of it.
TimelineProject beatProject(double duration) {
    TimelineProject p;
    p.duration = duration;
    p.sourceDuration = duration;
    p.outPoint = duration;
    // A known starting value, so that a test can expect exactly 3 after one recorded edit.
    p.revision = 2;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast)};
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, duration, 0, duration)};
    return p;
}

class BeatFittingTest : public ::testing::Test {
protected:
    // The log level is global state: it is raised for the whole suite and set back to notice
    // afterwards, so later suites in the same process are not silenced.
    static void SetUpTestSuite() { Logger::setMinimumLevel(LogLevel::fault); }
    static void TearDownTestSuite() { Logger::setMinimumLevel(LogLevel::notice); }

    static TimelineEditorStoreEnvironment environment() { return {.reducer = reduceNothing}; }
    const std::locale english = std::locale::classic();
};

// The first beat runs 0 to 2 s against a 5 s target, so it needs a 3 s hold at 2 s. The second
// runs 2 to 12 s against 8 s, so it is 2 s too long and gets a warning. The hold shifts the second
// beat to 5 s and the end to 15 s, which leaves its length at 10 s.
TEST_F(BeatFittingTest, LatestBeatFirstWithOneHoldAndOneWarning) {
    TimelineProject p = beatProject(12);
    const AgentSessionEvent first = beat(0, "Open", 5);
    AgentSessionEvent second = beat(2, "Build", 8);
    // A script beat id is quoted in brackets after the label in the warning; the other tests'
    // beats have none and show the label alone.
    second.scriptBeatID = "s2";
    p.agentEvents = {second, first};  // stored out of time order
    TimelineEditorStore store(p, environment());

    const TimelineBeatFitResult result = fitAgentBeatsToTargets(store, english);
    EXPECT_EQ(result.holdsInserted, 1);
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{"Beat 'Build' [s2] is 10.0s, exceeding its 8.0s target "
                                        "because recorded content cannot be safely discarded."}));

    // The 3 s hold at 2 s moved the second beat to 5 s and lengthened the project.
    const TimelineProject& after = store.project();
    const std::vector<AgentSessionEvent> agentEvents = after.agentEvents.toVector();
    EXPECT_EQ(fixtures::findByID(agentEvents, second.id)->t, 5);
    EXPECT_EQ(fixtures::findByID(agentEvents, first.id)->t, 0);
    EXPECT_EQ(after.duration, 15);
    int holds = 0;
    for (const auto& clip : after.trackClips)
        if (clip.isHold) {
            ++holds;
            EXPECT_EQ(clip.start, 2);
            EXPECT_EQ(clip.end, 5);
        }
    EXPECT_EQ(holds, 1);

    // The whole fitting run is one undo step, so a single undo brings back both the clips and the
    // event times.
    EXPECT_EQ(store.undoStack().size(), 1u);
    EXPECT_EQ(after.revision, 3);
    store.undo();
    EXPECT_EQ(store.project().trackClips, p.trackClips);
    EXPECT_EQ(store.project().agentEvents, p.agentEvents);
}

TEST_F(BeatFittingTest, BeatsWithinTheToleranceChangeNothing) {
    TimelineProject p = beatProject(10);
    // Beat A lasts 3 s against 3.1 s, a shortfall of about 0.1 s that is tolerated; beat B lasts
    // exactly its 7 s.
    p.agentEvents = {beat(0, "A", 3.1), beat(3, "B", 7)};
    TimelineEditorStore store(p, environment());
    EXPECT_EQ(fitAgentBeatsToTargets(store, english), TimelineBeatFitResult{});
    EXPECT_EQ(store.project(), p);
    EXPECT_TRUE(store.undoStack().empty());
}

TEST_F(BeatFittingTest, BeatsThatDoNotQualifyAreIgnoredAndBoundNothing) {
    // Neither value is caught by a plain "not above zero" test: infinity is above zero, and every
    // ordered comparison with NaN is false.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        AgentSessionEvent event;
    };
    AgentSessionEvent sidechain = beat(4, "Sub-agent", 3);
    sidechain.isSidechain = true;
    AgentSessionEvent prompt = beat(4, "Prompt", 3);
    prompt.kind = AgentSessionEventKind::prompt;
    const Row rows[] = {
        {"sub-agent beat", sidechain},
        {"no target", beat(4, "X", std::nullopt)},
        {"zero target", beat(4, "X", 0)},
        {"negative target", beat(4, "X", -2)},
        {"infinite target", beat(4, "X", inf)},
        {"NaN target", beat(4, "X", nan)},
        {"not a beat", prompt},
    };
    for (const Row& row : rows) {
        // The beat at 0 spans the whole 10 s it asks for unless the row's event bounds it.
        TimelineProject p = beatProject(10);
        // If the row's event at 4 s did bound the first beat, that beat would last 4 s instead of
        // 10 s and a 6 s hold would be inserted, so an empty result proves the event was passed
        // over.
        p.agentEvents = {beat(0, "Whole", 10), row.event};
        TimelineEditorStore store(p, environment());
        EXPECT_EQ(fitAgentBeatsToTargets(store, english), TimelineBeatFitResult{}) << row.name;
        EXPECT_TRUE(store.undoStack().empty()) << row.name;
    }
}

TEST_F(BeatFittingTest, ATooShortLastBeatAsksForItsHoldAtTheProjectEnd) {
    TimelineProject p = beatProject(10);
    // The beat lasts 2 s, from 8 to 10, so it lacks 3 s, and its hold is asked for at 10 s, where
    // the clip ends. The hold therefore starts at 10 - 0.08 = 9.92 s.
    p.agentEvents = {beat(8, "Finale", 5)};
    TimelineEditorStore store(p, environment());
    const TimelineBeatFitResult result = fitAgentBeatsToTargets(store, english);
    EXPECT_EQ(result.holdsInserted, 1);
    EXPECT_TRUE(result.warnings.empty());
    // A hold asked for at the clip's very end freezes its last frame that keeps 0.08 s.
    const auto hold =
        std::find_if(store.project().trackClips.begin(), store.project().trackClips.end(),
                     [](const auto& c) { return c.isHold; });
    ASSERT_NE(hold, store.project().trackClips.end());
    EXPECT_NEAR(hold->start, 9.92, 1e-9);
    EXPECT_NEAR(hold->end - hold->start, 3, 1e-9);
}

TEST_F(BeatFittingTest, WithoutAScreenTrackNothingHappens) {
    TimelineProject p = beatProject(10);
    p.tracks = {fixtureTrack("microphone", TimelineTrackKind::audio)};
    p.trackClips = {fixtureClip(fixtureID(1), "microphone", 0, 10, 0, 10)};
    // With a screen track these beats would call for both outcomes: the first lasts 1 s against 2
    // s, the second 9 s against 1 s. Without one, even the overrun warning is left out.
    p.agentEvents = {beat(0, "Short", 2), beat(1, "Long", 1)};
    TimelineEditorStore store(p, environment());
    EXPECT_EQ(fitAgentBeatsToTargets(store, english), TimelineBeatFitResult{});
    EXPECT_EQ(store.project(), p);
}

TEST_F(BeatFittingTest, FailedHoldsAreWarningsAndLeaveHistoryAlone) {
    TimelineProject p = beatProject(10);
    // No screen clip at 5 s, where the first beat's hold would go.
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 4, 0, 4),
                    fixtureClip(fixtureID(2), "screen", 6, 10, 6, 10)};
    // Setup lasts 5 s and needs 2.5 s more at 5 s, inside the gap between the clips. Run lasts
    // exactly its 5 s, so the one warning comes from the failed hold.
    p.agentEvents = {beat(0, "Setup", 7.5), beat(5, "Run", 5)};
    TimelineEditorStore store(p, environment());

    const TimelineBeatFitResult result = fitAgentBeatsToTargets(store, english);
    EXPECT_EQ(result.holdsInserted, 0);
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{"Could not extend beat 'Setup' to its 7.5s target."}));
    EXPECT_EQ(store.project(), p);
    EXPECT_TRUE(store.undoStack().empty());
    EXPECT_EQ(store.project().revision, p.revision);
}

TEST_F(BeatFittingTest, NumbersUseTheLocalesDecimalSeparator) {
    // The locale takes ownership of the facet and deletes it, so the bare new needs no matching
    // delete.
    const std::locale comma(std::locale::classic(), new CommaDecimal);
    EXPECT_EQ(formatOneDecimal(10, english), "10.0");
    // 7.25 is exact in binary and so a true tie, which rounds to the even digit: 7.2, not 7.3.
    EXPECT_EQ(formatOneDecimal(7.25, english), "7.2");
    EXPECT_EQ(formatOneDecimal(10, comma), "10,0");

    TimelineProject p = beatProject(12);
    p.agentEvents = {beat(0, "Slow", 4.5)};
    TimelineEditorStore store(p, environment());
    EXPECT_EQ(fitAgentBeatsToTargets(store, comma).warnings,
              (std::vector<std::string>{"Beat 'Slow' is 12,0s, exceeding its 4,5s target because "
                                        "recorded content cannot be safely discarded."}));
}

}  // namespace
}  // namespace vexelo
