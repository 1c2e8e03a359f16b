/*
 * Holds the chosen performance mode beside the latest power and thermal readings, and tells
 * observers when either one changes. A notification from the source only triggers a fresh read of
 * both signals, which then goes through the same compare-and-notify setter as a direct call. The
 * mode in force is not stored: it is worked out from both on each request, so a listener has to
 * ask for it again after a change.
 */
#include "Vexelo/Automation/Import/PerformancePolicyStore.h"

#include <fmt/format.h>

namespace vexelo {

PerformancePolicyStore& PerformancePolicyStore::shared() {
    // Never destroyed: the application's views may read it until the very end.
    static PerformancePolicyStore* const store =
        new PerformancePolicyStore(systemPowerStateSource());
    return *store;
}

PerformancePolicyStore::PerformancePolicyStore(std::shared_ptr<PowerStateSource> source)
    : m_source(std::move(source)) {
    // Without a source the signals keep their default values until a caller sets them.
    if (m_source)
        m_signals = PerformanceSignals{m_source->isLowPowerModeEnabled(), m_source->thermalState()};
    observeSignals();
}

PerformancePolicyStore::~PerformancePolicyStore() = default;

void PerformancePolicyStore::observeSignals() {
    if (!m_source) return;
    m_sourceSubscription =
        m_source->subscribe([this](const PowerStateChange&) { refreshSignals(); });
}

void PerformancePolicyStore::setSelectedMode(PerformanceMode mode) {
    if (mode == m_selectedMode) return;
    // Stored before the notification, so a listener that reads the store back sees the new mode.
    m_selectedMode = mode;
    PerformancePolicyStoreChanges changes;
    changes.insert(PerformancePolicyStoreProperty::selectedMode);
    m_observable.notify(changes);
}

void PerformancePolicyStore::setPerformanceSignals(const PerformanceSignals& value) {
    if (value == m_signals) return;
    m_signals = value;
    PerformancePolicyStoreChanges changes;
    changes.insert(PerformancePolicyStoreProperty::performanceSignals);
    m_observable.notify(changes);
}

void PerformancePolicyStore::refreshSignals() {
    if (!m_source) return;
    setPerformanceSignals(
        PerformanceSignals{m_source->isLowPowerModeEnabled(), m_source->thermalState()});
}

PerformanceMode PerformancePolicyStore::resolvedMode() const {
    return resolved(m_selectedMode, m_signals.isLowPowerModeEnabled, m_signals.thermalState);
}

std::string PerformancePolicyStore::statusSummary() const {
    return fmt::format("{} \u2022 {} \u2022 Thermal {}", displayName(resolvedMode()),
                       m_signals.isLowPowerModeEnabled ? "Low Power Mode on" : "Low Power Mode off",
                       thermalStateName(m_signals.thermalState));
}

}  // namespace vexelo
