#pragma once

// The row between the preview and the timeline: the timeline tool, undo and redo, the playhead
// time, the jump and play buttons, the project length (typed in exactly), the zoom, and at the
// trailing end the switch between the inspector and the assistant. It keeps no state of its
// own: it shows the store and the editor's session state and changes them.

#include <QWidget>
#include <functional>

#include "Vexelo/Foundation/Observation.h"

class QHBoxLayout;
class QLabel;

namespace vexelo {

class KelvarPhysicalButtonGroup;
class KelvarPhysicalSegmentedPicker;
class KelvarSlider;
class TimelineEditorStore;
class TimelineSegmentedTimeView;
struct TimelineEditorState;

class TimelineTransportToolbar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // Changes the session state and lets the editor catch up.
        std::function<void(const std::function<void(TimelineEditorState&)>&)> updateState;
        // Starts or pauses playback from the playhead.
        std::function<void()> togglePlayback;
        // The time the playhead field shows.
        std::function<double()> previewTime;
    };

    static constexpr int controlHeight = 40;

    // The store and the state must outlive the toolbar.
    TimelineTransportToolbar(TimelineEditorStore& store, const TimelineEditorState& state,
                             Actions actions, QWidget* parent = nullptr);
    ~TimelineTransportToolbar() override;

    // Shows the store and the state as they are now.
    void refresh();
    // Places the voice-over record button in the time group, after the transport keys.
    void setRecordButton(QWidget* button);

    KelvarPhysicalSegmentedPicker* toolPicker() const { return m_tools; }
    KelvarPhysicalButtonGroup* historyButtons() const { return m_history; }
    KelvarPhysicalButtonGroup* transportButtons() const { return m_transport; }
    TimelineSegmentedTimeView* playheadField() const { return m_playhead; }
    TimelineSegmentedTimeView* lengthField() const { return m_length; }
    KelvarSlider* zoomSlider() const { return m_zoom; }
    QLabel* scaleLabel() const { return m_scaleLabel; }
    KelvarPhysicalSegmentedPicker* sidebarPicker() const { return m_sidebar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildTransport();
    // The readout at the preview time.
    void showPlayhead();

    TimelineEditorStore& m_store;
    const TimelineEditorState& m_state;
    Actions m_actions;
    KelvarPhysicalSegmentedPicker* m_tools = nullptr;
    KelvarPhysicalButtonGroup* m_history = nullptr;
    KelvarPhysicalButtonGroup* m_transport = nullptr;
    QHBoxLayout* m_timeRow = nullptr;
    TimelineSegmentedTimeView* m_playhead = nullptr;
    TimelineSegmentedTimeView* m_length = nullptr;
    KelvarSlider* m_zoom = nullptr;
    // The row's width with every group at its full width, and whether it is narrower now.
    int m_fullWidth = 0;
    bool m_compact = false;
    QLabel* m_scaleLabel = nullptr;
    KelvarPhysicalSegmentedPicker* m_sidebar = nullptr;
    bool m_shownPlaying = false;
    Subscription m_subscription;
};

}  // namespace vexelo
