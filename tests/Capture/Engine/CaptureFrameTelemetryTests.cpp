/*
 * Feeds scripted frames to sampleFrameTelemetry and checks which samples, events and zoom
 * suggestions come out of each. The fixture holds what must last from frame to frame: the dedup
 * state, the current context and the number of debug samples, and it puts the results of one frame
 * into the input of the next. Order matters, since rates and once-only rules are judged against
 * the frames sampled before. Between frames a test changes the fields of the scripted sources to
 * move the pointer, click, or change the front application and its editor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Vexelo/Capture/Engine/CaptureFrameTelemetry.h"

namespace vexelo {
namespace {

// The world one recording's frames see: the pointer (screen points), clicks, the front
// application, the editor and a focus that centres a half-size rectangle on the point.
class ScriptedFrameSources final : public FrameTelemetrySources {
public:
    // The centre of the 1512 x 982 source used below, so an untouched pointer normalizes to (0.5,
    // 0.5).
    CanvasPoint pointer{756, 491};
    // Full activity, so a sample that carries 0 got it from the sampling rules and not from here.
    double activity = 1;
    // Keep these oldest first: latestClick returns the last entry that is not after the asked time
    // and does not compare entries with each other.
    std::vector<CursorClickSample> clicks;
    // This program's own windows, in screen points.
    std::vector<CanvasRect> ownWindows;
    // Not an editor category, so zoomFocus answers "cursor" and ideRecentState stays empty until a
    // test changes it.
    ContextInfo context{"com.example.Terminal", "Terminal", "terminal", "zsh"};
    // Empty plays a captured window that can no longer be found.
    std::optional<CanvasRect> windowFrame;
    std::optional<IDEState> ideState;
    std::optional<IDEBridgeEventType> ideEventType;
    std::optional<IDEBridgeEditorSnapshot> ideSnapshot;
    std::int64_t ideEditors = 0;

    // Collects the times asked by both pointerSample and latestClick, so a test can tell which
    // clock they were given.
    std::vector<HostTime> pointerLookups;
    // Counts the calls, because the rate of the context queries cannot be seen from the events
    // alone.
    int contextQueries = 0;

    CursorTimedSample pointerSample(HostTime t) override {
        pointerLookups.push_back(t);
        return {t, pointer, SyntheticCursorKind::ibeam};
    }
    double pointerActivityLevel(double, double) override { return activity; }
    std::optional<CursorClickSample> latestClick(HostTime atOrBefore) override {
        pointerLookups.push_back(atOrBefore);
        std::optional<CursorClickSample> newest;
        for (const auto& click : clicks)
            if (click.hostTime <= atOrBefore) newest = click;
        return newest;
    }
    // Half-open on both axes: a window at x 1000 with width 300 holds 1000 but not 1300.
    bool isOwnWindowAt(CanvasPoint p) override {
        for (const CanvasRect& r : ownWindows)
            if (r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height)
                return true;
        return false;
    }
    ContextInfo currentContext() override {
        ++contextQueries;
        return context;
    }
    std::optional<CanvasRect> windowScreenFrame(std::uint32_t) override { return windowFrame; }
    // Gives the state to the ide category alone, so a test can leave ideState set and still play
    // another application in front.
    std::optional<IDEState> ideRecentState(AppCategory category) override {
        return category == AppCategory::ide ? ideState : std::nullopt;
    }
    std::optional<IDEBridgeEventType> ideLastEventType() override { return ideEventType; }
    std::optional<IDEBridgeEditorSnapshot> ideLatestSnapshot() override { return ideSnapshot; }
    std::int64_t ideConnectedEditorCount() override { return ideEditors; }
    // A quarter of the bounds is taken off the point and half of them is the size, which centres
    // the rectangle. It is not clamped, so near an edge it reaches past the bounds.
    FrameZoomFocus zoomFocus(const ContextSnapshot& snapshot, const CanvasRect& bounds) override {
        // Both are needed for the editor label; an ide in front without a state falls back to the
        // cursor.
        const bool editor = snapshot.frontmostApp.category == AppCategory::ide && snapshot.ideState;
        return {
            {snapshot.cursorPosition.x - bounds.width / 4,
             snapshot.cursorPosition.y - bounds.height / 4, bounds.width / 2, bounds.height / 2},
            editor ? 0.79f : 0.5f,
            editor ? "ideSelection" : "cursor"};
    }
};

HostTime seconds(double s) {
    return HostTime::fromSeconds(s);
}

// A display recording of 1512 x 982 points written at 3024 x 1964 pixels, started at host
// time 100 s; frames are addressed by their recording time.
class FrameTelemetryTest : public ::testing::Test {
protected:
    // A pause moves only the capture time. With t = 1 and 2 s paused, frameTime is 101 s and
    // captureTime 103 s.
    FrameTelemetryInput frame(double t, HostTime paused = {}) {
        FrameTelemetryInput input;
        input.frameTime = seconds(100 + t);
        input.startTime = seconds(100);
        input.captureTime = seconds(100 + t) + paused;
        input.sessionStarted = true;
        input.captureWidth = 3024;
        input.captureHeight = 1964;
        // In points, half the pixel size above, so positions have to be scaled by 2 on their way
        // into capture pixels.
        input.sourceScreenFrame = {0, 0, 1512, 982};
        input.currentContext = currentContext;
        input.cursorDebugSampleCount = debugSamples;
        return input;
    }
    FrameTelemetrySamples sample(double t, HostTime paused = {}) {
        return sample(frame(t, paused));
    }
    FrameTelemetrySamples sample(const FrameTelemetryInput& input) {
        FrameTelemetrySamples out = sampleFrameTelemetry(input, state, sources);
        // An empty result means that this frame brought no new context, so the last one is kept
        // for the next input.
        if (out.currentContext) currentContext = out.currentContext;
        // The count goes into the next input, which is how the debug samples come to an end.
        if (out.cursorDebugSample) ++debugSamples;
        return out;
    }

    ScriptedFrameSources sources;
    FrameTelemetryDedupState state;
    std::optional<ContextInfo> currentContext;
    std::size_t debugSamples = 0;
};

// The state has seen no frame yet, so no rate or comparison with an earlier frame holds anything
// back. Clicks and zooms stay empty because none are scripted.
TEST_F(FrameTelemetryTest, TheFirstFrameRecordsEveryKindAtTimeZero) {
    const auto out = sample(0);
    ASSERT_TRUE(out.cursorSample);
    EXPECT_EQ(out.cursorSample->t, 0);
    EXPECT_EQ(out.cursorSample->position, (PointPayload{0.5, 0.5}));
    EXPECT_EQ(out.cursorSample->activity, 0) << "no activity during the warm-up";
    EXPECT_EQ(out.cursorSample->kind, SyntheticCursorKind::ibeam);
    ASSERT_TRUE(out.cursorDebugSample);
    EXPECT_EQ(out.cursorDebugSample->rawMouse, (PointPayload{756, 491}));
    ASSERT_TRUE(out.contextEvent);
    EXPECT_EQ(out.contextEvent->appName, "Terminal");
    ASSERT_TRUE(out.webcamPresentationEvent);
    EXPECT_TRUE(out.webcamPresentationEvent->isVisible);
    ASSERT_TRUE(out.webcamStyleEvent);
    EXPECT_EQ(out.webcamStyleEvent->shape, "square");
    EXPECT_EQ(out.webcamStyleEvent->position, "bottomRight");
    EXPECT_FALSE(out.clickEvent);
    EXPECT_TRUE(out.zoomSuggestions.empty());
}

TEST_F(FrameTelemetryTest, NothingIsSampledBeforeTheWriterStartsOrAtABadTime) {
    auto notStarted = frame(0);
    notStarted.sessionStarted = false;
    auto noSize = frame(0);
    noSize.captureHeight = 0;
    // Only frameTime goes back: 99 s against a start of 100 s is a recording time of -1 s.
    auto beforeStart = frame(0);
    beforeStart.frameTime = seconds(99);
    for (const auto& input : {notStarted, noSize, beforeStart}) {
        const auto out = sample(input);
        EXPECT_FALSE(out.cursorSample || out.contextEvent || out.webcamStyleEvent);
    }
    // Three refused frames left the state untouched, so they cannot delay the first good one.
    EXPECT_EQ(state.lastCursorTelemetrySampleTime, -1.0);
}

TEST_F(FrameTelemetryTest, EachKindKeepsItsOwnRate) {
    sample(0);
    const auto close = sample(0.01);
    EXPECT_FALSE(close.cursorSample) << "closer than 1/60 s";
    EXPECT_FALSE(close.contextEvent);
    EXPECT_FALSE(close.webcamPresentationEvent) << "nothing changed";
    // The frame 0.01 s later reused the context instead of asking again.
    EXPECT_EQ(sources.contextQueries, 1);
    // 0.02 s is just past 1/60 s, about 0.0167 s, counted from the sample at 0.
    EXPECT_TRUE(sample(0.02).cursorSample);
    sources.context.appName = "Other";
    EXPECT_FALSE(sample(0.4).contextEvent) << "the next query waits 0.5 s";
    // The first query was at 0, so a wait of exactly 0.5 s is already enough.
    const auto later = sample(0.5);
    ASSERT_TRUE(later.contextEvent);
    EXPECT_EQ(later.contextEvent->t, 0.5);
}

TEST_F(FrameTelemetryTest, OnlyTheFirst24CursorSamplesHaveADebugTwin) {
    // Steps of 0.02 s keep clear of the 1/60 s limit, so each frame has a cursor sample and only
    // the count can withhold the twin.
    for (int i = 0; i < 24; ++i) EXPECT_TRUE(sample(i * 0.02).cursorDebugSample) << i;
    const auto out = sample(24 * 0.02);
    EXPECT_TRUE(out.cursorSample);
    EXPECT_FALSE(out.cursorDebugSample);
}

TEST_F(FrameTelemetryTest, AClickIsRecordedOnceAfterTheWarmUpWithTheFramesTime) {
    // Screen points have y growing upwards: the bottom right corner is (1512, 0) here and becomes
    // (1, 1) in the recording.
    sources.clicks = {{seconds(100.2), {0, 982}}, {seconds(100.3), {1512, 0}}};
    EXPECT_FALSE(sample(0.5).clickEvent) << "warm-up";
    // The click came at 0.3 s, within the warm-up, but is still taken by the first frame allowed
    // to record one.
    const auto out = sample(0.8);
    ASSERT_TRUE(out.clickEvent);
    EXPECT_EQ(out.clickEvent->t, 0.8);
    EXPECT_EQ(out.clickEvent->position, (PointPayload{1, 1})) << "only the newer of the two";
    ASSERT_EQ(out.zoomSuggestions.size(), 1u);
    EXPECT_EQ(out.zoomSuggestions[0].source, "cursor");
    // The click lies at pixel (3024, 1964). Half the capture size centred there starts at 0.75 and
    // runs to 1.25, past the picture.
    EXPECT_EQ(out.zoomSuggestions[0].region, (RectPayload{0.75, 0.75, 0.5, 0.5}));
    EXPECT_FALSE(sample(0.9).clickEvent) << "never twice";
}

TEST_F(FrameTelemetryTest, AClickBesideTheSourceOrIntoOwnWindowsIsNoClickOfTheRecording) {
    sources.ownWindows = {{1000, 0, 300, 200}};
    struct Row {
        const char* name;
        CanvasPoint at;
        bool recorded;
    };
    // The source edge counts as inside, so x 1512 is recorded and 1513 is not. With y growing
    // upwards, -1 lies below the source.
    const Row rows[] = {
        {"inside", {756, 491}, true},
        {"on the right edge", {1512, 491}, true},
        {"left of the source", {-20, 491}, false},
        {"below it", {756, -1}, false},
        {"past its right edge", {1513, 491}, false},
        {"on this program's window", {1100, 100}, false},
        {"beside this program's window", {999, 100}, true},
    };
    // Starts past the warm-up, so a click left out is left out for its place.
    double t = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each click comes 0.01 s before its frame and after the frame before it, so it is new to
        // the state.
        sources.clicks = {{seconds(100 + t - 0.01), row.at}};
        const auto out = sample(t);
        EXPECT_EQ(out.clickEvent.has_value(), row.recorded);
        EXPECT_EQ(out.zoomSuggestions.size(), row.recorded ? 1u : 0u);
        t += 0.1;
    }
    // A click left out stays left out, and the one before it is not taken up in its place.
    sources.clicks = {{seconds(100 + t - 0.02), {756, 491}}, {seconds(100 + t - 0.01), {-20, 491}}};
    // latestClick offers only the click left of the source, so the older one at the centre is
    // never seen.
    EXPECT_FALSE(sample(t).clickEvent);
    EXPECT_FALSE(sample(t + 0.1).clickEvent);
}

TEST_F(FrameTelemetryTest, WithoutZoomClicksAreStillRecorded) {
    sources.clicks = {{seconds(100.9), {756, 491}}};
    auto input = frame(1.0);
    // Switches off the suggestion only; the click takes the same way as before.
    input.zoomEnabled = false;
    const auto out = sample(input);
    EXPECT_TRUE(out.clickEvent);
    EXPECT_TRUE(out.zoomSuggestions.empty());
}

TEST_F(FrameTelemetryTest, PointerLookupsUseTheCaptureClockAfterAPause) {
    // 2 s paused: the frame at recording time 1 s was captured at host time 103 s.
    const HostTime paused = seconds(2);
    sources.clicks = {{seconds(102.9), {0, 982}}};
    const auto out = sample(1.0, paused);
    // Asked with the frame time of 101 s, latestClick would not find the click at 102.9 s.
    for (const HostTime asked : sources.pointerLookups) EXPECT_EQ(asked, seconds(103));
    ASSERT_TRUE(out.clickEvent) << "a click just before the capture is found";
    EXPECT_EQ(out.clickEvent->t, 1.0) << "stamped on the movie's time line";
}

TEST_F(FrameTelemetryTest, PositionsOutsideTheSourceAreClampedButTheDebugTwinIsNot) {
    // -151.2 / 1512 is -0.1, a tenth of the width left of the source.
    sources.pointer = {-151.2, 491};
    auto out = sample(0);
    EXPECT_EQ(out.cursorSample->position, (PointPayload{0, 0.5}));
    EXPECT_EQ(out.cursorDebugSample->normalized, (PointPayload{0, 0.5}));
    EXPECT_NEAR(out.cursorDebugSample->displayNormalized->x, -0.1, 1e-12);
    // Marked, so that it is not drawn on the edge where it never was.
    EXPECT_EQ(out.cursorSample->outsideCapture, true);

    // On the edge itself it is inside, and the sample carries no mark.
    sources.pointer = {0, 491};
    out = sample(0.1);
    EXPECT_EQ(out.cursorSample->position, (PointPayload{0, 0.5}));
    // The mark is absent here, not set to false.
    EXPECT_FALSE(out.cursorSample->outsideCapture);
    sources.pointer = {756, -1};
    EXPECT_EQ(sample(0.2).cursorSample->outsideCapture, true) << "below the source";
}

TEST_F(FrameTelemetryTest, AWindowRecordingFollowsTheWindowAndKeepsItsLastFrame) {
    auto input = frame(0);
    input.capturedWindowID = 42;
    // Its centre is 500 + 256 = 756 and 300 + 191 = 491, exactly where the pointer is put.
    sources.windowFrame = CanvasRect{500, 300, 512, 382};
    sources.pointer = {756, 491};
    auto out = sample(input);
    EXPECT_EQ(out.sourceScreenFrame, sources.windowFrame);
    EXPECT_EQ(out.cursorSample->position, (PointPayload{0.5, 0.5}));

    sources.windowFrame.reset();
    input = frame(0.1);
    input.capturedWindowID = 42;
    // The fixture does not carry the frame over, so the test hands in the last known one itself.
    input.sourceScreenFrame = CanvasRect{500, 300, 512, 382};
    out = sample(input);
    EXPECT_FALSE(out.sourceScreenFrame) << "a closed window keeps its last known frame";
    EXPECT_EQ(out.cursorSample->position, (PointPayload{0.5, 0.5}));
}

TEST_F(FrameTelemetryTest, WebcamChangesAreRecordedWhenTheyHappen) {
    sample(0);
    auto input = frame(0.1);
    input.webcam.opacity = 0.5f;
    auto out = sample(input);
    // Presentation and style are compared separately; a new opacity touches the style alone.
    EXPECT_FALSE(out.webcamPresentationEvent);
    ASSERT_TRUE(out.webcamStyleEvent);
    EXPECT_EQ(out.webcamStyleEvent->opacity, 0.5f);
    input = frame(0.2);
    // frame() starts from the default webcam, so the opacity is repeated here; otherwise its
    // return to the default would be a second style change.
    input.webcam.opacity = 0.5f;
    input.webcam.visible = false;
    out = sample(input);
    ASSERT_TRUE(out.webcamPresentationEvent);
    EXPECT_FALSE(out.webcamPresentationEvent->isVisible);
    EXPECT_FALSE(out.webcamStyleEvent);
}

// Puts a connected editor in front that has a state, a snapshot and a cursor event, which is
// enough for a suggestion once the warm-up is over. Tests then take away or change one part.
class EditorZoomTest : public FrameTelemetryTest {
protected:
    void SetUp() override {
        sources.context = ContextInfo{"com.example.Code", "Code", "ide", "main.cpp"};
        IDEState editor;
        editor.file = "/src/main.cpp";
        editor.language = "cpp";
        editor.cursorLine = 12;
        sources.ideState = editor;
        sources.ideEventType = IDEBridgeEventType::cursorMove;
        IDEBridgeEditorSnapshot snapshot;
        snapshot.file = "/src/main.cpp";
        snapshot.language = "cpp";
        sources.ideSnapshot = snapshot;
        sources.ideEditors = 1;
    }
    std::size_t suggestionsAt(double t) { return sample(t).zoomSuggestions.size(); }
};

TEST_F(EditorZoomTest, OneSuggestionPerNewEditorStateAfterItsSpacing) {
    EXPECT_EQ(suggestionsAt(0.5), 0u) << "warm-up";
    EXPECT_EQ(suggestionsAt(0.8), 1u);
    EXPECT_EQ(suggestionsAt(2.0), 0u) << "same fingerprint";
    // The visible lines belong to the fingerprint, so scrolling alone makes a new state.
    sources.ideSnapshot->visibleStartLine = 30;
    EXPECT_EQ(suggestionsAt(2.1), 1u) << "a new state after 0.55 s";
    sources.ideSnapshot->visibleStartLine = 31;
    EXPECT_EQ(suggestionsAt(2.5), 0u) << "within 0.55 s";
    // At 2.8 the last suggestion, from 2.1, is 0.7 s old: enough after a cursor move, too little
    // for the longer wait of this event.
    sources.ideEventType = IDEBridgeEventType::visibleRange;
    EXPECT_EQ(suggestionsAt(2.8), 0u) << "scrolling waits 0.9 s";
    // 1.0 s after the last suggestion. The state refused at 2.8 was not marked as used, so it is
    // suggested now.
    const auto out = sample(3.1);
    ASSERT_EQ(out.zoomSuggestions.size(), 1u);
    EXPECT_EQ(out.zoomSuggestions[0].source, "ideSelection");
}

TEST_F(EditorZoomTest, NoEditorSuggestionWithoutAFreshFocusedEditorInFront) {
    struct Case {
        const char* name;
        std::function<void(ScriptedFrameSources&)> change;
    };
    const Case cases[] = {
        {"editor blurred", [](auto& s) { s.ideEventType = IDEBridgeEventType::editorBlur; }},
        {"terminal in front", [](auto& s) { s.context.appCategory = "terminal"; }},
        {"no fresh state", [](auto& s) { s.ideState.reset(); }},
        {"no snapshot", [](auto& s) { s.ideSnapshot.reset(); }},
        {"no connected editor", [](auto& s) { s.ideEditors = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh state and context, a later case could be refused for an earlier frame's
        // sake and prove nothing.
        state = {};
        currentContext.reset();
        // Called by hand, since the case before has changed the sources.
        SetUp();
        c.change(sources);
        // Past the warm-up and with no click scripted, so the one change of the case has to be
        // what holds the suggestion back.
        EXPECT_EQ(suggestionsAt(1.0), 0u);
    }
}

TEST(FrameTelemetryRulesTest, ConversionsOfPositionsAndApplications) {
    // A source without width gives the origin instead of dividing by zero.
    EXPECT_EQ(normalizedSourcePoint({10, 10}, {0, 0, 0, 100}), (PointPayload{0, 0}));
    // NaN becomes 0, and 1.5 is cut to 1.
    EXPECT_EQ(clampedNormalizedPoint({std::nan(""), 1.5}), (PointPayload{0, 1}));
    EXPECT_EQ(normalizedCaptureRegion({756, 491, 1512, 982}, 3024, 1964),
              (RectPayload{0.25, 0.25, 0.5, 0.5}));
    // The warm-up for activity ends at 0.75 s, that moment included; the level itself is cut to 1.
    EXPECT_EQ(frameCursorActivity(0.7, 1), 0);
    EXPECT_EQ(frameCursorActivity(0.75, 1.5), 1);
    EXPECT_EQ(appInfoFromContext({std::nullopt, "Code", "ide", std::nullopt}).category,
              AppCategory::ide);
    EXPECT_EQ(appInfoFromContext({std::nullopt, "Code", "IDE", std::nullopt}).category,
              AppCategory::other)
        << "exact, case-sensitive";
}

}  // namespace
}  // namespace vexelo
