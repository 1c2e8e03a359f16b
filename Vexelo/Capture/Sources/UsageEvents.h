#pragma once

// Usage events stay on this machine: each is one JSON line {"event", "properties"} appended to
// a file in the application data folder.

#include <map>
#include <string>

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

using UsageEventProperties = std::map<std::string, JSON>;

// What every event carries: "app_version" when the application has a version.
UsageEventProperties analyticsCommonProperties();

// "<application data folder>/usage-events.jsonl".
std::string defaultUsageEventLogPath();

// Appends the event with the common properties and its own merged in (its own win on a clash).
// Throws std::runtime_error when the file cannot be written.
void recordUsageEvent(const std::string& logPath, const std::string& name,
                      const UsageEventProperties& properties);

}  // namespace vexelo
