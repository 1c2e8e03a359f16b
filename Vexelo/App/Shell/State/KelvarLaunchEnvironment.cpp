/*
 * Keeps one process-wide snapshot of the arguments and environment, and derives from such values
 * whether this is a test launch and which project it should open. The snapshot is taken on first
 * use unless one was installed before.
 */
#include "Vexelo/App/Shell/State/KelvarLaunchEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>

namespace vexelo {

namespace {
std::optional<KelvarLaunchEnvironment>& installedLaunch() {
    static std::optional<KelvarLaunchEnvironment> launch;
    return launch;
}
}  // namespace

KelvarLaunchEnvironment KelvarLaunchEnvironment::ofProcess() {
    KelvarLaunchEnvironment launch;
    // Qt supplies the arguments from the application object, so that object must exist before the
    // first call of current().
    launch.arguments = QCoreApplication::arguments();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& key : environment.keys())
        launch.environment.insert(key, environment.value(key));
    return launch;
}

const KelvarLaunchEnvironment& KelvarLaunchEnvironment::current() {
    auto& launch = installedLaunch();
    // Later changes to the process environment are not seen once this has been filled.
    if (!launch) launch = ofProcess();
    return *launch;
}

void KelvarLaunchEnvironment::setCurrent(KelvarLaunchEnvironment launch) {
    // Overwrites the shared snapshot, so a reference obtained earlier from current() must not be
    // relied on to keep the old values.
    installedLaunch() = std::move(launch);
}

bool KelvarLaunchEnvironment::hasUITestingArgument() const {
    return arguments.contains(QStringLiteral("-uiTesting"), Qt::CaseSensitive);
}

bool isUITestingLaunch(const QStringList& arguments, const QHash<QString, QString>& environment) {
    // Any one of the three signs is enough. The two environment keys count even with an empty
    // value.
    return arguments.contains(QStringLiteral("-uiTesting"), Qt::CaseSensitive) ||
           environment.contains(QStringLiteral("XCTestConfigurationFilePath")) ||
           environment.contains(QStringLiteral("XCTestBundlePath"));
}

std::optional<QString> uiTestProjectURL(const QHash<QString, QString>& environment) {
    const QString path = environment.value(QStringLiteral("VEXEL_UI_TEST_PROJECT_PATH"));
    // An unset variable and an empty one both end here. Otherwise a relative path is taken from
    // the current folder, and nothing checks that it exists.
    if (path.isEmpty()) return std::nullopt;
    QString standardized = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    return standardized;
}

}  // namespace vexelo
