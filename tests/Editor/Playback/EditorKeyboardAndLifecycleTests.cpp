/*
 * Drives the editor through key presses, edits and appear/disappear calls, then checks the
 * project, the playback state and the calls that reached fake players. A key goes through
 * handleEditorKeyDown, which may edit the store, switch the tool or steer the controller; the
 * observers are then evaluated on the resulting project, which is where saves and preview seeks
 * after an edit show up. Tests that apply an edit straight to the store have to evaluate the
 * observers themselves. The last group covers waveform loading per performance mode and the text
 * of the performance line.
 */
#include <gtest/gtest.h>

#include "PlaybackTestBench.h"
#include "Vexelo/Editor/Playback/EditorKeyboardShortcuts.h"

namespace vexelo {
namespace editor_keyboard_lifecycle_tests {

using namespace playback_test_bench;

// Two screen clips cut at 5 s.
TimelineProject cutProject() {
    TimelineProject p = screenProject(10);
    p.trackClips = {clipOn("screen", 0, 5, 0, 5), clipOn("screen", 5, 10, 5, 10)};
    return p;
}

// Adds a key context to the playback bench, so a test can set focus flags or callbacks before it
// presses a key.
struct KeyBench : PlaybackBench {
    using PlaybackBench::PlaybackBench;
    EditorKeyContext context;
    bool press(EditorKey key, bool shift = false, bool option = false) {
        const bool consumed =
            handleEditorKeyDown(key, {shift, option}, context, store, state, controller);
        // Runs after the handler, so the observers compare against the project as the key left it.
        // The return value is the handler's own: true means the key was consumed, false lets it
        // through to whatever has focus.
        observers.evaluate(store.project());
        return consumed;
    }
};

TEST(EditorKeys, TextInputAndTimeFieldEditsLetKeysThrough) {
    KeyBench b(cutProject());
    b.context.isTextInputFocused = true;
    EXPECT_FALSE(b.press(EditorKey::s, true));
    b.context.isTextInputFocused = false;
    // The two guards are raised one at a time, which shows that either is enough to let a key
    // through.
    b.context.activeTimeFieldEdits = 1;
    EXPECT_FALSE(b.press(EditorKey::space));
    EXPECT_EQ(b.store.project().trackClips.size(), 2u);
    EXPECT_FALSE(b.state.isPlaying);
    b.context.activeTimeFieldEdits = 0;
    // With both guards down, a key without a shortcut is still not consumed.
    EXPECT_FALSE(b.press(EditorKey::other));
}

TEST(EditorKeys, SpacePlaysAndPausesAndArrowsStepByExportFrames) {
    TimelineProject p = cutProject();
    p.exportSettings.fps = TimelineExportFPS::fps30;
    KeyBench b(p);
    EXPECT_TRUE(b.press(EditorKey::space));
    EXPECT_TRUE(b.state.isPlaying);
    b.tick(1);
    // An arrow during playback pauses first, then steps onto an exact frame.
    EXPECT_TRUE(b.press(EditorKey::rightArrow));
    EXPECT_FALSE(b.state.isPlaying);
    EXPECT_NEAR(b.playhead(), 1 + 1.0 / 30, 1e-9);
    EXPECT_NEAR(b.screen->seeks.back().tolerance, 0, 1e-12);
    // Shift makes the step ten frames: from 1 + 1/30 to 1 + 11/30 at 30 fps.
    b.press(EditorKey::rightArrow, true);
    EXPECT_NEAR(b.playhead(), 1 + 11.0 / 30, 1e-9);
    // 0.01 s is less than one frame (1/30 s) from the start, so the step back lands on 0 rather
    // than below it.
    b.store.apply(TimelineEditOperation::SetPlayhead{0.01});
    b.press(EditorKey::leftArrow);
    EXPECT_DOUBLE_EQ(b.playhead(), 0);
    b.store.apply(TimelineEditOperation::SetPlayhead{9.99});
    // A step also drops the pointer preview; otherwise the preview would stay at 3 s while the
    // playhead moves. The target 9.99 + 10/30 lies past the end and is held at 10.
    b.state.hoverPreviewTime = 3;
    b.press(EditorKey::rightArrow, true);
    EXPECT_DOUBLE_EQ(b.playhead(), 10);
    EXPECT_FALSE(b.state.hoverPreviewTime);
}

TEST(EditorKeys, SSplitsTheSelectedClipOrAllClipsAtThePreviewTime) {
    KeyBench b(cutProject());
    // Nothing selected and the scope is "selected": consumed, nothing changes.
    EXPECT_TRUE(b.press(EditorKey::s));
    EXPECT_EQ(b.store.project().trackClips.size(), 2u);
    // Shift flips the scope: every clip splits at the preview time.
    b.store.apply(TimelineEditOperation::SetPlayhead{2});
    EXPECT_TRUE(b.press(EditorKey::s, true));
    // Three, not four: 2 s lies inside the clip from 0 to 5 but outside the one from 5 to 10, so a
    // single clip is cut.
    ASSERT_EQ(b.store.project().trackClips.size(), 3u);
    // In blade mode the cut preview decides where.
    b.state.interactionMode = TimelineInteractionMode::blade;
    // The playhead is still at 2, where a cut already exists, so a fourth clip can come only from
    // the cut preview time. Scope "all" is set directly here, so no Shift is needed.
    b.state.cutPreviewTime = 7;
    b.state.splitScope = TimelineSplitScope::all;
    b.press(EditorKey::s);
    ASSERT_EQ(b.store.project().trackClips.size(), 4u);
    bool cutAtSeven = false;
    for (const auto& clip : b.store.project().trackClips)
        cutAtSeven = cutAtSeven || std::abs(clip.start - 7) < 1e-9;
    EXPECT_TRUE(cutAtSeven);
}

TEST(EditorKeys, ToolKeysSwitchAndToggleTheTimelineTool) {
    KeyBench b(cutProject());
    // The rows run in order on one bench, each starting from the tool the row before left. That is
    // how the second R shows a toggle back to select, while a second C stays in blade.
    const struct {
        EditorKey key;
        TimelineInteractionMode mode;
    } presses[] = {
        {EditorKey::r, TimelineInteractionMode::drawRedaction},
        {EditorKey::r, TimelineInteractionMode::select},
        {EditorKey::r, TimelineInteractionMode::drawRedaction},
        {EditorKey::t, TimelineInteractionMode::drawTextReplacement},
        {EditorKey::c, TimelineInteractionMode::blade},
        {EditorKey::c, TimelineInteractionMode::blade},
        {EditorKey::escape, TimelineInteractionMode::select},
        {EditorKey::t, TimelineInteractionMode::drawTextReplacement},
        {EditorKey::v, TimelineInteractionMode::select},
    };
    for (const auto& p : presses) {
        EXPECT_TRUE(b.press(p.key));
        EXPECT_EQ(b.state.interactionMode, p.mode);
    }
}

TEST(EditorKeys, DeleteRemovesDrawnRedactionsButLeavesDetectedOnes) {
    TimelineProject p = cutProject();
    TimelineRedactionDetection detected;
    detected.id = Uuid::random();
    detected.start = 1;
    detected.end = 2;
    // A copy with the same time range, so the two differ in id and origin alone and the origin
    // must decide what Delete may remove.
    TimelineRedactionDetection drawn = detected;
    drawn.id = Uuid::random();
    drawn.origin = TimelineRedactionOrigin::manual;
    p.redactionDetections = {detected, drawn};
    KeyBench b(p);
    std::vector<Uuid> cancelled;
    b.context.cancelManualRedactionAnalysis = [&](const Uuid& id) { cancelled.push_back(id); };

    b.store.apply(TimelineEditOperation::SelectRedactionDetection{detected.id});
    ASSERT_EQ(b.store.project().selectedRedactionDetectionID, detected.id);
    // The key is consumed even though the detected redaction stays, and no analysis is cancelled
    // for it.
    EXPECT_TRUE(b.press(EditorKey::backspace));
    EXPECT_EQ(b.store.project().redactionDetections.size(), 2u);
    EXPECT_TRUE(cancelled.empty());

    b.store.apply(TimelineEditOperation::SelectRedactionDetection{drawn.id});
    b.press(EditorKey::backspace);
    ASSERT_EQ(b.store.project().redactionDetections.size(), 1u);
    EXPECT_EQ(b.store.project().redactionDetections.begin()->id, detected.id);
    EXPECT_EQ(cancelled, std::vector<Uuid>{drawn.id});
}

TEST(EditorKeys, OptionArrowNudgesTheSelectedZoomSegmentElseSteps) {
    TimelineProject p = cutProject();
    p.exportSettings.fps = TimelineExportFPS::fps30;
    TimelineZoomSegment zoom;
    zoom.id = Uuid::random();
    zoom.start = 2;
    zoom.end = 4;
    p.zoomSegments = {zoom};
    KeyBench b(p);
    // No zoom segment is selected yet, so Option is ignored and the playhead steps one frame.
    b.press(EditorKey::rightArrow, false, true);
    EXPECT_NEAR(b.playhead(), 1.0 / 30, 1e-9);

    b.store.apply(TimelineEditOperation::SelectZoomSegment{zoom.id});
    b.press(EditorKey::rightArrow, false, true);
    const TimelineZoomSegment& moved = *b.store.project().zoomSegments.begin();
    // Both edges move by one frame, so the segment keeps its length of 2 s, and the playhead stays
    // where the earlier step put it.
    EXPECT_NEAR(moved.start, 2 + 1.0 / 30, 1e-9);
    EXPECT_NEAR(moved.end, 4 + 1.0 / 30, 1e-9);
    EXPECT_NEAR(b.playhead(), 1.0 / 30, 1e-9);
}

TEST(EditorLifecycle, EditsSaveAndReseekThePausedPreviewAtThePointer) {
    KeyBench b(cutProject());
    b.controller.handleEditorAppear();
    // The pointer (6) differs from both the cut (3) and the playhead, so the seek and the sound
    // effect time below show which of them was used.
    b.state.hoverPreviewTime = 6;
    b.store.apply(TimelineEditOperation::SplitAllClips{3});
    b.observers.evaluate(b.store.project());
    EXPECT_EQ(b.saves, 1);
    EXPECT_EQ(b.lastSoundEffectTime, 6);
    EXPECT_NEAR(b.screen->seeks.back().time, 6, 1.0 / 24);

    // During playback an edit saves but does not seek.
    b.state.hoverPreviewTime.reset();
    b.controller.togglePlayback();
    // Counted after playback has started, so a seek made by starting is not mistaken for one
    // caused by the edit.
    const long seeks = b.controller.editorSeekCount();
    b.store.apply(TimelineEditOperation::SplitAllClips{8});
    b.observers.evaluate(b.store.project());
    EXPECT_EQ(b.saves, 2);
    EXPECT_EQ(b.controller.editorSeekCount(), seeks);

    // Mid-drag edits neither save nor seek.
    b.controller.pausePlayback();
    // The id matches no clip; having a drag id set is enough to hold back the save.
    b.state.activeDragClipID = Uuid::random();
    b.store.apply(TimelineEditOperation::SplitAllClips{9});
    b.observers.evaluate(b.store.project());
    EXPECT_EQ(b.saves, 2);
}

TEST(EditorLifecycle, DisappearingStopsPlaybackAndLetsGoOfTheSeeks) {
    KeyBench b(cutProject());
    b.controller.handleEditorAppear();
    b.controller.togglePlayback();
    b.controller.handleEditorDisappear();
    EXPECT_FALSE(b.state.isPlaying);
    EXPECT_FALSE(b.timerInterval);
    const std::size_t before = b.screen->seeks.size();
    // The request is made as usual but no longer reaches the screen player. Appearing again
    // connects it, and a new seek arrives.
    b.controller.seekPlayers(7, false);
    EXPECT_EQ(b.screen->seeks.size(), before) << "the screen seeks are detached";
    b.store.apply(TimelineEditOperation::SetPlayhead{3});
    b.controller.handleEditorAppear();
    EXPECT_GT(b.screen->seeks.size(), before);
}

}  // namespace editor_keyboard_lifecycle_tests
}  // namespace vexelo

