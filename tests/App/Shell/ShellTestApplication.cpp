/*
 * Starts the shared QApplication on first use and hands out emptied folders named after the test
 * process.
 */
#include "ShellTestApplication.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>

#include "Vexelo/Foundation/ApplicationResources.h"

namespace vexelo {

void ensureShellTestApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        setApplicationResourcesDirectory(VEXELO_TEST_RESOURCES);
        // QApplication keeps references to argc and argv, so these must live as long as it does.
        static int argc = 1;
        static char name[] = "AppShellTests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
}

QString shellTestFolder(const char* name) {
    const QString path = QDir::temp().filePath(
        QStringLiteral("vexelo-%1-%2").arg(QString::fromUtf8(name)).arg(::getpid()));
    // An earlier process may have had the same id, so its leftovers go first.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

}  // namespace vexelo
