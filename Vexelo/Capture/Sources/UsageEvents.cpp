/*
 * Builds one JSON object per event from the common and the caller's properties and appends it as a
 * line to the log, creating the folder when needed.
 */
#include "Vexelo/Capture/Sources/UsageEvents.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vexelo {

UsageEventProperties analyticsCommonProperties() {
    UsageEventProperties properties;
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty()) properties["app_version"] = version.toStdString();
    return properties;
}

std::string defaultUsageEventLogPath() {
    return (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
            "/usage-events.jsonl")
        .toStdString();
}

void recordUsageEvent(const std::string& logPath, const std::string& name,
                      const UsageEventProperties& properties) {
    UsageEventProperties merged = analyticsCommonProperties();
    for (const auto& [key, value] : properties) merged[key] = value;
    // Starting from an empty object keeps "properties" an object even when there is nothing to
    // merge.
    JSON line = {{"event", name}, {"properties", JSON::object()}};
    for (const auto& [key, value] : merged) line["properties"][key] = value;

    const std::filesystem::path path(logPath);
    std::error_code error;
    // The error code is not examined: if the folder could not be made, opening the file fails and
    // the check at the end throws.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << line.dump() << '\n';
    // Flushed before the check, as a failed write may otherwise stay hidden in the buffer.
    out.flush();
    if (!out) throw std::runtime_error("Could not write the usage event log " + logPath);
}

}  // namespace vexelo
