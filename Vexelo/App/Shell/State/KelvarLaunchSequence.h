#pragma once

// The part of start-up that only a regular launch runs: the usage-event client, the launch
// events and the loopback listeners. A test launch skips all of it.

#include <QString>
#include <functional>

class QSettings;

namespace vexelo {

struct KelvarLaunchSteps {
    // Where usage events are written; empty: "usage-events.jsonl" of the application data folder.
    QString usageEventsFile;
    // Starts the loopback listeners other programs talk to.
    std::function<void()> startBridges;
};

inline constexpr const char* hasLaunchedBeforeKey = "Vexel.Analytics.HasLaunchedBefore";
inline constexpr const char* installationIDKey = "Vexel.Analytics.InstallationID";

// Returns false, having done nothing, for a test launch (KelvarLaunchEnvironment::current).
bool runRegularLaunchSteps(QSettings& settings, const KelvarLaunchSteps& steps);

// The installation's stable identifier, made once and kept in `settings`.
QString installationIdentifier(QSettings& settings);

}  // namespace vexelo
