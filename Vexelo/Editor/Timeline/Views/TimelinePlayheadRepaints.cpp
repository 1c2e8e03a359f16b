/*
 * Switches the canvas and the readout between holding and drawing their repaints together, and
 * counts the ticks for which something stayed held.
 */
#include "Vexelo/Editor/Timeline/Views/TimelinePlayheadRepaints.h"

#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineTransportToolbar.h"
#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeView.h"

namespace vexelo {

void TimelinePlayheadRepaints::hold(bool held) {
    if (held == m_held) return;
    m_held = held;
    // A count left from an earlier playback would cut the first hold short.
    m_ticksHeld = 0;
    m_canvas.setPlayheadRepaintsHeld(held);
    m_toolbar.playheadField()->display()->setDigitRepaintsHeld(held);
}

void TimelinePlayheadRepaints::release() {
    m_ticksHeld = 0;
    if (!m_held) return;
    m_canvas.releaseHeldPlayheadRepaints();
    m_toolbar.playheadField()->display()->releaseHeldDigitRepaints();
}

void TimelinePlayheadRepaints::tickEnded() {
    if (!m_held) return;
    constexpr int ticksWithoutPicture = 2;
    // With repaints pending throughout, the first two ticks raise the count to 1 and 2, and the
    // third releases them and resets it.
    if (m_ticksHeld >= ticksWithoutPicture) return release();
    const bool holds = m_canvas.holdsPlayheadRepaints() ||
                       m_toolbar.playheadField()->display()->holdsDigitRepaints();
    m_ticksHeld = holds ? m_ticksHeld + 1 : 0;
}

}  // namespace vexelo
