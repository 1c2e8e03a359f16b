#pragma once

// The Keyboard tab: the "Keyboard HUD" card over the store, and the "Activity" card with the
// recording's keystroke counts and the HUD as it looks at the preview time.

#include <QWidget>
#include <functional>

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Foundation/Observation.h"

class QLabel;

namespace vexelo {

class InspectorCardView;
class InspectorSlideToggleRow;
class TimelineEditorStore;
class TimelineKeyboardOverlayView;

class KeyboardOverlayInspectorView : public QWidget {
    Q_OBJECT
public:
    // `store` outlives the view; `previewTime` tells the time the preview shows.
    KeyboardOverlayInspectorView(TimelineEditorStore& store,
                                 InspectorDisclosureSectionSet& openSections,
                                 std::function<double()> previewTime, QWidget* parent = nullptr);
    ~KeyboardOverlayInspectorView() override;

    // Reads the project and the preview time again.
    void refresh();

    InspectorSlideToggleRow* renderToggle() const { return m_toggleRow; }
    QLabel* activityMessage() const { return m_message; }
    QLabel* eventsCount() const { return m_events; }
    QLabel* shortcutsCount() const { return m_shortcuts; }
    // The HUD of the live preview; hidden while there is nothing to show.
    TimelineKeyboardOverlayView* livePreview() const { return m_preview; }

private:
    void refreshActivity();

    TimelineEditorStore& m_store;
    std::function<double()> m_previewTime;
    InspectorCardView* m_hudCard = nullptr;
    InspectorSlideToggleRow* m_toggleRow = nullptr;
    QLabel* m_events = nullptr;
    QLabel* m_shortcuts = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_previewBlock = nullptr;
    QWidget* m_previewPanel = nullptr;
    TimelineKeyboardOverlayView* m_preview = nullptr;
    Subscription m_subscription;
};

}  // namespace vexelo
