#pragma once

// The one Qt application object of a test program, made on first use: offscreen unless the
// environment names a platform, and never destroyed (tearing Qt down during static destruction
// is not safe). Another suite of the program may have made it first: a process holds one.

#include <QCoreApplication>
#include <string>

namespace vexelo::testsupport {

template <class Application>
void ensureOffscreenApplication(const char* programName) {
    static QCoreApplication* application = [programName] {
        if (QCoreApplication* existing = QCoreApplication::instance()) return existing;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static std::string name = programName;
        static int argc = 1;
        static char* argv[] = {name.data(), nullptr};
        return static_cast<QCoreApplication*>(new Application(argc, argv));
    }();
    (void)application;
}

}  // namespace vexelo::testsupport
