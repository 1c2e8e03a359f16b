/*
 * Runs the start-up steps of a regular launch in a fixed order: set up and identify the usage
 * client, settle whether this is the first run, send the launch events, then start the bridges.
 * Two values in the settings carry over between launches, the installation identifier and the
 * launched-before flag.
 */
#include "Vexelo/App/Shell/State/KelvarLaunchSequence.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUuid>

#include "Vexelo/App/Shell/State/KelvarLaunchEnvironment.h"
#include "Vexelo/App/Shell/State/KelvarUsageEvents.h"

namespace vexelo {

QString installationIdentifier(QSettings& settings) {
    QString id = settings.value(installationIDKey).toString();
    // A stored empty value counts as missing and is replaced. The identifier is a random UUID in
    // capitals, without braces.
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        settings.setValue(installationIDKey, id);
    }
    return id;
}

bool runRegularLaunchSteps(QSettings& settings, const KelvarLaunchSteps& steps) {
    const KelvarLaunchEnvironment& launch = KelvarLaunchEnvironment::current();
    // Must stay ahead of everything else, so that a test launch neither writes settings nor
    // creates an identifier.
    if (isUITestingLaunch(launch.arguments, launch.environment)) return false;

    QString file = steps.usageEventsFile;
    if (file.isEmpty())
        file = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                   .filePath(QStringLiteral("usage-events.jsonl"));
    KelvarAnalyticsClient& client = KelvarAnalyticsClient::shared();
    client.setUp({file});
    client.identify(installationIdentifier(settings),
                    {{QStringLiteral("platform"), runningPlatformName()},
                     {QStringLiteral("app"), QStringLiteral("Vexel")}});

    // Read before it is set on the next line; in the other order no launch would count as the
    // first.
    const bool hasLaunchedBefore = settings.value(hasLaunchedBeforeKey, false).toBool();
    settings.setValue(hasLaunchedBeforeKey, true);
    // Written out before the events and bridges, so a failure in those later steps does not make
    // the next launch a first run again.
    settings.sync();

    registerAnalyticsCommonProperties();
    trackUsageEvent(QStringLiteral("app_launched"),
                    {{QStringLiteral("is_first_run"), !hasLaunchedBefore}});
    if (!hasLaunchedBefore) trackUsageEvent(QStringLiteral("first_run"));

    // Tested because calling an empty std::function throws. The result is true whether or not
    // there were bridges to start.
    if (steps.startBridges) steps.startBridges();
    return true;
}

}  // namespace vexelo
