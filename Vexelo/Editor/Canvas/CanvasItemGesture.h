#pragma once

// The pointer on one kind of canvas item (the visual assets, the watermark) from press to
// release. A press on a handle resizes from the press itself, so that a press and release
// commits the picture's rectangle; a press on the picture moves once the pointer has gone
// canvasMoveMinimumDistance, and is a click on release when it never did. Moves and resizes act
// only with the select tool; with another a drag still makes no click. `Press` holds what the
// item captured when the press began.

#include <functional>
#include <optional>
#include <utility>

#include "Vexelo/Editor/Canvas/CanvasPointerGesture.h"
#include "Vexelo/Editor/Canvas/CanvasResizeGeometry.h"
#include "Vexelo/Editor/Session/TimelineInteractionMode.h"

namespace vexelo {

// A press's moves and releases, as the item's layer widget hands them on, whatever the item
// captured at the press.
class CanvasItemPointerSteps {
public:
    virtual void moved(const CanvasPoint& point) = 0;
    virtual void released(const CanvasPoint& point) = 0;

protected:
    ~CanvasItemPointerSteps() = default;
};

template <class Press>
class CanvasItemGesture final : public CanvasItemPointerSteps {
public:
    // The item's side of each step, with the values captured at the press.
    struct Steps {
        std::function<void(const Press&, const CanvasPointerTranslation&)> move;
        std::function<void(const Press&, CanvasResizeHandle, const CanvasPointerTranslation&)>
            resize;
        std::function<void(const Press&)> endMove;
        std::function<void(const Press&)> endResize;
        std::function<void(const Press&)> click;
    };

    // `mode` is the tool in force and `dragging` the item's flag of a running drag; both belong
    // to the item and must outlive the gesture.
    CanvasItemGesture(const TimelineInteractionMode& mode, bool& dragging, Steps steps)
        : m_mode(mode), m_dragging(dragging), m_steps(std::move(steps)) {}

    // Forgets a press that was not released.
    void cancel() { m_press.reset(); }

    // A press on the item: on `handle`, or on the picture when none.
    void pressed(const CanvasPoint& point, std::optional<CanvasResizeHandle> handle,
                 Press captured) {
        const double minimumDistance = handle ? 0 : canvasMoveMinimumDistance;
        m_press.emplace(
            Running{CanvasPointerGesture(point, minimumDistance), handle, std::move(captured)});
        if (m_press->handle) moved(point);
    }

    void moved(const CanvasPoint& point) override {
        if (!m_press) return;
        const std::optional<CanvasPointerTranslation> translation = m_press->gesture.moved(point);
        if (!translation || m_mode != TimelineInteractionMode::select) return;
        m_dragging = true;
        if (m_press->handle)
            m_steps.resize(m_press->captured, *m_press->handle, *translation);
        else
            m_steps.move(m_press->captured, *translation);
    }

    // The press is over before its end or click runs: what they change may start another.
    void released(const CanvasPoint& point) override {
        if (!m_press) return;
        moved(point);
        Running press = std::move(*m_press);
        m_press.reset();
        if (press.gesture.isDragging()) {
            if (m_mode != TimelineInteractionMode::select) return;
            m_dragging = false;
            if (press.handle)
                m_steps.endResize(press.captured);
            else
                m_steps.endMove(press.captured);
            return;
        }
        if (!press.handle) m_steps.click(press.captured);
    }

private:
    struct Running {
        CanvasPointerGesture gesture;
        std::optional<CanvasResizeHandle> handle;
        Press captured;
    };

    const TimelineInteractionMode& m_mode;
    bool& m_dragging;
    Steps m_steps;
    std::optional<Running> m_press;
};

}  // namespace vexelo
