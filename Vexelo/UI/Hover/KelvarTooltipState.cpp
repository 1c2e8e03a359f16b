/*
 * Decides when a tooltip is open without touching any widget: hover calls start or drop a delayed
 * show, and changes of the flag go out through a callback. Two free functions pick the wrap width
 * and the lift.
 */
#include "Vexelo/UI/Hover/KelvarTooltipState.h"

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

std::optional<double> kelvarTooltipEffectiveWidth(std::string_view text,
                                                  std::optional<double> maximumWidth) {
    if (maximumWidth) return maximumWidth;
    if (userPerceivedLength(text) >= KelvarTooltipMetrics::wrappingTextLength) {
        return KelvarTooltipMetrics::imposedWidth;
    }
    return std::nullopt;
}

double kelvarTooltipUpwardOffset(std::optional<double> effectiveWidth) {
    return effectiveWidth ? KelvarTooltipMetrics::offsetWithWidth
                          : KelvarTooltipMetrics::offsetWithoutWidth;
}

KelvarTooltipState::KelvarTooltipState(KelvarDelayScheduler& scheduler) : m_scheduler(scheduler) {}

KelvarTooltipState::~KelvarTooltipState() {
    // The scheduled work captures this object and must not outlive it.
    cancelPendingTooltip();
}

void KelvarTooltipState::handleHover(bool hovering) {
    m_isHovering = hovering;
    // Dropping the old show first keeps at most one waiting, and a repeated enter restarts the
    // delay.
    cancelPendingTooltip();
    if (hovering) {
        m_pending = m_scheduler.scheduleAfter(KelvarTooltipMetrics::hoverDelay,
                                              [this] { showIfStillHovering(); });
    } else {
        setShowsTooltip(false);
    }
}

void KelvarTooltipState::cancelPendingTooltip() {
    // The id is kept after the work has run, so cancel can also receive a finished one.
    if (m_pending != 0) m_scheduler.cancel(m_pending);
    m_pending = 0;
}

void KelvarTooltipState::showIfStillHovering() {
    if (m_isHovering) setShowsTooltip(true);
}

void KelvarTooltipState::setShowsTooltip(bool shows) {
    if (m_showsTooltip == shows) return;
    m_showsTooltip = shows;
    if (onShowsTooltipChanged) onShowsTooltipChanged(shows);
}

}  // namespace vexelo
