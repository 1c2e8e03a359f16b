#pragma once

// The one performance-mode choice of the application and the machine's live power and thermal
// signals it is resolved against. Lives on the main thread; views read it and subscribe.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Vexelo/Automation/Planning/PerformancePolicy.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

enum class PerformancePolicyStoreProperty : std::uint8_t { selectedMode, performanceSignals };

class PerformancePolicyStoreChanges {
public:
    bool contains(PerformancePolicyStoreProperty property) const {
        return (m_bits & bit(property)) != 0;
    }
    bool empty() const { return m_bits == 0; }
    void insert(PerformancePolicyStoreProperty property) { m_bits |= bit(property); }
    void formUnion(const PerformancePolicyStoreChanges& more) { m_bits |= more.m_bits; }
    bool operator==(const PerformancePolicyStoreChanges&) const = default;

private:
    static std::uint32_t bit(PerformancePolicyStoreProperty property) {
        return std::uint32_t{1} << static_cast<unsigned>(property);
    }
    std::uint32_t m_bits = 0;
};

class PerformancePolicyStore {
public:
    // The application's store, created on first use from the system's power state source and
    // kept for the process's lifetime. Call on the main thread.
    static PerformancePolicyStore& shared();

    // Reads the signals from `source` at once and follows its change notifications. The mode
    // starts as automatic: the choice is kept in memory only.
    explicit PerformancePolicyStore(std::shared_ptr<PowerStateSource> source);
    ~PerformancePolicyStore();
    PerformancePolicyStore(const PerformancePolicyStore&) = delete;
    PerformancePolicyStore& operator=(const PerformancePolicyStore&) = delete;

    PerformanceMode selectedMode() const { return m_selectedMode; }
    // Tells observers only when the mode differs from the current one.
    void setSelectedMode(PerformanceMode mode);

    // (The platform's name for these, "signals", is a keyword in Qt code.)
    const PerformanceSignals& performanceSignals() const { return m_signals; }
    // Tells observers only when either signal differs.
    void setPerformanceSignals(const PerformanceSignals& value);

    // Reads both signals from the source again.
    void refreshSignals();

    // The mode in force for the current choice and signals.
    PerformanceMode resolvedMode() const;

    // "High Quality • Low Power Mode off • Thermal Fair": the mode in force, never Automatic.
    std::string statusSummary() const;

    [[nodiscard]] Subscription subscribe(
        std::function<void(const PerformancePolicyStoreChanges&)> listener) {
        return m_observable.subscribe(std::move(listener));
    }

private:
    void observeSignals();

    std::shared_ptr<PowerStateSource> m_source;
    PerformanceMode m_selectedMode = PerformanceMode::automatic;
    PerformanceSignals m_signals;
    // Ends with the store, so no notification reaches a store that is gone.
    Subscription m_sourceSubscription;
    Observable<PerformancePolicyStoreChanges> m_observable;
};

}  // namespace vexelo
