#pragma once

// The editor's main view of one open project: the preview with the sidebar beside it, the
// handle that shares the height between them and the timeline, and the timeline pane below.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Preview/PreviewFrameSource.h"
#include "Vexelo/Editor/Session/InspectorTab.h"
#include "Vexelo/Editor/VoiceOver/TimelineVuzSetup.h"
#include "Vexelo/Protocol/PostRecording/PostRecordingJob.h"

namespace vexelo {

class EditorPlaybackSession;
class TimelineVuzFlow;
class VuzCaptureController;
class PlaybackPreviewFeed;
class TimelineAnalysisPasses;
class TimelineEditorStore;
class TimelineEditorObservers;
struct TimelineEditorState;

// What the window may hand the editor beside its store; every field may stay empty.
struct TimelineEditorViewOptions {
    // Saves the editing state at once.
    std::function<void()> onPersist;
    std::function<void()> onNewRecording;
    std::function<void()> onImportMedia;
    std::function<void()> onRecordSegment;
    std::optional<InspectorTab> initialSelectedInspectorTab;
    bool initialAssistantPanelOpen = false;
    std::optional<PostRecordingJob> postRecordingJob;
    // The store's analyses; with them (and a store that has a task executor) the Privacy and
    // Subtitles tabs and the privacy lane are shown. They must outlive the view.
    TimelineAnalysisPasses* analysisPasses = nullptr;
    // The size the view takes at once in a window already on screen: the preview then asks for
    // its first frame before the other panes are built, and the inspector's page is made after
    // the window's first paint.
    QSize openingSize;
    // Where the preview's pictures come from; none: the export's own drawing on a worker.
    std::unique_ptr<PreviewFrameSource> previewFrameSource;
    // The voice-over recorder; none: the system's microphone and cameras.
    std::shared_ptr<VuzCaptureController> vuzRecorder;
    // The cameras the voice-over offers; none: the system's.
    std::function<std::vector<TimelineVuzDeviceOption>()> vuzCameras;
    // Sends a usage event with its "reason"; none: nothing is sent.
    std::function<void(const std::string& event, const std::string& reason)> sendUsageEvent;
};

class TimelineEditorView : public QWidget {
public:
    // The store must outlive the view.
    explicit TimelineEditorView(TimelineEditorStore& store, TimelineEditorViewOptions options = {},
                                QWidget* parent = nullptr);
    ~TimelineEditorView() override;

    TimelineEditorStore& store() const;
    const TimelineEditorState& state() const;
    // Changes the session state and then lets the observers and the panes catch up.
    void updateState(const std::function<void(TimelineEditorState&)>& change);
    TimelineEditorObservers& observers();
    // The players and the play loop; the preview reads its time and frames from them.
    EditorPlaybackSession& playback();
    PlaybackPreviewFeed& previewFrames();

    // The panes, where the layout put them.
    QWidget* previewPane() const;
    QWidget* sidebar() const;
    QWidget* inspectorTabRail() const;
    QWidget* inspectorPanel() const;
    QWidget* inspectorContent(InspectorTab tab) const;
    QWidget* assistantPanel() const;
    // The project's post-recording job as the window last heard of it: the assistant's cards
    // follow it until it has ended.
    void setPostRecordingJob(std::optional<PostRecordingJob> job);
    QWidget* splitHandle() const;
    QWidget* timelinePane() const;
    QWidget* timelineToolbarRow() const;
    QWidget* timelineCanvas() const;
    // The voice-over: its flow, the transport row's record button, the setup popover (made
    // when first shown) and the cards over the preview.
    TimelineVuzFlow& voiceOver();
    QWidget* vuzRecordButton() const;
    QWidget* vuzSetupPopover() const;
    QWidget* vuzOverlay() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace vexelo
