/*
 * Wires the flow of a voice-over take to the recorder and the editor's playback, and turns what
 * the flow reports into widget updates. The constructor hands the flow a set of callbacks; the
 * flow answers through changed(), which sends a level straight to the meters, a camera frame to
 * the preview, and a state change through catchUp() and then sync(). sync() reads the phase back
 * from the flow and brings the button, the overlay, the panes and the popover in line with it.
 */
#include "Vexelo/Editor/VoiceOver/Views/VuzEditorPresentation.h"

#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cmath>

#include "Vexelo/Editor/Playback/EditorPlaybackController.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzOverlayView.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzRecordButton.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzSetupPopover.h"

namespace vexelo {

VuzEditorPresentation::VuzEditorPresentation(TimelineEditorStore& store, TimelineEditorState& state,
                                             EditorPlaybackController& playback,
                                             std::shared_ptr<VuzCaptureController> recorder,
                                             QWidget& editor, VuzPresentationPorts ports,
                                             int buttonHeight)
    : m_editor(editor), m_ports(std::move(ports)) {
    TimelineVuzFlowEnvironment e;
    e.recorder = recorder ? std::move(recorder) : VuzCaptureController::create();
    if (m_ports.cameras) e.cameras = m_ports.cameras;
    // The editor is the timer's context: the callback runs on its thread and is dropped if the
    // editor is destroyed first. Seconds are rounded to whole milliseconds, so 0.0336 becomes 34.
    e.schedule = [&editor](double seconds, std::function<void()> fire) {
        QTimer::singleShot(int(std::lround(seconds * 1000)), Qt::PreciseTimer, &editor,
                           std::move(fire));
    };
    e.mediaClock = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    e.pausePlayback = [&playback] { playback.pausePlayback(); };
    e.seekPlayers = [&playback](double time, bool playing) { playback.seekPlayers(time, playing); };
    // togglePlayback() switches either way, so it is called only while the state says nothing
    // plays.
    e.startPlayback = [&state, &playback] {
        if (!state.isPlaying) playback.togglePlayback();
    };
    e.setShowWebcamPip = [&state](bool shown) { state.showWebcamPip = shown; };
    e.syncWebcamPlayer = [&playback] { playback.refreshWebcamPlayer(); };
    e.loadAudioWaveforms = [&playback](const std::string& reason) {
        playback.loadAudioWaveforms(reason);
    };
    e.changed = [this](TimelineVuzChange change) { changed(change); };
    m_flow = std::make_unique<TimelineVuzFlow>(store, state, std::move(e));
    m_button = new VuzRecordButton(buttonHeight);
    QObject::connect(m_button, &QPushButton::clicked, &editor,
                     [this] { m_flow->handleVuzRecordButton(); });
    m_overlay = new VuzOverlayView(*m_flow, &editor);
}

VuzEditorPresentation::~VuzEditorPresentation() {
    // reset() empties m_flow before the flow's destructor runs, so a change reported from there
    // would find a null pointer; the flag makes changed() return first. The popover refers to the
    // flow and therefore goes before it.
    m_tearingDown = true;
    delete m_popover;
    m_flow.reset();
}

QWidget* VuzEditorPresentation::recordButton() const {
    return m_button;
}

QWidget* VuzEditorPresentation::overlay() const {
    return m_overlay;
}

QWidget* VuzEditorPresentation::setupPopover() const {
    return m_popover;
}

QImage VuzEditorPresentation::liveCamera() const {
    return m_flow && m_flow->isLiveVuzCameraVisible() ? m_liveImage : QImage();
}

void VuzEditorPresentation::changed(TimelineVuzChange change) {
    if (m_tearingDown) return;
    switch (change) {
        case TimelineVuzChange::level:
            if (m_popover) m_popover->showLevel();
            if (m_overlay) m_overlay->showLevel();
            return;
        case TimelineVuzChange::previewImage: {
            // The QImage below only points into the pixel buffer, so m_liveFrame has to hold the
            // frame for as long as the picture is drawn. A frame without pixels or with a side of
            // zero leaves a null picture.
            m_liveFrame = m_flow->session().vuzPreviewImage;
            m_liveImage = QImage();
            if (m_liveFrame && m_liveFrame->pixels && m_liveFrame->width > 0 &&
                m_liveFrame->height > 0)
                m_liveImage =
                    QImage(m_liveFrame->pixels->data(), m_liveFrame->width, m_liveFrame->height,
                           m_liveFrame->bytesPerRow, QImage::Format_RGB32);
            if (m_flow->isLiveVuzCameraVisible()) m_ports.updatePreview();
            return;
        }
        case TimelineVuzChange::state:
            break;
    }
    if (!m_flow->session().vuzPreviewImage) {
        m_liveFrame.reset();
        m_liveImage = QImage();
    }
    m_ports.catchUp();
    sync();
}

void VuzEditorPresentation::sync() {
    // Hiding the popover calls the flow from its hideEvent, and a change reported there leads back
    // here; the flag turns such a nested call into a no-op.
    if (m_syncing || !m_flow) return;
    m_syncing = true;
    const TimelineVuzPhase& phase = m_flow->phase();
    m_ports.refreshToolbar();
    m_button->showPhase(phase);
    m_overlay->refresh();
    m_ports.updatePreview();
    m_ports.refreshTimeline();
    const bool presented = m_flow->isVuzSetupPresented();
    // The popover is made once and reused after it was closed; one that is already visible stays
    // where it is and is only refreshed below.
    if (presented && (!m_popover || !m_popover->isVisible())) {
        if (!m_popover) m_popover = new VuzSetupPopover(*m_flow, &m_editor);
        m_popover->presentAbove(*m_button);
    } else if (!presented && m_popover && m_popover->isVisible()) {
        m_popover->hide();
    }
    if (m_popover && m_popover->isVisible()) m_popover->refresh();
    m_syncing = false;
}

}  // namespace vexelo
