#pragma once

// What the process was launched with: its arguments and environment, read once at start-up and
// replaceable by tests. A test launch runs the windows alone: no usage events, no listeners.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace vexelo {

struct KelvarLaunchEnvironment {
    QStringList arguments;
    QHash<QString, QString> environment;

    // The process's own, unless a test installed others.
    static const KelvarLaunchEnvironment& current();
    static void setCurrent(KelvarLaunchEnvironment launch);
    static KelvarLaunchEnvironment ofProcess();

    // The exact argument "-uiTesting" (not within a longer one, not in another case).
    bool hasUITestingArgument() const;
};

// A UI-test launch, or a launch under a unit-test host (only the presence of the keys counts).
bool isUITestingLaunch(const QStringList& arguments, const QHash<QString, QString>& environment);

// The fixture package that UI tests ask for: "VEXEL_UI_TEST_PROJECT_PATH", standardized.
std::optional<QString> uiTestProjectURL(const QHash<QString, QString>& environment);

}  // namespace vexelo
