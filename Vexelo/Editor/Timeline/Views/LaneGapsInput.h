#pragma once

// What the canvas hands its clip rows' seam controls and every row's empty space: the
// transition, merge, intro and outro controls drawn over the clips (and pressed like buttons),
// the marks of selected clip-lane gaps, a click on empty lane space, the pointing hand over a
// gap and the gap's right-click menu. The canvas calls it from its own events, in canvas
// coordinates; the lanes' times are laid out as the pane lays them out.

#include <QPoint>
#include <QPointF>
#include <functional>
#include <optional>
#include <vector>

#include "Vexelo/Editor/Timeline/ClipSeams.h"
#include "Vexelo/Editor/Timeline/LaneGaps.h"

class QPainter;
class QRectF;
class QWidget;

namespace vexelo {

class TimelineEditorStore;
class TimelineNativeMenu;
struct KelvarPalette;
struct TimelineEditorState;
struct TimelinePaneLayout;
struct TimelinePaneRow;

class LaneGapsInput {
public:
    // `cursorView`: the widget whose pointer the gap cursor stands for (the canvas's viewport).
    LaneGapsInput(TimelineEditorStore& store, TimelineEditorState& state, QWidget* cursorView);
    ~LaneGapsInput();

    // The seam lists follow the clips; call after each store change.
    void refresh();

    // The controls of the row for times [from, to], in canvas coordinates.
    std::vector<ClipSeamControl> controls(const TimelinePaneLayout& pane,
                                          const TimelinePaneRow& row, double from, double to) const;
    // Rows [rowBegin, rowEnd) of the pane, for times [from, to].
    void paint(QPainter& p, const KelvarPalette& palette, const TimelinePaneLayout& pane,
               std::size_t rowBegin, std::size_t rowEnd, double from, double to) const;

    // A press on a control is the control's: true when it took the press. The release on the
    // same control presses it; true when the release was the control's.
    bool press(const TimelinePaneLayout& pane, QPointF canvas);
    bool release(const TimelinePaneLayout& pane, QPointF canvas, LaneClickModifiers modifiers);
    bool isPressingControl() const { return m_pressed.has_value(); }

    // A click (press and release in place) on a row's empty space that no lane view took;
    // `hasLaneWidget` tells whether a lane view is on the row.
    void tap(const TimelinePaneLayout& pane, QPointF canvas, double scrollX,
             LaneClickModifiers modifiers,
             const std::function<bool(TimelineTrackKind)>& hasLaneWidget);
    // The pointer at `canvas` (none: it left the canvas); true when the hover controls shown
    // changed and the canvas must repaint.
    bool hover(const TimelinePaneLayout& pane, std::optional<QPointF> canvas, double scrollX);
    // The gap menu of a right-click at `canvas`, or none; the caller owns it.
    TimelineNativeMenu* menuAt(const TimelinePaneLayout& pane, QPointF canvas, double scrollX,
                               QWidget* parent);

    // Shows the hover help of the control under the pointer; false when there is none.
    bool showHelp(const TimelinePaneLayout& pane, QPointF canvas, QPoint globalPos, QWidget* view);
    std::optional<std::string> helpAt(const TimelinePaneLayout& pane, QPointF canvas) const;

    const LaneGapCursor& gapCursor() const { return m_gapCursor; }
    const LaneGapCursor& controlCursor() const { return m_controlCursor; }

private:
    const TimelinePaneRow* rowAt(const TimelinePaneLayout& pane, double y) const;
    LanePoint lanePoint(const TimelinePaneLayout& pane, const TimelinePaneRow& row, QPointF canvas,
                        double scrollX) const;
    const ClipSeamControl* controlAt(const TimelinePaneLayout& pane, QPointF canvas,
                                     std::vector<ClipSeamControl>& controls) const;
    // Which hover controls show, so a hover that changes none repaints nothing.
    std::vector<std::string> shownHoverControls(const TimelinePaneLayout& pane) const;

    TimelineEditorStore& m_store;
    TimelineEditorState& m_state;
    TimelineSeamIndex m_seams;
    std::size_t m_seamKey = std::size_t(-1);
    LaneGapCursor m_gapCursor;
    // The controls' own pointing hand, beside the gaps'.
    LaneGapCursor m_controlCursor;
    LaneGapIndex m_hoverGaps;
    std::optional<ClipSeamControl> m_pressed;
    std::vector<std::string> m_shownHover;
};

}  // namespace vexelo
