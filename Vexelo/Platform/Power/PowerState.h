#pragma once

// The machine's power and thermal state as the performance policy reads it: whether it runs on
// battery (our Low Power Mode) and how hot it is, with a notification when either may have
// changed. The system source reads UPower over the system D-Bus and the kernel's thermal zones;
// tests give their own source.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

// In order of severity.
enum class ThermalState { nominal, fair, serious, critical };

template <>
struct EnumTraits<ThermalState> {
    static constexpr std::string_view name = "ThermalState";
    static constexpr EnumCase<ThermalState> cases[] = {
        {ThermalState::nominal, "nominal"},
        {ThermalState::fair, "fair"},
        {ThermalState::serious, "serious"},
        {ThermalState::critical, "critical"},
    };
};

// The two readings together, as the performance mode in force is resolved from them.
struct PerformanceSignals {
    bool isLowPowerModeEnabled = false;
    ThermalState thermalState = ThermalState::nominal;

    // Low Power Mode on, or a serious or critical thermal state.
    bool isUnderPressure() const {
        return isLowPowerModeEnabled || thermalState == ThermalState::serious ||
               thermalState == ThermalState::critical;
    }

    bool operator==(const PerformanceSignals&) const = default;
};

// What a change notification carries: nothing but that one of the two readings may differ.
struct PowerStateChange {};

class PowerStateSource {
public:
    virtual ~PowerStateSource() = default;

    virtual bool isLowPowerModeEnabled() = 0;
    virtual ThermalState thermalState() = 0;

    // Called on the main thread whenever either reading may have changed; it may also be
    // called when nothing changed.
    [[nodiscard]] Subscription subscribe(std::function<void(const PowerStateChange&)> listener) {
        return m_observable.subscribe(std::move(listener));
    }

protected:
    void notifyChange() { m_observable.notify(PowerStateChange{}); }

private:
    Observable<PowerStateChange> m_observable;
};

// The thermal state the kernel's thermal zones under `root` report: the worst zone, judged by
// its own trip points (passive: fair, hot: serious, critical: critical), or by 80, 90 and 100 °C
// where a zone names no such trip point. Nominal when no zone can be read.
ThermalState kernelThermalState(const std::filesystem::path& root = "/sys/class/thermal");

// UPower's OnBattery; false when there is no system bus, no UPower on it, or no answer.
bool upowerOnBattery();

// The process's source, created on first use on the main thread: UPower's OnBattery (followed
// through its change signal) and the kernel's thermal zones (read again every few seconds while
// a Qt event loop runs).
std::shared_ptr<PowerStateSource> systemPowerStateSource();

}  // namespace vexelo
