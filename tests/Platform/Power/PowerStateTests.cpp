/*
 * Builds imitation kernel thermal folders from a table and checks which thermal state is read from
 * each. Temperatures are text in thousandths of a degree Celsius, as the kernel writes them, so
 * rows can also hold text that is no number.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../Support/TestMedia.h"
#include "Vexelo/Platform/Power/PowerState.h"

namespace vexelo {
namespace power_state_tests {

namespace fs = std::filesystem;

struct Zone {
    std::string temp;
    std::vector<std::pair<std::string, std::string>> trips;  // type, temp
};

// Zones and trip points are numbered from 0 by their place in the list. Every row also gets a
// cooling device reading 150000, which would turn the result critical if it were taken for a zone.
void writeZones(const fs::path& root, const std::vector<Zone>& zones) {
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const fs::path zone = root / ("thermal_zone" + std::to_string(i));
        testmedia::writeBytes(zone / "temp", zones[i].temp + "\n");
        for (std::size_t t = 0; t < zones[i].trips.size(); ++t) {
            const std::string prefix = "trip_point_" + std::to_string(t);
            testmedia::writeBytes(zone / (prefix + "_type"), zones[i].trips[t].first + "\n");
            testmedia::writeBytes(zone / (prefix + "_temp"), zones[i].trips[t].second + "\n");
        }
    }
    // Cooling devices sit beside the zones and are no zone.
    testmedia::writeBytes(root / "cooling_device0" / "temp", "150000\n");
}

TEST(PowerStateTests, ThermalStateFromKernelZones) {
    const std::vector<std::pair<std::string, std::string>> laptopTrips = {
        {"passive", "70000"}, {"hot", "85000"}, {"critical", "95000"}};
    struct Row {
        const char* name;
        std::vector<Zone> zones;
        ThermalState expected;
    };
    // A trip counts from its exact value: 70000 is the passive trip, so 69999 is still nominal.
    // Trips replace the default thresholds: 86000 is serious with a hot trip at 85000, though
    // without trips serious is expected only of the 90500 row. Trips of 0 or -273200 must be
    // ignored, or 81000 would lie past the hot one and not be fair.
    const Row rows[] = {
        {"no zones", {}, ThermalState::nominal},
        {"cool, default thresholds", {{"45000", {}}}, ThermalState::nominal},
        {"80 °C without trips is fair", {{"80000", {}}}, ThermalState::fair},
        {"90 °C without trips is serious", {{"90500", {}}}, ThermalState::serious},
        {"100 °C without trips is critical", {{"100000", {}}}, ThermalState::critical},
        {"past the passive trip", {{"71000", laptopTrips}}, ThermalState::fair},
        {"just below the passive trip", {{"69999", laptopTrips}}, ThermalState::nominal},
        {"at the hot trip", {{"85000", laptopTrips}}, ThermalState::serious},
        {"at the critical trip", {{"95000", laptopTrips}}, ThermalState::critical},
        {"the worst zone wins",
         {{"30000", {}}, {"86000", laptopTrips}, {"50000", {}}},
         ThermalState::serious},
        {"disabled trip points fall back",
         {{"81000", {{"passive", "0"}, {"hot", "-273200"}}}},
         ThermalState::fair},
        {"unreadable temperature", {{"n/a", {}}, {"", {}}}, ThermalState::nominal},
    };
    for (const Row& row : rows) {
        // A new folder for each row keeps zones of an earlier row from being read again.
        testmedia::TemporaryFolder root;
        writeZones(root.path(), row.zones);
        EXPECT_EQ(kernelThermalState(root.path()), row.expected) << row.name;
    }
    // A missing folder counts as nominal, like one without zones.
    EXPECT_EQ(kernelThermalState("/nonexistent/thermal"), ThermalState::nominal);
}

}  // namespace power_state_tests
}  // namespace vexelo
