#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <optional>
#include <string>

#include "Vexelo/Agent/Requests/VexelRequestBus.h"
#include "Vexelo/App/Program/KelvarProgram.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11WindowList.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "XvfbServer.h"

namespace vexelo {
namespace {

// This process's account: a fresh one in `home` that has completed the onboarding (a launch opens
// the start chooser), on the X server `display`.
bool useFreshAccount(const QTemporaryDir& home, const std::string& display) {
    if (!home.isValid()) return false;
    const QByteArray root = home.path().toUtf8();
    const QByteArray runtime = root + "/runtime";
    if (::mkdir(runtime.constData(), 0700) != 0) return false;
    qputenv("HOME", root);
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    if (!QDir().mkpath(home.path() + "/config/Vexelo")) return false;
    QFile settings(home.path() + "/config/Vexelo/Vexelo.conf");
    if (!settings.open(QIODevice::WriteOnly)) return false;
    settings.write("[General]\nVexel.hasCompletedOnboarding=true\n");
    settings.close();
    qputenv("DISPLAY", QByteArray::fromStdString(display));
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

// One launch per process: the program makes its own QApplication.
TEST(VexeloLaunch, AUITestingLaunchListensOnNoBridgePortAndLeavesItsOwnWindowsOutOfTheSources) {
    auto server = test::XvfbServer::start();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    QTemporaryDir home;
    ASSERT_TRUE(useFreshAccount(home, server->display()));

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

// A package made by the package builder in `folder`, named after `name`; empty when none was made.
QString madePackage(const QString& folder, const QString& name) {
    const std::string command = std::string("'") + VEXELO_MAKE_PACKAGE + "' '" +
                                folder.toStdString() + "' '" + name.toStdString() + "' 2>/dev/null";
    FILE* made = ::popen(command.c_str(), "r");
    if (!made) return {};
    char line[4096] = {};
    const bool read = std::fgets(line, sizeof line, made) != nullptr;
    if (::pclose(made) != 0 || !read) return {};
    return QString::fromUtf8(line).trimmed();
}

// Answers the next Open Project panel with `package` once it is up, as its user would: in its
// folder, with its name typed. A panel that does not take it is cancelled.
void answerOpenPanelWith(const QString& package) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, package] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* panel = qobject_cast<QFileDialog*>(widget);
            if (!panel || !panel->isVisible()) continue;
            auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) continue;
            poll->deleteLater();
            const QFileInfo chosen(package);
            panel->setDirectory(chosen.absolutePath());
            name->setText(chosen.fileName());
            static_cast<QDialog*>(panel)->accept();
            QTimer::singleShot(2000, panel, [guard = QPointer<QFileDialog>(panel)] {
                if (guard && guard->isVisible()) guard->reject();
            });
            return;
        }
    });
    poll->start(50);
}

// Cancels the next Open Project panel once it is up, noting the folder it started in.
void cancelOpenPanelNoting(QString& folder) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, &folder] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* panel = qobject_cast<QFileDialog*>(widget);
            if (!panel || !panel->isVisible()) continue;
            poll->deleteLater();
            folder = panel->directory().absolutePath();
            static_cast<QDialog*>(panel)->reject();
            return;
        }
    });
    poll->start(50);
}

// Closes every alert that holds the application, noting what it said: one left up would hold
// the run.
struct ModalAlertCloser {
    ModalAlertCloser() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* alert = qobject_cast<QMessageBox*>(widget);
                    alert && alert->isVisible() &&
                    alert->windowModality() == Qt::ApplicationModal) {
                    texts.push_back(alert->text());
                    alert->reject();
                }
        });
        timer.start(100);
    }
    QTimer timer;
    QStringList texts;
};

EditorWindowView* projectWindowTitled(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<EditorWindowView*>(widget);
            window && window->windowTitle() == title)
            return window;
    return nullptr;
}

