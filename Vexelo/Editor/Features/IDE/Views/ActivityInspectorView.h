#pragma once

// The Extensions tab of the inspector: "Editor Events" with its collapsible category sections and
// their bulk actions, "Editor Activity" for the selected event, "Browser Events" and "Agent
// Session", or the card that says nothing was captured. The rows are those the tab's rules list
// (a dozen or so however long the recording), so each is a small widget; the lists are built
// again when the project or the tab's own state changes, and the agent card keeps its slider.

#include <QAbstractButton>
#include <QWidget>

#include "Vexelo/Editor/Features/IDE/ActivityInspector.h"
#include "Vexelo/Editor/Inspector/InspectorSliderDrag.h"
#include "Vexelo/Foundation/Observation.h"

class QLabel;
class QVBoxLayout;

namespace vexelo {

class InspectorCardChrome;
class KelvarSlider;

// A selectable row of the tab: its content over the activity row frame, with a check mark while
// selected.
class ActivityRowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ActivityRowButton(bool selected, QWidget* parent = nullptr);
    bool isSelectedRow() const { return m_selected; }
    QVBoxLayout* contentLayout() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
    QVBoxLayout* m_content;
};

class ActivityInspectorView : public QWidget {
    Q_OBJECT
public:
    ActivityInspectorView(TimelineEditorStore& store, ActivityTabState& state,
                          std::function<void(InspectorTab)> showTab,
                          ActivityInspector::ScreenClipAt screenClipAt, QWidget* parent = nullptr);
    ~ActivityInspectorView() override;

    ActivityInspector& inspector() { return m_inspector; }
    // Builds the cards again from the project and the tab's state.
    void refresh();

    // The cards shown now; none while hidden.
    QWidget* unavailableCard() const;
    QWidget* editorEventsCard() const;
    QWidget* editorActivityCard() const;
    QWidget* browserEventsCard() const;
    QWidget* agentSessionCard() const;
    KelvarSlider* agentClockOffsetSlider() const { return m_agentSlider; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildEditorEventsBody();
    QWidget* buildEditorActivityBody(std::size_t index);
    QWidget* buildBrowserBody();
    void refreshAgentCard();
    void replaceBody(InspectorCardChrome* card, QWidget*& body, QWidget* made);
    void edited();

    ActivityInspector m_inspector;
    Subscription m_subscription;
    QWidget* m_unavailable = nullptr;
    InspectorCardChrome* m_editorEvents = nullptr;
    InspectorCardChrome* m_editorActivity = nullptr;
    InspectorCardChrome* m_browser = nullptr;
    InspectorCardChrome* m_agent = nullptr;
    QWidget* m_editorEventsBody = nullptr;
    QWidget* m_editorActivityBody = nullptr;
    QWidget* m_browserBody = nullptr;
    QLabel* m_agentCount = nullptr;
    QLabel* m_agentOffset = nullptr;
    QLabel* m_agentError = nullptr;
    KelvarSlider* m_agentSlider = nullptr;
    InspectorSliderDrag m_agentDrag;
    // The columns of the actions and the details grids at the current width.
    std::pair<int, int> m_gridColumns{0, 0};
};

}  // namespace vexelo
