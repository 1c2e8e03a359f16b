#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>

#include "Vexelo/App/Program/KelvarProgram.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11WindowList.h"
#include "XvfbServer.h"

namespace vexelo {
namespace {

// One launch per process: the program makes its own QApplication.
TEST(VexeloLaunch, AUITestingLaunchListensOnNoBridgePortAndLeavesItsOwnWindowsOutOfTheSources) {
    auto server = test::XvfbServer::start();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray root = home.path().toUtf8();
    const QByteArray runtime = root + "/runtime";
    ASSERT_EQ(::mkdir(runtime.constData(), 0700), 0);
    qputenv("HOME", root);
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    // Onboarding done before: the launch opens the start chooser.
    ASSERT_TRUE(QDir().mkpath(home.path() + "/config/Vexelo"));
    QFile settings(home.path() + "/config/Vexelo/Vexelo.conf");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nVexel.hasCompletedOnboarding=true\n");
    settings.close();
    qputenv("DISPLAY", QByteArray::fromStdString(server->display()));
    qputenv("QT_QPA_PLATFORM", "xcb");

    char program[] = "Vexelo";
    char uiTesting[] = "-uiTesting";
    char* argv[] = {program, uiTesting, nullptr};
    bool started = false;
    bool bridgeListens = true;
    std::optional<X11ClientWindow> window;
    std::string ownClass;
    bool fromVideoEnabled = false;
    KelvarProgramOptions options;
    options.started = [&](QWidget* recordingWindow) {
        started = true;
        // The capture engine has made the bridge; the launch did not start it.
        bridgeListens = IDEBridge::shared().listenerReady() || IDEBridge::shared().listenerFD();
        ownClass = ownWindowClass();
        if (recordingWindow) {
            // The application gives the start chooser its "New Project from Video…" builder.
            // The chooser is laid out on a later turn, and may be made again: found each time.
            const auto fromVideo = [recordingWindow] {
                return recordingWindow->findChild<QPushButton*>(
                    QStringLiteral("chooser-new-project-from-video"));
            };
            fromVideoEnabled =
                QTest::qWaitFor([&] { return fromVideo() && fromVideo()->isVisible(); }, 5000) &&
                fromVideo()->isEnabled();
            QApplication::sync();
            if (auto x = X11Connection::open(server->display()))
                window = x11ClientWindow(*x, std::uint32_t(recordingWindow->winId()));
        }
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    };
    EXPECT_EQ(runVexelo(2, argv, options), 0);
    ASSERT_TRUE(started);
    EXPECT_FALSE(bridgeListens);
    EXPECT_TRUE(fromVideoEnabled);
    // What the source list compares against is what X says our window is.
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->wmClass);
    EXPECT_EQ(*window->wmClass, "Vexelo");
    EXPECT_EQ(ownClass, *window->wmClass);
}

}  // namespace
}  // namespace vexelo