// The recording window's ways into a project, its recent rows and Open Existing Project, note a
// package once, and only once it was read: one that cannot be read is in neither Vexelo's list
// nor the desktop's recently-used file. A run of its own (one launch per process).
TEST(VexeloRecentProjects, TheRecordingWindowNotesAPackageOnceAndOnlyOnceItWasRead) {
    auto server = test::XvfbServer::start();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    QTemporaryDir home;
    ASSERT_TRUE(useFreshAccount(home, server->display()));
    // Both in the videos folder: listed by the chooser without having been noted.
    const QString videos = home.path() + "/Videos/Vexelo";
    const QString broken = videos + "/Broken.vexelo";
    ASSERT_TRUE(QDir().mkpath(broken)) << "a package without its session cannot be read";
    const QString good = madePackage(videos, "Good Demo");
    ASSERT_FALSE(good.isEmpty()) << "the package builder made no package";

    char program[] = "Vexelo";
    char uiTesting[] = "-uiTesting";
    char* argv[] = {program, uiTesting, nullptr};
    const QString xbel = home.path() + "/data/recently-used.xbel";
    const auto xbelText = [&xbel] {
        QFile file(xbel);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString goodURI = QUrl::fromLocalFile(good).toString(QUrl::FullyEncoded);
    bool ran = false;
    KelvarProgramOptions options;
    options.started = [&](QWidget* recordingWindow) {
        struct QuitAfterwards {
            ~QuitAfterwards() { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }
        } quit;
        ASSERT_TRUE(recordingWindow);
        const ModalAlertCloser alerts;
        int noted = 0;
        QObject::connect(&VexelRequestBus::shared(), &VexelRequestBus::recentProjectsChanged,
                         recordingWindow, [&noted] { ++noted; });
        const auto row = [recordingWindow](const QString& name) -> QPushButton* {
            for (auto* button :
                 recordingWindow->findChildren<QPushButton*>(QStringLiteral("recent-project-row")))
                if (button->accessibleName() == QStringLiteral("Open recent project ") + name)
                    return button;
            return nullptr;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return row("Broken") && row("Good Demo"); }, 10000));

        // From its row, twice: its window says why it could not be read; nothing is noted.
        row("Broken")->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return projectWindowTitled("Broken") && projectWindowTitled("Broken")->errorAlert();
            },
            10000));
        row("Broken")->click();
        QTest::qWait(300);
        EXPECT_EQ(noted, 0) << "a package that could not be read was noted";

        // From its row: noted once its project is open, and its row then says when it opened.
        row("Good Demo")->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                EditorWindowView* window = projectWindowTitled("Good Demo");
                return window && window->controller().hasProject();
            },
            10000));
        EXPECT_EQ(noted, 1);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return row("Good Demo") && row("Good Demo")->text().contains("Opened "); },
            5000));

        // Open Existing Project: the broken package is not noted, the good one once.
        auto* openExisting = recordingWindow->findChild<QPushButton*>(
            QStringLiteral("chooser-open-existing-project"));
        ASSERT_TRUE(openExisting);
        answerOpenPanelWith(broken);
        openExisting->click();
        QTest::qWait(300);
        EXPECT_EQ(noted, 1) << "a package that could not be read was noted";
        answerOpenPanelWith(good);
        openExisting->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return noted >= 2; }, 5000));
        QTest::qWait(300);
        EXPECT_EQ(noted, 2) << "one open was noted more than once";
        // The next panel starts beside the package it opened, never inside it.
        QString startedIn;
        cancelOpenPanelNoting(startedIn);
        openExisting->click();
        EXPECT_EQ(QFileInfo(startedIn).canonicalFilePath().toStdString(),
                  QFileInfo(videos).canonicalFilePath().toStdString());

        // The desktop's file is written on a worker.
        EXPECT_TRUE(QTest::qWaitFor([&] { return xbelText().contains(goodURI); }, 10000));
        EXPECT_TRUE(alerts.texts.isEmpty()) << alerts.texts.join(", ").toStdString();
        ran = true;
    };
    EXPECT_EQ(runVexelo(2, argv, options), 0);
    ASSERT_TRUE(ran);
    const QString noted = xbelText();
    EXPECT_TRUE(noted.contains(QStringLiteral("href=\"") + goodURI + QStringLiteral("\"")))
        << noted.toStdString();
    EXPECT_FALSE(noted.contains(QStringLiteral("Broken"))) << noted.toStdString();
    QSettings settings(home.path() + "/config/Vexelo/Vexelo.conf", QSettings::IniFormat);
    EXPECT_EQ(settings.value("Vexel.RecentProjectPaths").toStringList(), QStringList{good});
    EXPECT_EQ(settings.value("Vexel.RecentProjectOpenedDates").toMap().keys(), QStringList{good});
}

