/*
 * Builds the Qt application that the UI tests share inside the initialiser of a function-local
 * static, so the first call does the work and later calls return at once.
 */
#include "UITestApplication.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "Vexelo/UI/Kit/KelvarControlAnimation.h"

namespace vexelo {

void ensureUITestApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QApplication* application = [] {
        // Qt picks its platform plugin while the application is constructed, so this has to come
        // first.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so both must live as long as it does.
        static int argc = 1;
        static char name[] = "UITests";
        static char* argv[] = {name, nullptr};
        auto* app = new QApplication(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("VexeloUITests"));
        QCoreApplication::setApplicationName(QStringLiteral("UITests"));
        // Static, so that the folder outlasts this lambda and stays until the process exits.
        static QTemporaryDir settingsFolder;
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
        // Qt's own settings (the file dialog's state) too.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
        setKelvarAnimationsEnabled(false);
        return app;
    }();
    (void)application;
}

}  // namespace vexelo
