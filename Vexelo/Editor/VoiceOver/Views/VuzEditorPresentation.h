#pragma once

// The voice-over as the editor shows it: the flow of a take over the editor's recorder, timer and
// playback, the transport row's record button, the setup popover (made when first presented)
// above it, the cards laid over the preview, and the camera's live frame, which the preview
// draws over the picture-in-picture while a take with the camera counts down or records.

#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "Vexelo/Editor/VoiceOver/TimelineVuzFlow.h"

class QWidget;

namespace vexelo {

class EditorPlaybackController;
class VuzOverlayView;
class VuzRecordButton;
class VuzSetupPopover;

// What the presentation asks of the editor.
struct VuzPresentationPorts {
    // Lets the editor catch up with a new state of the flow.
    std::function<void()> catchUp;
    // The transport row, the preview's picture and the lanes, which show the take under review
    // as a pending clip.
    std::function<void()> refreshToolbar;
    std::function<void()> updatePreview;
    std::function<void()> refreshTimeline;
    // The cameras to offer; none: the system's.
    std::function<std::vector<TimelineVuzDeviceOption>()> cameras;
};

class VuzEditorPresentation {
public:
    // The store, the state and the playback outlive the presentation; the flow records with
    // `recorder` (none: the system's microphone and cameras), pauses, seeks and starts the
    // editor's playback and times on `editor`'s thread. The popover and the overlay are
    // `editor`'s children, the button `buttonHeight` tall (the editor places it).
    VuzEditorPresentation(TimelineEditorStore& store, TimelineEditorState& state,
                          EditorPlaybackController& playback,
                          std::shared_ptr<VuzCaptureController> recorder, QWidget& editor,
                          VuzPresentationPorts ports, int buttonHeight);
    // A take still being made stops here; the flow's last changes reach no pane.
    ~VuzEditorPresentation();

    VuzEditorPresentation(const VuzEditorPresentation&) = delete;
    VuzEditorPresentation& operator=(const VuzEditorPresentation&) = delete;

    TimelineVuzFlow& flow() { return *m_flow; }
    QWidget* recordButton() const;
    QWidget* setupPopover() const;
    QWidget* overlay() const;
    // The picture over the live camera frame's pixels; null while the preview shows none.
    QImage liveCamera() const;
    // Shows the flow's phase on the button, the overlay, the popover and the panes.
    void sync();

private:
    void changed(TimelineVuzChange change);

    QWidget& m_editor;
    VuzPresentationPorts m_ports;
    std::unique_ptr<TimelineVuzFlow> m_flow;
    VuzRecordButton* m_button = nullptr;
    QPointer<VuzSetupPopover> m_popover;
    VuzOverlayView* m_overlay = nullptr;
    // The live camera frame, and the picture over its pixels that the preview draws.
    std::optional<VuzPreviewImage> m_liveFrame;
    QImage m_liveImage;
    bool m_syncing = false;
    bool m_tearingDown = false;
};

}  // namespace vexelo
