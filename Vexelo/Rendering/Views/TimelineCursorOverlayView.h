#pragma once

// The editor preview's synthetic pointer: drawn over the playing video rather than composited
// into it, from the pointer state of the current time and its placement in the view.

#include <QWidget>

#include "Vexelo/Rendering/States/CursorCompositeState.h"
#include "Vexelo/Rendering/States/TimelineCursorPlacement.h"

class QPainter;

namespace vexelo {

// Draws, bottom to top, the click pulse, the ring and the pointer image of `state` at
// `placement` (in the painter's coordinates); nothing while the state hides the pointer.
void drawCursorOverlay(QPainter& painter, const CursorCompositeState& state,
                       const TimelineCursorPlacement& placement);

class TimelineCursorOverlayView : public QWidget {
public:
    explicit TimelineCursorOverlayView(QWidget* parent = nullptr);
    ~TimelineCursorOverlayView() override;

    const CursorCompositeState& cursorState() const { return m_cursorState; }
    const TimelineCursorPlacement& placement() const { return m_placement; }
    void setCursorState(const CursorCompositeState& state);
    void setPlacement(const TimelineCursorPlacement& placement);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CursorCompositeState m_cursorState;
    TimelineCursorPlacement m_placement;
};

}  // namespace vexelo