namespace vexelo {
namespace editor_performance_tests {

using namespace playback_test_bench;

TEST(EditorPerformance, LowPowerDefersWaveformsAtOpenUntilTheAudioTabAsks) {
    PlaybackBench b(screenProject(10));
    b.mode = PerformanceMode::lowPower;
    b.controller.handleEditorAppear();
    EXPECT_TRUE(b.waveformLoads.empty());
    b.updateTab(InspectorTab::audio);
    ASSERT_EQ(b.waveformLoads.size(), 1u);
    EXPECT_EQ(b.waveformBins[0], 30);
    // No duration exists until the load finishes. The bench holds the completion, so moving the
    // clock by 0.245 s before calling it gives 245 ms.
    EXPECT_FALSE(b.controller.lastWaveformLoadDurationMs());
    b.clock += 0.245;
    b.waveformLoads[0]();
    ASSERT_TRUE(b.controller.lastWaveformLoadDurationMs());
    EXPECT_NEAR(*b.controller.lastWaveformLoadDurationMs(), 245, 1e-6);

    PlaybackBench eager(screenProject(10));
    eager.mode = PerformanceMode::highQuality;
    eager.controller.handleEditorAppear();
    // Comparing the whole list also proves there was exactly one load at open, with 100 where low
    // power asked for 30.
    ASSERT_EQ(eager.waveformBins, std::vector<double>{100});
}

TEST(EditorPerformance, TheOverlayLineNamesEveryFigure) {
    PerformanceOverlayFigures f;
    f.resolvedMode = PerformanceMode::balanced;
    f.policy = policy(PerformanceMode::balanced);
    f.sourceMeasuredFrameRate = 29.94;
    f.exportFPS = 30;
    f.editorSeekCount = 12;
    f.coalescedEditorPreviewUpdateCount = 3;
    // A value exactly halfway: the expected "245 ms" needs halves rounded up, whereas rounding to
    // even, as printf commonly does, would give 244.
    f.lastWaveformLoadDurationMs = 244.5;
    EXPECT_EQ(performanceOverlayText(f),
              "Mode: Balanced \u2022 Preview target 30 fps \u2022 Source measured avg 29.9 fps "
              "\u2022 Export target 30 fps \u2022 Seeks 12 \u2022 Coalesced 3 \u2022 waveforms "
              "245 ms \u2022 analysis idle");

    // Missing figures get words instead of numbers: no measured rate reads "measuring", and no
    // waveform time under the low power policy reads "deferred".
    f.sourceMeasuredFrameRate.reset();
    f.lastWaveformLoadDurationMs.reset();
    f.resolvedMode = PerformanceMode::lowPower;
    f.policy = policy(PerformanceMode::lowPower);
    f.lastSmartEditAnalysisDurationMs = 80;
    f.lastRedactionAnalysisDurationMs = 1200.4;
    const std::string low = performanceOverlayText(f);
    EXPECT_NE(low.find("Mode: Low Power \u2022 Preview target 15 fps"), std::string::npos) << low;
    EXPECT_NE(low.find("avg measuring"), std::string::npos) << low;
    EXPECT_NE(low.find("waveforms deferred \u2022 ocr 1200 ms"), std::string::npos) << low;
}

}  // namespace editor_performance_tests
}  // namespace vexelo