// A quit whose "Some projects could not be saved" the user answers with Quit Anyway: Vexelo ends,
// and nothing asks anything more on its way out, with its project window alone or beside the
// recording window.
void quitAnywayEndsVexelo(bool withRecordingWindow) {
    auto server = test::XvfbServer::start();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    QTemporaryDir home;
    ASSERT_TRUE(useFreshAccount(home, server->display()));
    const QString videos = home.path() + "/Videos/Vexelo";
    const QString package = madePackage(videos, "Unsaved Demo");
    ASSERT_FALSE(package.isEmpty()) << "the package builder made no package";

    char program[] = "Vexelo";
    char uiTesting[] = "-uiTesting";
    QByteArray named = package.toUtf8();
    char* argv[] = {program, uiTesting, named.data(), nullptr};
    const int argc = withRecordingWindow ? 2 : 3;
    bool ready = false;
    bool answered = false;
    QStringList askedAfter;
    QElapsedTimer sinceAnswer;
    KelvarProgramOptions options;
    options.started = [&](QWidget* recordingWindow) {
        EXPECT_EQ(recordingWindow != nullptr, withRecordingWindow);
        if (recordingWindow) {
            QPushButton* row = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    for (auto* button : recordingWindow->findChildren<QPushButton*>(
                             QStringLiteral("recent-project-row")))
                        if (button->accessibleName().endsWith(QStringLiteral("Unsaved Demo")))
                            row = button;
                    return row != nullptr;
                },
                10000));
            row->click();
        }
        EditorWindowView* window = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                window = projectWindowTitled("Unsaved Demo");
                return window && window->controller().hasProject();
            },
            15000));
        // An edit that cannot be saved: its package went away. The window says so at once, and
        // its user lets that be.
        ASSERT_TRUE(QDir().rename(package, package + ".moved"));
        TimelineEditorStore* store = window->controller().timelineEditorStore();
        TimelineProject edited = store->project();
        edited.playhead = 0.5;
        store->setProject(edited);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window->errorAlert() && window->errorAlert()->isVisible(); }, 10000));
        window->errorAlert()->reject();
        QCoreApplication::processEvents();
        QAction* quit = nullptr;
        for (QAction* action : window->menuBar()->findChildren<QAction*>())
            if (action->text().startsWith(QStringLiteral("Quit Vexelo"))) quit = action;
        ASSERT_TRUE(quit);
        ready = true;
        // Answered as a user would, once the event loop runs: Quit Anyway, then whatever else
        // comes up is noted and let go.
        auto* look = new QTimer(qApp);
        QObject::connect(look, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* alert = qobject_cast<QMessageBox*>(widget);
                if (!alert || !alert->isVisible()) continue;
                if (!answered &&
                    alert->text() == QStringLiteral("Some projects could not be saved.")) {
                    for (QAbstractButton* button : alert->buttons())
                        if (button->text() == QStringLiteral("Quit Anyway")) {
                            answered = true;
                            sinceAnswer.start();
                            button->click();
                        }
                    continue;
                }
                askedAfter.push_back(alert->windowTitle() + ": " + alert->text());
                for (QAbstractButton* button : alert->buttons())
                    if (button->text() == QStringLiteral("Close Without Saving")) button->click();
                if (alert->isVisible()) alert->reject();
            }
            // Still up long after: let the test go on.
            if (answered && sinceAnswer.elapsed() > 30000) QCoreApplication::exit(3);
        });
        look->start(50);
        QTimer::singleShot(0, quit, &QAction::trigger);
    };
    EXPECT_EQ(runVexelo(argc, argv, options), 0);
    ASSERT_TRUE(ready);
    EXPECT_TRUE(answered) << "the quit did not ask about the project it could not save";
    EXPECT_TRUE(askedAfter.isEmpty()) << askedAfter.join("; ").toStdString();
    std::printf("Vexelo ended %.2f s after Quit Anyway\n", sinceAnswer.elapsed() / 1000.0);
}

TEST(VexeloQuitAnyway, EndsVexeloWithItsProjectWindowAlone) {
    quitAnywayEndsVexelo(false);
}

TEST(VexeloQuitAnyway, EndsVexeloWithTheRecordingWindowOpen) {
    quitAnywayEndsVexelo(true);
}

}  // namespace
}  // namespace vexelo
