#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "Vexelo/Platform/Power/PowerState.h"

namespace vexelo {

namespace {

namespace fs = std::filesystem;

// Sysfs values are one short line; anything else is no reading.
std::optional<std::string> readZoneLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

std::optional<long long> readMillidegrees(const fs::path& file) {
    const auto line = readZoneLine(file);
    if (!line || line->empty()) return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(line->data(), line->data() + line->size(), value);
    if (error != std::errc() || end != line->data() + line->size()) return std::nullopt;
    return value;
}

struct ZoneThresholds {
    long long fair = 80000;
    long long serious = 90000;
    long long critical = 100000;
};

ZoneThresholds zoneThresholds(const fs::path& zone) {
    ZoneThresholds thresholds;
    std::optional<long long> passive, hot, critical;
    const auto keepLowest = [](std::optional<long long>& slot, long long value) {
        slot = std::min(slot.value_or(value), value);
    };
    for (int i = 0; i < 64; ++i) {
        const auto type = readZoneLine(zone / ("trip_point_" + std::to_string(i) + "_type"));
        if (!type) break;
        const auto temp = readMillidegrees(zone / ("trip_point_" + std::to_string(i) + "_temp"));
        // Disabled trip points read as zero or below.
        if (!temp || *temp <= 0) continue;
        if (*type == "passive") keepLowest(passive, *temp);
        if (*type == "hot") keepLowest(hot, *temp);
        if (*type == "critical") keepLowest(critical, *temp);
    }
    if (passive) thresholds.fair = *passive;
    if (hot) thresholds.serious = *hot;
    if (critical) thresholds.critical = *critical;
    return thresholds;
}

ThermalState zoneState(const fs::path& zone) {
    const auto temp = readMillidegrees(zone / "temp");
    if (!temp) return ThermalState::nominal;
    const ZoneThresholds t = zoneThresholds(zone);
    if (*temp >= t.critical) return ThermalState::critical;
    if (*temp >= t.serious) return ThermalState::serious;
    if (*temp >= t.fair) return ThermalState::fair;
    return ThermalState::nominal;
}

}  // namespace

ThermalState kernelThermalState(const std::filesystem::path& root) {
    ThermalState worst = ThermalState::nominal;
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->path().filename().string().starts_with("thermal_zone")) continue;
        worst = std::max(worst, zoneState(it->path()));
    }
    return worst;
}

}  // namespace vexelo
