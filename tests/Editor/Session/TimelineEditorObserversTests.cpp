/*
 * Drives the observers by changing editor state or project fields directly and then calling
 * evaluate, which acts on what differs from the values it last saw. Hooks record into two lists,
 * seeks in one and every other call in the other, so a test can check both what fired and in which
 * order. Changes made before one evaluate are seen together. The tests therefore evaluate after
 * each setup change and clear the lists when its effects are not the subject.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace editor_observers_tests {

struct Seek {
    // Equality compares the doubles exactly, which holds because the expected times are simple
    // values handed through without rounding.
    double time;
    bool playing;
    bool operator==(const Seek&) const = default;
};

// The observers with hooks that write down what they were asked to do.
struct ObservedEditor {
    TimelineProject project;
    TimelineEditorState state;
    std::vector<Seek> seeks;
    std::vector<std::string> calls;
    // Declared last because members are initialised in declaration order: this one is built from
    // state, project and hooks that write to seeks and calls.
    TimelineEditorObservers observers;

    explicit ObservedEditor(TimelineProject p = {})
        : project(std::move(p)), observers(state, project, hooks()) {}

    // Each lambda captures this, so an ObservedEditor must stay where it was constructed; the
    // hooks of a copy would still write to the first object's lists.
    TimelineEditorObserverHooks hooks() {
        TimelineEditorObserverHooks h;
        h.startPlaybackLoop = [this] { calls.push_back("start"); };
        h.cancelPlaybackLoop = [this] { calls.push_back("cancel"); };
        h.seekPlayers = [this](double t, bool playing) { seeks.push_back({t, playing}); };
        h.loadAudioWaveforms = [this](const std::string& reason) { calls.push_back(reason); };
        h.applyPreviewVolume = [this](double v) { calls.push_back("volume " + std::to_string(v)); };
        h.prepareBackgroundMusicPlayer = [this] { calls.push_back("music"); };
        // Half a second past the playhead, so that a seek to the preview time can be told from a
        // seek to the playhead: playhead 2 gives 2.5.
        h.previewTime = [this] { return project.playhead + 0.5; };
        h.handleProjectRevisionChange = [this] { calls.push_back("revision"); };
        h.refreshWebcamPreviewPlayer = [this] { calls.push_back("webcam"); };
        h.backgroundSettingsChanged = [this] { calls.push_back("background"); };
        return h;
    }
    void evaluate() { observers.evaluate(project); }
};

// The values at construction are the baseline, so even a nonzero playhead and revision count as
// already seen.
TEST(TimelineEditorObservers, NothingFiresForTheValuesPresentAtTheStart) {
    TimelineProject p;
    p.playhead = 4;
    p.revision = 7;
    ObservedEditor e(p);
    e.evaluate();
    EXPECT_TRUE(e.seeks.empty());
    EXPECT_TRUE(e.calls.empty());
}

TEST(TimelineEditorObservers, HoveringHoldsThePreviewUntilThePointerLeaves) {
    ObservedEditor e;
    e.state.hoverPreviewTime = 3;
    e.evaluate();
    e.project.playhead = 8;  // moved by the keyboard while hovering
    e.evaluate();
    // The playhead's move to 8 adds no seek while the hover time is set; it only decides where the
    // preview returns once the hover ends.
    EXPECT_EQ(e.seeks, (std::vector<Seek>{{3, false}}));
    e.state.hoverPreviewTime.reset();
    e.evaluate();
    EXPECT_EQ(e.seeks, (std::vector<Seek>{{3, false}, {8, false}}));
}

TEST(TimelineEditorObservers, NoSeeksWhileDraggingOrPlaying) {
    ObservedEditor e;
    e.state.activeDragClipID = Uuid::random();
    e.state.hoverPreviewTime = 2;
    e.project.playhead = 5;
    e.evaluate();
    EXPECT_TRUE(e.seeks.empty());
    // The drag ends and playback starts before the same evaluate, so the new hover time and
    // playhead are held back by playback alone.
    e.state.activeDragClipID.reset();
    e.state.isPlaying = true;
    e.state.hoverPreviewTime = 4;
    e.project.playhead = 6;
    e.evaluate();
    EXPECT_TRUE(e.seeks.empty());
    EXPECT_EQ(e.calls, std::vector<std::string>{"start"});
    e.state.isPlaying = false;
    e.evaluate();
    EXPECT_EQ(e.calls, (std::vector<std::string>{"start", "cancel"}));
}

TEST(TimelineEditorObservers, TheBladePreviewsCutsOnlyInBladeMode) {
    ObservedEditor e;
    e.project.playhead = 1;
    e.state.hoverPreviewTime = 9;
    e.evaluate();
    // Drops the seek to 9 made by the hover, leaving only what the mode change causes.
    e.seeks.clear();
    // Switching to the blade drops the hover time, which returns the preview to the playhead.
    e.state.interactionMode = TimelineInteractionMode::blade;
    e.evaluate();
    EXPECT_FALSE(e.state.hoverPreviewTime);
    EXPECT_EQ(e.seeks, (std::vector<Seek>{{1, false}}));
    e.state.cutPreviewTime = 2.5;
    e.state.cutPreviewIsAllowed = true;
    e.state.cutPreviewIsOverTimelineItem = true;
    e.evaluate();
    e.state.cutPreviewTime = 3.5;
    e.evaluate();
    EXPECT_EQ(e.seeks, (std::vector<Seek>{{1, false}, {2.5, false}, {3.5, false}}));
    // Back to select: the cut preview is cleared and clearing it seeks nowhere.
    e.state.interactionMode = TimelineInteractionMode::select;
    e.evaluate();
    EXPECT_FALSE(e.state.cutPreviewTime);
    EXPECT_FALSE(e.state.cutPreviewIsAllowed.has_value());
    EXPECT_FALSE(e.state.cutPreviewIsOverTimelineItem);
    EXPECT_EQ(e.seeks.size(), 3u);
    // In select mode a cut time set from outside is ignored, so the count stays at three.
    e.state.cutPreviewTime = 6;
    e.evaluate();
    EXPECT_EQ(e.seeks.size(), 3u);
}

TEST(TimelineEditorObservers, TabsLoadWaveformsOrFallBackToInfo) {
    TimelineProject withBrowser;
    // One browser event is enough for the ide tab to stay selected; the project without one is
    // sent to info below.
    withBrowser.browserEvents = {BrowserRecordedEventPayload{}};
    ObservedEditor browser(withBrowser);
    browser.state.selectedInspectorTab = InspectorTab::ide;
    browser.evaluate();
    EXPECT_EQ(browser.state.selectedInspectorTab, InspectorTab::ide);

    ObservedEditor e;
    e.state.selectedInspectorTab = InspectorTab::ide;
    e.evaluate();
    EXPECT_EQ(e.state.selectedInspectorTab, InspectorTab::info);
    e.state.selectedInspectorTab = InspectorTab::audio;
    e.evaluate();
    // Leaving for another tab makes the next choice of audio a change again, hence two loads.
    e.state.selectedInspectorTab = InspectorTab::camera;
    e.evaluate();
    e.state.selectedInspectorTab = InspectorTab::audio;
    e.evaluate();
    EXPECT_EQ(e.calls, (std::vector<std::string>{"audio-tab", "audio-tab"}));
}

TEST(TimelineEditorObservers, ProjectValuesReachTheirPlayersAndFields) {
    ObservedEditor e;
    e.project.playhead = 2;
    e.evaluate();
    e.seeks.clear();
    e.project.masterVolume = 0.5;
    e.evaluate();
    EXPECT_EQ(e.calls, std::vector<std::string>{"volume " + std::to_string(0.5)});
    EXPECT_TRUE(e.seeks.empty());

    // A new music track while playing starts at the preview time, playing.
    e.calls.clear();
    e.state.isPlaying = true;
    // Evaluated separately so that the "start" call can be cleared before the music changes.
    e.evaluate();
    e.calls.clear();
    e.project.backgroundMusicSelection.trackID = "lofi-1";
    e.evaluate();
    // The new player is prepared first and then given the current master volume of 0.5, although
    // the volume itself did not change.
    EXPECT_EQ(e.calls, (std::vector<std::string>{"music", "volume " + std::to_string(0.5)}));
    EXPECT_EQ(e.seeks, (std::vector<Seek>{{2.5, true}}));

    e.calls.clear();
    // Three unrelated changes in one evaluate: the expected list fixes the order in which they are
    // reported.
    e.project.revision += 1;
    e.project.backgroundSettings.mode = TimelineBackgroundMode::color;
    e.project.backgroundSettings.solidColor = {0.5, 1, 1.2, 1};
    e.project.tracks = {TimelineTrack{}};
    e.evaluate();
    EXPECT_EQ(e.calls, (std::vector<std::string>{"revision", "background", "webcam"}));
}

}  // namespace editor_observers_tests
}  // namespace vexelo
