/*
 * Tests the application shell as a whole: menu actions, project windows, packages handed over at
 * launch, agent calls on open windows, and the rules for quitting. The shell reaches the outside
 * through a set of service functions, which the fixture replaces with counters and canned answers.
 * Packages are read on a worker thread and finish on the GUI thread, so a test starts an open,
 * runs the event loop until a condition holds, and then looks at the window. Request bus, launch
 * coordinator and window registry are shared by the process, so state and windows left behind
 * would reach later tests.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <thread>

#include "../ShellTestApplication.h"
#include "../ShellTestPackages.h"
#include "Vexelo/Agent/Bridge/VexelAgentDispatchTypes.h"
#include "Vexelo/Agent/Bridge/VexelAgentMethods.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/RecordingCoordinator.h"
#include "Vexelo/Agent/Requests/RecordingWindowLaunch.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/App/Shell/State/AppUpdater.h"
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/State/KelvarLaunchEnvironment.h"
#include "Vexelo/App/Shell/Views/KelvarApp.h"
#include "Vexelo/App/Shell/Views/TimelineKeyboardShortcutsView.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/TimelineSessionWorker.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo::kelvar_app_tests {

// The recording window as the shell sees it: a main window that is opened and shown.
class KelvarAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureShellTestApplication();
        // No bundle key has a value, and the updater is built after this is in place. The menu
        // test relies on it when it expects the update item to be disabled for want of a feed.
        KelvarBundleInfo::setLookup([](const QString&) { return QVariant(); });
        updater = std::make_unique<AppUpdater>();
        KelvarApp::Services services;
        // Makes the recording window on first use and shows the same one afterwards. If a test
        // deletes it, the guarded pointer turns null and the next call makes a new one.
        services.openRecordingWindow = [this]() -> QWidget* {
            ++recordingWindowOpens;
            if (!recordingWindow) {
                recordingWindow = new QMainWindow;
                RecordingWindowRegistry::shared().window = recordingWindow;
            }
            recordingWindow->show();
            return recordingWindow;
        };
        services.showRecordingWindow = [this] { ++recordingWindowShows; };
        services.copyText = [this](const QString& text) { copied.push_back(text); };
        services.chooseProjectPackage = [this](QWidget*) { return chosenPackage; };
        services.recordRecentProject = [this](const QString& path) { recent.push_back(path); };
        // Like the other services, this reads the fixture's fields when it is called, so a test
        // can change them after the shell has been built.
        services.isRecentProject = [this](const QString& path) {
            return std::find(knownPackages.begin(), knownPackages.end(), path) !=
                   knownPackages.end();
        };
        services.isSystemTrayAvailable = [this] { return trayAvailable; };
        app = std::make_unique<KelvarApp>(std::move(services), *updater, themeStore);
        // The lists are cleared after the shell is built, so that they start empty for the test's
        // own actions.
        posted.clear();
        connection = QObject::connect(&MenuBarState::shared().bus(), &VexelRequestBus::posted,
                                      [this](VexelRequestName name) { posted.push_back(name); });
        startObjects.clear();
        startConnection = QObject::connect(
            &MenuBarState::shared().bus(), &VexelRequestBus::startRecordingRequested,
            [this](std::optional<bool> paused) { startObjects.push_back(paused); });
    }
    void TearDown() override {
        // The handlers write into this fixture while the bus lives on for the whole process, so
        // they are disconnected before the fixture goes. The shell is destroyed next, ahead of the
        // window it was working with.
        QObject::disconnect(connection);
        QObject::disconnect(startConnection);
        app.reset();
        delete recordingWindow;
        // The pending launch intent, segment target and pending projects live in shared objects
        // and would otherwise carry over into the next test.
        RecordingWindowLaunchCoordinator::shared().pending.reset();
        RecordingCoordinator::shared().setSegmentTarget(std::nullopt);
        MenuBarState::shared().clearPendingProjectURLs();
        KelvarBundleInfo::setLookup({});
        KelvarLaunchEnvironment::setCurrent(KelvarLaunchEnvironment::ofProcess());
    }

    // Finds an item by its action. Two recording states are searched because the fifth item offers
    // pause while recording and resume while paused, so no single menu holds both.
    KelvarMenuItem menuBarItem(KelvarMenuAction action) {
        for (const auto& item : kelvarMenuBarItems({true, false, true}, true))
            if (item.action == action) return item;
        for (const auto& item : kelvarMenuBarItems({true, true, true}, true))
            if (item.action == action) return item;
        return {};
    }

    KelvarThemeStore themeStore{false, KelvarThemeID::graphiteLime};
    bool trayAvailable = true;
    std::unique_ptr<AppUpdater> updater;
    std::unique_ptr<KelvarApp> app;
    // A guarded pointer, because tests delete this window themselves. It then reads as null, and
    // the delete in TearDown does nothing.
    QPointer<QMainWindow> recordingWindow;
    int recordingWindowOpens = 0;
    int recordingWindowShows = 0;
    std::vector<QString> copied;
    std::vector<QString> recent;
    // What counts as opened here before.
    std::vector<QString> knownPackages;
    std::optional<QString> chosenPackage;
    std::vector<VexelRequestName> posted;
    // Holds one entry for each start request. The inner optional is the value that came with it,
    // so an empty entry differs from no request at all.
    std::vector<std::optional<bool>> startObjects;
    QMetaObject::Connection connection;
    QMetaObject::Connection startConnection;
};

TEST_F(KelvarAppTest, WindowRequestsLeaveTheIntentPostClearTheTargetAndShowTheWindow) {
    using A = KelvarMenuAction;
    using I = RecordingWindowLaunchIntent;
    using N = VexelRequestName;
    struct Row {
        A action;
        I intent;
        N name;
    };
    for (const Row row :
         {Row{A::startRecording, I::startRecording, N::startRecording},
          Row{A::showRecordingSettings, I::showRecordingSettings, N::showRecordingSettings},
          Row{A::newRecording, I::showRecordingSettings, N::showRecordingSettings},
          Row{A::showOnboarding, I::showOnboarding, N::showOnboarding},
          Row{A::replayTutorial, I::replayTutorial, N::replayTutorial}}) {
        // The target is set again for every row, since each of these actions has to clear it. Set
        // once, it would be tested for the first row only.
        RecordingCoordinator::shared().setSegmentTarget(
            RecordingSegmentTarget{"/tmp/A.vexelo", "A"});
        posted.clear();
        // The show counter keeps growing over the rows, so each row compares it with the value
        // just before its own action.
        const int shows = recordingWindowShows;
        KelvarMenuItem item;
        item.action = row.action;
        app->perform(item);
        EXPECT_EQ(RecordingWindowLaunchCoordinator::shared().pending, row.intent);
        EXPECT_EQ(posted, std::vector<N>{row.name});
        EXPECT_FALSE(RecordingCoordinator::shared().segmentTarget());
        EXPECT_EQ(recordingWindowShows, shows + 1);
    }
    // A start from the menus carries false.
    ASSERT_EQ(startObjects.size(), 1u);
    EXPECT_EQ(startObjects.front(), std::optional<bool>(false));
}

TEST_F(KelvarAppTest, ANewProjectFromVideosIsBuiltOffTheMainThreadAndThenNotedAsRecent) {
    // A second shell with its own services, because the fixture's shell has no video chooser. The
    // chooser and the builder are canned, so no movie is needed.
    KelvarApp::Services services;
    std::thread::id builtOn;
    services.chooseVideos = [](QWidget*) { return std::optional(QStringList{"/tmp/a.mov"}); };
    services.createProjectFromVideos = [&builtOn](const QStringList&) {
        // Records the thread on which the project is built. The test reads it only after the
        // recent list has been filled, which follows the build.
        builtOn = std::this_thread::get_id();
        return QStringLiteral("/tmp/Talks/../Imported.vexelo/");
    };
    services.recordRecentProject = [this](const QString& path) { recent.push_back(path); };
    KelvarApp shell(std::move(services), *updater, themeStore);
    KelvarMenuItem item;
    item.action = KelvarMenuAction::newProjectFromVideo;
    shell.perform(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recent.empty(); }, 5000));
    // A default thread id means that the builder was never called. Checking for it first keeps the
    // comparison with this thread from passing for the wrong reason.
    EXPECT_NE(builtOn, std::thread::id());
    EXPECT_NE(builtOn, std::this_thread::get_id());
    // The builder returned /tmp/Talks/../Imported.vexelo/, so the shell cleans a path before
    // noting it: Talks/.. cancels out and the trailing slash goes.
    EXPECT_EQ(recent, std::vector<QString>{"/tmp/Imported.vexelo"});
}

TEST_F(KelvarAppTest, StopPauseAndResumeOnlyPost) {
    using N = VexelRequestName;
    // A target is set so that its survival can be checked. The window requests clear it, while
    // stop, pause and resume act on a recording that may still need it.
    RecordingCoordinator::shared().setSegmentTarget(RecordingSegmentTarget{"/tmp/A.vexelo", "A"});
    app->perform(menuBarItem(KelvarMenuAction::stopRecording));
    app->perform(menuBarItem(KelvarMenuAction::pauseRecording));
    app->perform(menuBarItem(KelvarMenuAction::resumeRecording));
    EXPECT_EQ(posted, (std::vector<N>{N::stopRecording, N::pauseRecording, N::resumeRecording}));
    EXPECT_EQ(RecordingWindowLaunchCoordinator::shared().pending, std::nullopt);
    EXPECT_TRUE(RecordingCoordinator::shared().segmentTarget()) << "plain posts keep the target";
    EXPECT_EQ(recordingWindowShows, 0);
}

TEST_F(KelvarAppTest, TheBusAskingForTheRecordingWindowClearsTheTargetAndShowsIt) {
    RecordingCoordinator::shared().setSegmentTarget(RecordingSegmentTarget{"/tmp/A.vexelo", "A"});
    // The checks follow the post without running the event loop, so the shell has to act within
    // the post itself.
    MenuBarState::shared().bus().post(VexelRequestName::openRecordingWindow);
    EXPECT_FALSE(RecordingCoordinator::shared().segmentTarget());
    EXPECT_EQ(recordingWindowShows, 1);
}

TEST_F(KelvarAppTest, ThemeItemsSelectTheThemeAndCopyItemsFillTheClipboard) {
    // The menus come in the order Vexelo, File, Help, Appearance, Agent API. Index 3 is therefore
    // the theme menu, where item 2 is Rose Terminal, and index 4 holds the three copy items.
    const auto menus = kelvarAppCommandMenus(
        false,
        {{"Midnight Neon", ""}, {"Graphite Lime", ""}, {"Rose Terminal", ""}, {"Ice Blue", ""}});
    int changes = 0;
    QObject::connect(&themeStore, &KelvarThemeStore::selectedThemeIDChanged, [&] { ++changes; });
    app->perform(menus[3].items[2]);
    EXPECT_EQ(themeStore.selectedThemeID(), KelvarThemeID::roseTerminal);
    app->perform(menus[3].items[2]);
    EXPECT_EQ(changes, 1) << "the same theme again changes nothing";
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              kelvarThemePalette(KelvarThemeID::roseTerminal).appBackground);

    for (const auto& item : menus[4].items) app->perform(item);
    // The helper is expected beside the running executable. The three copied texts are a JSON
    // entry, a TOML section and the bare path, each naming that same file.
    const QString helper = QDir(QCoreApplication::applicationDirPath()).filePath("VexelMCP");
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_TRUE(copied[0].contains("\"command\" : \"" + helper + "\""));
    EXPECT_EQ(copied[1], "[mcp_servers.Vexelo]\ncommand = \"" + helper + "\"");
    EXPECT_EQ(copied[2], helper);
}

// Runs the event loop until `done` holds or ten seconds pass.
bool processEventsUntil(const std::function<bool()>& done) {
    // Reads finish on a worker and hand their result to the GUI thread, so waiting has to process
    // events and not just sleep. Each pass takes at most about 20 milliseconds before the
    // condition is tried again. The condition is evaluated once more at the end, so the result
    // tells whether it holds at that moment, not merely whether time ran out.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Counts project windows by title, hidden ones included. The title is the package's name without
// its extension, so two packages of the same name in different folders would be counted together.
int projectWindowsNamed(const QString& title) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<EditorWindowView*>(widget) && widget->windowTitle() == title) ++count;
    return count;
}

TEST_F(KelvarAppTest, AProjectOpensOneWindowPerPackageAndOpenProjectNotesItAsRecent) {
    // The package is read on a worker; opening it again meanwhile opens no second window.
    EXPECT_EQ(app->openProjectWindow("/tmp/Demo.vexelo/"), nullptr);
    // The window was asked for with a trailing slash and is looked up without one. Both forms have
    // to lead to the same entry, or the second open would start another read.
    EXPECT_TRUE(app->isOpeningProjectWindow("/tmp/Demo.vexelo"));
    EXPECT_EQ(app->openProjectWindow("/tmp/./Demo.vexelo"), nullptr);
    ASSERT_TRUE(
        processEventsUntil([&] { return !app->isOpeningProjectWindow("/tmp/Demo.vexelo"); }));
    EditorWindowView* first = app->projectWindow("/tmp/Demo.vexelo");
    ASSERT_NE(first, nullptr);
    // Once the read is done, opening the package again returns the existing window instead of
    // null, even for a path written differently.
    EXPECT_EQ(app->openProjectWindow("/tmp/./Demo.vexelo"), first);
    EXPECT_EQ(projectWindowsNamed("Demo"), 1);
    EXPECT_EQ(first->windowTitle(), "Demo");
    EXPECT_TRUE(first->isVisible());
    // The window's default size is larger than the test screen: it is shrunk to fit, so no
    // part of the editor lies past the screen's edges.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(room.contains(first->frameGeometry()))
        << first->frameGeometry().width() << "x" << first->frameGeometry().height();
    // The alert opens once the window is on screen.
    ASSERT_TRUE(processEventsUntil([&] { return first->errorAlert() != nullptr; }))
        << "the read failed: there is no such package";
    // The window stays open after a failed read and carries the reason. That is why projectWindow
    // finds it although there is no package at that path.
    EXPECT_TRUE(first->errorAlert()->text().startsWith("Failed to open project: "));
    EXPECT_NE(first->menuBar()->findChild<QMenu*>("Agent API"), nullptr);

    // Open Project notes what it opened once read; what could not be read is not noted.
    chosenPackage = "/tmp/x/../Other.vexelo";
    app->perform(KelvarMenuItem{"", "", "", true, KelvarMenuAction::openProject});
    // Asked for at once, the window being read is none yet: nothing waits for the read.
    EXPECT_EQ(app->projectWindow("/tmp/Other.vexelo"), nullptr);
    ASSERT_TRUE(
        processEventsUntil([&] { return !app->isOpeningProjectWindow("/tmp/Other.vexelo"); }));
    ASSERT_NE(app->projectWindow("/tmp/Other.vexelo"), nullptr);
    // A failed open must leave the recent list alone, even though a window for the package exists.
    EXPECT_TRUE(recent.empty());
    // A package that can really be read is needed from here on, since only a successful read is
    // noted. Making it takes ffmpeg.
    const QString readable = shellTestReadablePackage("Opened");
    ASSERT_FALSE(readable.isEmpty()) << "ffmpeg made no movie";
    const QFileInfo package(readable);
    // The extra /./ makes the chosen path differ in text from the expected entry, so the
    // comparison below also shows that the cleaned path is the one noted.
    chosenPackage = package.path() + "/./" + package.fileName();
    app->perform(KelvarMenuItem{"", "", "", true, KelvarMenuAction::openProject});
    ASSERT_TRUE(processEventsUntil([&] { return !app->isOpeningProjectWindow(readable); }));
    ASSERT_NE(app->projectWindow(readable), nullptr);
    EXPECT_EQ(recent, std::vector<QString>{readable});
    // Chosen again while its window is open: the window that says why the package could not be
    // read is raised and not noted; the project's is noted again.
    chosenPackage = "/tmp/Other.vexelo";
    app->perform(KelvarMenuItem{"", "", "", true, KelvarMenuAction::openProject});
    EXPECT_EQ(recent, std::vector<QString>{readable});
    chosenPackage = readable;
    app->perform(KelvarMenuItem{"", "", "", true, KelvarMenuAction::openProject});
    // An open window does not keep its project from being noted: choosing it again adds a second
    // entry. The service here only appends, so repeats stay visible to the test.
    EXPECT_EQ(recent, (std::vector<QString>{readable, readable}));
    chosenPackage.reset();
    app->perform(KelvarMenuItem{"", "", "", true, KelvarMenuAction::openProject});
    EXPECT_EQ(recent.size(), 2u) << "a cancelled panel opens nothing";
    // The windows are deleted by hand because later tests search all top-level widgets, and one of
    // them counts every editor window whatever its title.
    delete first;
    delete app->projectWindow("/tmp/Other.vexelo");
    delete app->projectWindow(readable);
}

// The window comes up with its frame while its package is read and opens the project in place
// when the read is done; one closed meanwhile stays closed.
TEST_F(KelvarAppTest, AProjectWindowShowsWhileItsPackageIsReadAndOpensItInPlace) {
    // Searches by title because projectWindow answers null while the package is being read,
    // although the window is already on screen.
    const auto named = [](const QString& title) -> EditorWindowView* {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<EditorWindowView*>(widget);
                window && window->windowTitle() == title)
                return window;
        return nullptr;
    };
    app->openProjectWindow("/tmp/Demo.vexelo");
    EditorWindowView* shown = named("Demo");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->isAwaitingPackageRead());
    EXPECT_FALSE(shown->errorAlert());
    ASSERT_TRUE(
        processEventsUntil([&] { return !app->isOpeningProjectWindow("/tmp/Demo.vexelo"); }));
    // The same pointer before and after the read shows that the project was opened in the window
    // already shown, not in a replacement.
    EXPECT_EQ(app->projectWindow("/tmp/Demo.vexelo"), shown);
    EXPECT_FALSE(shown->isAwaitingPackageRead());
    EXPECT_TRUE(processEventsUntil([&] { return shown->errorAlert() != nullptr; }))
        << "the read (of no package) is the one the shown window opens";
    EXPECT_EQ(projectWindowsNamed("Demo"), 1);
    delete shown;

    app->openProjectWindow("/tmp/Other.vexelo");
    const QPointer<EditorWindowView> closed = named("Other");
    ASSERT_TRUE(closed);
    closed->close();
    // A closed window is deleted through a deferred-delete event. Sending it by hand removes the
    // window before the loop below waits for the read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The read goes on although its window is gone. Its end must clear the opening state without
    // bringing a window back.
    ASSERT_TRUE(
        processEventsUntil([&] { return !app->isOpeningProjectWindow("/tmp/Other.vexelo"); }));
    EXPECT_FALSE(closed);
    EXPECT_EQ(app->projectWindow("/tmp/Other.vexelo"), nullptr);
    EXPECT_EQ(projectWindowsNamed("Other"), 0);
}

// A second open of a package through a link to its folder raises the window it has.
TEST_F(KelvarAppTest, APackageOpenedThroughALinkRaisesItsWindow) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString real = folder.path() + "/Demo.vexelo";
    const QString link = folder.path() + "/Linked.vexelo";
    // The package is only an empty folder, so its read will fail. That is enough here, as the
    // window exists either way and only its identity matters.
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, link));
    app->openProjectWindow(real);
    // Null here means that the package is still being read. The next line shows that the link is
    // recognised as that same package, so the two paths have to be compared by where they lead.
    EXPECT_EQ(app->openProjectWindow(link), nullptr) << "a second read of the package began";
    EXPECT_TRUE(app->isOpeningProjectWindow(link));
    ASSERT_TRUE(processEventsUntil([&] { return !app->isOpeningProjectWindow(real); }));
    EditorWindowView* first = app->projectWindow(real);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app->openProjectWindow(link), first);
    EXPECT_EQ(app->projectWindow(link), first);
    // Counts every editor window whatever its title, because a second window opened through the
    // link could be titled Linked and would escape a count by name.
    int windows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<EditorWindowView*>(widget)) ++windows;
    EXPECT_EQ(windows, 1);
    delete first;
}

// While a package is read for its window, held on its worker, nothing on the GUI thread waits
// for it: an agent's listing answers with the window as opening and a ping answers; a call
// naming the package answers, with the window's target, once the window has its project.
TEST_F(KelvarAppTest, AgentCallsAnswerWhileAPackageIsReadAndTheOnesOnItOnceItIsOpen) {
    const QString package = shellTestReadablePackage("Held");
    ASSERT_FALSE(package.isEmpty()) << "ffmpeg made no movie";
    // The promise is a gate: the worker stops in the read until the test sets it. A shared future
    // is used because the service function is copied and may be called more than once.
    std::promise<void> release;
    const std::shared_future<void> held = release.get_future().share();
    // Written on the worker and read on the GUI thread, hence atomic. It tells the test that the
    // read has begun and is now held.
    std::atomic<bool> reading = false;
    KelvarApp::Services services;
    // Wraps the real read instead of faking it, so that the window ends up with a true project
    // once the gate opens.
    services.readPackage = [held, &reading](const std::filesystem::path& path,
                                            const TimelineBackgroundMusicCatalogIndex* catalog,
                                            Date now) {
        reading = true;
        held.wait();
        return readEditorPackage(path, catalog, now);
    };
    KelvarApp heldApp(std::move(services), *updater, themeStore);
    // The sessions and the method services are both given the registry in which the shell's
    // windows appear. Agent calls find the window through it.
    VexelProjectWindowRegistry& registry = VexelProjectWindowRegistry::shared();
    VexelAgentSessionManager::Environment environment;
    environment.windows = &registry;
    VexelAgentSessionManager sessions(std::move(environment));
    VexelAgentMethodServices bridge;
    bridge.sessions = &sessions;
    bridge.windows = &registry;
    // Sends one agent call. The answer can arrive after this returns, so the caller's optional has
    // to outlive the call; an empty one means no answer yet. An error is stored with a leading
    // exclamation mark, which no JSON text begins with, so a look at the first character tells the
    // two apart.
    const auto call = [&](const std::string& method, std::optional<VexelJSONValue> params,
                          std::optional<std::string>& answer) {
        dispatchAgentMethod(bridge, method, params, [&answer](VexelAgentDispatchOutcome outcome) {
            answer = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                   : outcome.resultValue().toJSON().dump();
        });
    };

    EXPECT_EQ(heldApp.openProjectWindow(package), nullptr);
    // Waits until the worker is really inside the held read, so the calls below meet a read in
    // progress and not one still queued.
    ASSERT_TRUE(processEventsUntil([&] { return reading.load(); }));
    std::optional<std::string> listing, ping, opened;
    call("vexelo_list_open_projects", std::nullopt, listing);
    call("vexelo_ping", std::nullopt, ping);
    call("vexelo_open_project",
         VexelJSONValue::object({{"path", VexelJSONValue::string(package.toStdString())}}), opened);
    // No events are processed between the calls and this check, so listing and ping must answer
    // within the dispatch.
    ASSERT_TRUE(listing && ping) << "answered only once the read was let go";
    EXPECT_NE(ping->find("\"ok\":true"), std::string::npos) << *ping;
    // The entries of the package: other tests' windows may still be going.
    const auto entriesOf = [&package](const std::string& answer) {
        std::vector<JSON> entries;
        for (const JSON& entry : parseJSONText(answer))
            if (entry["packagePath"] == package.toStdString()) entries.push_back(entry);
        return entries;
    };
    const std::vector<JSON> windows = entriesOf(*listing);
    ASSERT_EQ(windows.size(), 1u) << *listing;
    EXPECT_EQ(windows[0]["title"].get<std::string>(), "Held");
    EXPECT_TRUE(windows[0]["isOpening"].get<bool>());
    // The target given while the window is opening is kept for comparison: a caller may already
    // have stored it, so it has to stay valid after the read.
    const std::string target = windows[0]["targetID"].get<std::string>();
    EXPECT_TRUE(target.starts_with("window:")) << target;
    EXPECT_EQ(heldApp.projectWindow(package), nullptr) << "a lookup waited for the read";
    // Gives a wrongly early answer up to 100 milliseconds to show itself before the next check.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_FALSE(opened) << "answered before the window had its project: " << *opened;
    EXPECT_TRUE(heldApp.isOpeningProjectWindow(package));

    release.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return opened.has_value(); }));
    ASSERT_NE(opened->front(), '!') << *opened;
    const JSON summary = parseJSONText(*opened);
    EXPECT_EQ(summary["targetID"].get<std::string>(), target);
    EXPECT_EQ(summary["targetKind"].get<std::string>(), "window");
    EditorWindowView* window = heldApp.projectWindow(package);
    ASSERT_NE(window, nullptr);
    // The earlier answer is cleared first, or the check after the call would pass on the old text.
    listing.reset();
    call("vexelo_list_open_projects", std::nullopt, listing);
    ASSERT_TRUE(listing);
    const std::vector<JSON> open = entriesOf(*listing);
    ASSERT_EQ(open.size(), 1u) << *listing;
    EXPECT_EQ(open[0]["targetID"].get<std::string>(), target);
    // The key is left out once the window is open, not set to false, so its presence alone marks
    // an opening window.
    EXPECT_FALSE(open[0].contains("isOpening")) << *listing;
    delete window;
}

// An agent's rename of a package shown in a window takes the window along: the window saves its
// edits first, follows the package to its new path under the target it had, and the answer names
// that target. A rename sent while the window still reads the package waits for the read and
// then runs once, never from the old path again.
TEST_F(KelvarAppTest, AnAgentsRenameTakesThePackagesWindowAlongAndAnswersItsTarget) {
    const QString made = shellTestReadablePackage("Demo");
    ASSERT_FALSE(made.isEmpty()) << "ffmpeg made no movie";
    const std::filesystem::path folder = shellTestFolder("agent-rename").toStdString();
    // Two copies of one package serve the two cases: one renamed while it is being read, the other
    // while it is open with an edit.
    for (const char* name : {"Read.vexelo", "Open.vexelo"})
        std::filesystem::copy(made.toStdString(), folder / name,
                              std::filesystem::copy_options::recursive);
    std::promise<void> release;
    const std::shared_future<void> held = release.get_future().share();
    // Counts reads, because the number shows whether the package was read again after its move.
    // The gate stays open once released, so later reads pass straight through.
    std::atomic<int> reads = 0;
    KelvarApp::Services services;
    services.readPackage = [held, &reads](const std::filesystem::path& path,
                                          const TimelineBackgroundMusicCatalogIndex* catalog,
                                          Date now) {
        ++reads;
        held.wait();
        return readEditorPackage(path, catalog, now);
    };
    KelvarApp heldApp(std::move(services), *updater, themeStore);
    VexelProjectWindowRegistry& registry = VexelProjectWindowRegistry::shared();
    VexelAgentSessionManager::Environment environment;
    environment.windows = &registry;
    VexelAgentSessionManager sessions(std::move(environment));
    // The session manager reaches the shell through two hooks. This one has the window save before
    // the package moves, as an edit held only in memory would otherwise be missing from the moved
    // files; the next one points the window at the new path afterwards.
    sessions.saveWindowOfPackage = [&heldApp](const std::filesystem::path& package) {
        return heldApp.saveProjectWindowBeforeMove(QString::fromStdString(package.string()));
    };
    sessions.followPackageWindow = [&heldApp](const std::filesystem::path& from,
                                              const std::filesystem::path& to) {
        return heldApp.followMovedPackage(QString::fromStdString(from.string()),
                                          QString::fromStdString(to.string()));
    };
    VexelAgentMethodServices bridge;
    bridge.sessions = &sessions;
    bridge.windows = &registry;
    const auto call = [&](const std::string& method, const JSON& params,
                          std::optional<std::string>& answer) {
        dispatchAgentMethod(bridge, method, VexelJSONValue::fromJSON(JSONReader(params)),
                            [&answer](VexelAgentDispatchOutcome outcome) {
                                answer = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                                       : outcome.resultValue().toJSON().dump();
                            });
    };
    const auto path = [&folder](const char* name) { return (folder / name).string(); };
    const auto rename = [](const std::string& from, const std::string& to) {
        return JSON{{"source", from}, {"destinationPath", to}};
    };
    // A window counts as opened only when the read is over, the window exists and its controller
    // holds a project. After a failed read the first two are true as well, so the third is what
    // tells success from failure.
    const auto opened = [&](const std::string& package) {
        return processEventsUntil([&] {
            return !heldApp.isOpeningProjectWindow(QString::fromStdString(package)) &&
                   heldApp.projectWindow(QString::fromStdString(package)) &&
                   heldApp.projectWindow(QString::fromStdString(package))
                       ->controller()
                       .hasProject();
        });
    };

    // Still reading: the rename waits for the read, and nothing moves meanwhile.
    EXPECT_EQ(heldApp.openProjectWindow(QString::fromStdString(path("Read.vexelo"))), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return reads.load() == 1; }));
    std::optional<std::string> renamed;
    call("vexelo_rename_project", rename(path("Read.vexelo"), path("Moved.vexelo")), renamed);
    // Gives the rename up to 100 milliseconds to run too early. The two checks after it show that
    // there is no answer yet and that the old folder is still in place.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_FALSE(renamed) << *renamed;
    EXPECT_TRUE(std::filesystem::exists(path("Read.vexelo")));
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return renamed.has_value(); }));
    ASSERT_NE(renamed->front(), '!') << *renamed;
    const JSON first = parseJSONText(*renamed);
    EXPECT_EQ(first["path"], path("Moved.vexelo"));
    EXPECT_EQ(first["summary"]["targetKind"], "window") << *renamed;
    EXPECT_TRUE(std::string(first["summary"]["targetID"]).starts_with("window:")) << *renamed;
    ASSERT_TRUE(opened(path("Moved.vexelo")));
    const QPointer<EditorWindowView> window =
        heldApp.projectWindow(QString::fromStdString(path("Moved.vexelo")));
    ASSERT_TRUE(window);
    // The target in the answer is the one the window itself reports, so a caller can go on using
    // it without listing the windows again.
    EXPECT_EQ(window->controller().agentWindowTargetID(),
              std::string(first["summary"]["targetID"]));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->controller().timelineEditorStore()->project().packageURL,
              std::filesystem::path(path("Moved.vexelo")));
    EXPECT_FALSE(std::filesystem::exists(path("Read.vexelo")));
    // One read at the old path and one at the new. A third would mean that something had gone back
    // to the old path.
    EXPECT_EQ(reads.load(), 2) << "read again at its new path";
    EXPECT_EQ(projectWindowsNamed("Moved"), 1);
    EXPECT_EQ(projectWindowsNamed("Read"), 0);
    // The window owns the package, so no separate session may exist beside it. Two owners could
    // each save their own state over the other's.
    EXPECT_EQ(sessions.sessionTargetForPackage(path("Moved.vexelo")), std::nullopt);

    // Open, with an edit not yet saved: the window saves it, the answer names the window at once,
    // and a call on the window meanwhile answers once it has the moved package.
    EXPECT_EQ(heldApp.openProjectWindow(QString::fromStdString(path("Open.vexelo"))), nullptr);
    ASSERT_TRUE(opened(path("Open.vexelo")));
    const std::string openTarget =
        heldApp.projectWindow(QString::fromStdString(path("Open.vexelo")))
            ->controller()
            .agentWindowTargetID();
    std::optional<std::string> edited;
    // Adds a chapter through the agent without saving it. The chapter lives only in the window's
    // state until the rename makes the window save.
    call("vexelo_apply_edit_plan",
         {{"target", openTarget},
          {"dryRun", false},
          {"plan",
           {{"version", 2},
            {"operations", {{{"type", "addChapter"}, {"time", 0.5}, {"title", "Kept"}}}}}}},
         edited);
    ASSERT_TRUE(processEventsUntil([&] { return edited.has_value(); }));
    ASSERT_NE(edited->front(), '!') << *edited;
    std::optional<std::string> moved;
    call("vexelo_rename_project", rename(path("Open.vexelo"), path("Renamed.vexelo")), moved);
    // Checked without processing events, unlike the first case: with the package already read, the
    // rename has nothing to wait for and answers within the call.
    ASSERT_TRUE(moved);
    ASSERT_NE(moved->front(), '!') << *moved;
    const JSON second = parseJSONText(*moved);
    EXPECT_EQ(second["summary"]["targetID"], openTarget) << *moved;
    EXPECT_EQ(second["summary"]["packagePath"], path("Renamed.vexelo"));
    // The edit was unsaved just before the rename, so false here means that the save came as part
    // of it.
    EXPECT_EQ(second["summary"]["hasUnsavedChanges"], false);
    std::optional<std::string> timeline;
    call("vexelo_get_timeline", {{"target", openTarget}}, timeline);
    // The window may still be reading the package at its new path, so this answer is waited for.
    ASSERT_TRUE(processEventsUntil([&] { return timeline.has_value(); }));
    ASSERT_NE(timeline->front(), '!') << *timeline;
    const JSON read = parseJSONText(*timeline);
    EXPECT_EQ(read["summary"]["packagePath"], path("Renamed.vexelo")) << *timeline;
    EXPECT_EQ(read["chapters"].size(), 1u) << "the edit was saved before the move";
    ASSERT_TRUE(opened(path("Renamed.vexelo")));
    EXPECT_EQ(projectWindowsNamed("Renamed"), 1);
    EXPECT_EQ(projectWindowsNamed("Open"), 0);
    for (const char* name : {"Moved.vexelo", "Renamed.vexelo"})
        delete heldApp.projectWindow(QString::fromStdString(path(name)));
    std::filesystem::remove_all(folder);
}

// An agent's rename or copy with overwrite onto a package shown in a window with an unsaved edit:
// that window closes without saving, its target goes, and the answer says so; whatever the old
// window still does, its save and its Keep My Version, leaves the project that replaced its
// package as the agent put it there.
TEST_F(KelvarAppTest, AnAgentsCopyOrMoveOverAPackageShownInAWindowClosesThatWindowUnsaved) {
    const QString made = shellTestReadablePackage("Demo");
    ASSERT_FALSE(made.isEmpty()) << "ffmpeg made no movie";
    VexelProjectWindowRegistry& registry = VexelProjectWindowRegistry::shared();
    VexelAgentSessionManager::Environment environment;
    environment.windows = &registry;
    VexelAgentSessionManager sessions(std::move(environment));
    // This hook closes a window whose package is about to be replaced. Saving at that point would
    // write the old project's state into the package that takes its place.
    sessions.closeWindowsOfPackage = [this](const std::filesystem::path& package) {
        return app->closeProjectWindowWithoutSaving(QString::fromStdString(package.string()));
    };
    sessions.saveWindowOfPackage = [this](const std::filesystem::path& package) {
        return app->saveProjectWindowBeforeMove(QString::fromStdString(package.string()));
    };
    sessions.followPackageWindow = [this](const std::filesystem::path& from,
                                          const std::filesystem::path& to) {
        return app->followMovedPackage(QString::fromStdString(from.string()),
                                       QString::fromStdString(to.string()));
    };
    VexelAgentMethodServices bridge;
    bridge.sessions = &sessions;
    bridge.windows = &registry;
    // Unlike the callers in the tests above, this one waits for the answer and returns it. If none
    // comes, the fallback text begins with an exclamation mark, so callers treat it as an error
    // and may still read its first character.
    const auto call = [&](const std::string& method, const JSON& params) {
        std::optional<std::string> answer;
        dispatchAgentMethod(bridge, method, VexelJSONValue::fromJSON(JSONReader(params)),
                            [&answer](VexelAgentDispatchOutcome outcome) {
                                answer = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                                       : outcome.resultValue().toJSON().dump();
                            });
        EXPECT_TRUE(processEventsUntil([&] { return answer.has_value(); })) << method;
        return answer.value_or("!(no answer)");
    };
    // The files of a package and their bytes.
    const auto contents = [](const std::filesystem::path& package) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(package))
            if (entry.is_regular_file()) {
                QFile file(QString::fromStdString(entry.path().string()));
                file.open(QIODevice::ReadOnly);
                files[std::filesystem::relative(entry.path(), package).string()] =
                    file.readAll().toStdString();
            }
        return files;
    };

    // Rename and duplicate take the same path over an existing package but differ in what becomes
    // of the source, so the same steps run for both, each in a fresh folder.
    for (const char* method : {"vexelo_rename_project", "vexelo_duplicate_project"}) {
        SCOPED_TRACE(method);
        const std::filesystem::path folder = shellTestFolder("agent-overwrite").toStdString();
        const std::filesystem::path from = folder / "A.vexelo", onto = folder / "B.vexelo";
        for (const auto& package : {from, onto})
            std::filesystem::copy(made.toStdString(), package,
                                  std::filesystem::copy_options::recursive);
        // A's own edit, saved: the project that replaces B's.
        const std::string sessionA =
            parseJSONText(call("vexelo_open_project", {{"path", from.string()}}))["targetID"];
        const JSON plan = {
            {"version", 2},
            {"operations", {{{"type", "addChapter"}, {"time", 0.5}, {"title", "A"}}}}};
        ASSERT_NE(call("vexelo_apply_edit_plan",
                       {{"target", sessionA}, {"dryRun", false}, {"plan", plan}})
                      .front(),
                  '!');
        // A's chapter is saved so that it is part of the files that replace B. The title "A" is
        // later looked for in the placed session file as the mark of the right project.
        ASSERT_NE(call("vexelo_save_project", {{"target", sessionA}}).front(), '!');

        EXPECT_EQ(app->openProjectWindow(QString::fromStdString(onto.string())), nullptr);
        ASSERT_TRUE(processEventsUntil([&] {
            EditorWindowView* shown = app->projectWindow(QString::fromStdString(onto.string()));
            return shown && shown->controller().hasProject();
        }));
        const QPointer<EditorWindowView> old =
            app->projectWindow(QString::fromStdString(onto.string()));
        const std::string oldTarget = old->controller().agentWindowTargetID();
        // Leaves the window of B with an unsaved change. Were the old window to save it after the
        // replacement, the comparison of the files would show it.
        old->controller().timelineEditorStore()->apply(TimelineEditOperation::SetMasterVolume{0.3});

        // The two methods name their source differently: the rename takes source, the duplicate
        // sourcePath.
        const bool renames = std::string(method) == "vexelo_rename_project";
        const JSON params = renames ? JSON{{"source", from.string()},
                                           {"destinationPath", onto.string()},
                                           {"overwrite", true}}
                                    : JSON{{"sourcePath", from.string()},
                                           {"destinationPath", onto.string()},
                                           {"overwrite", true}};
        const std::string answer = call(method, params);
        ASSERT_NE(answer.front(), '!') << answer;
        // Taken right after the answer and before the old window is made to save, so it records
        // exactly what the agent put there.
        const std::map<std::string, std::string> placed = contents(onto);
        ASSERT_TRUE(placed.contains("timeline.session.json"));
        EXPECT_NE(placed.at("timeline.session.json").find("\"A\""), std::string::npos);
        // What the old window would still do, before it is deleted.
        if (old) {
            EXPECT_FALSE(old->isVisible());
            // Provokes the write that could do harm. The writer works in the background, so the
            // test waits until it is idle before the files are compared.
            old->controller().persistSession();
            old->controller().sessionWriter().waitUntilIdle();
            // The event loop brings the save's outcome, and deletes a closed window.
            QCoreApplication::processEvents();
        }
        // The window is tested again because processing events may have deleted it. Keeping its
        // own version is the one action meant to win over what is on disk, so it is the hardest
        // trial for the replaced package.
        if (old && old->controller().sessionConflict()) {
            old->controller().keepOwnSessionVersion();
            old->controller().sessionWriter().waitUntilIdle();
        }
        EXPECT_EQ(contents(onto), placed) << "the replaced window wrote into what replaced it";

        const JSON summary = parseJSONText(answer)["summary"];
        EXPECT_NE(summary["targetID"], oldTarget) << answer;
        // No window shows the package any more, so the answer has to name a session and not the
        // target of the window that was closed.
        EXPECT_EQ(summary["targetKind"], "session") << answer;
        EXPECT_EQ(summary["hasUnsavedChanges"], false);
        const std::vector<std::string> warnings = summary["warnings"];
        EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                            "The project window that showed '" + onto.string() +
                                "' was closed without saving, because the project it showed "
                                "was replaced."),
                  warnings.end())
            << answer;
        EXPECT_EQ(app->projectWindow(QString::fromStdString(onto.string())), nullptr);
        // The old target must give an error. If it still resolved, a caller could edit the new
        // project while meaning the old one.
        EXPECT_TRUE(call("vexelo_get_project_summary", {{"target", oldTarget}}).starts_with("!"));
        const JSON timeline =
            parseJSONText(call("vexelo_get_timeline", {{"target", summary["targetID"]}}));
        ASSERT_EQ(timeline["chapters"].size(), 1u) << timeline.dump();
        EXPECT_EQ(timeline["chapters"][0]["title"], "A");
        // A rename takes the source away and a duplicate leaves it, so the source exists exactly
        // when the method is not the rename.
        EXPECT_EQ(std::filesystem::exists(from), !renames);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(old) << "closed, and deleted as a closed window is";
        std::filesystem::remove_all(folder);
    }
}

// The alert that says which handed packages are not there, or none.
QMessageBox* missingProjectAlert() {
    // Finds the alert by its object name among the top-level widgets. Hidden ones do not count, so
    // a dismissed alert that has not been deleted is not taken for a new one.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "missingProjectAlert" && widget->isVisible())
            return qobject_cast<QMessageBox*>(widget);
    return nullptr;
}

// A handed package opens its own window at once, noted as recent once read; a list that names
// none brings up the recording window.
TEST_F(KelvarAppTest, HandedPackagesOpenTheirWindowsAndAnEmptyListTheRecordingWindow) {
    const QString demo = shellTestReadablePackage("Demo");
    ASSERT_FALSE(demo.isEmpty()) << "ffmpeg made no movie";
    app->openURLs({});
    EXPECT_EQ(recordingWindowOpens, 0) << "nothing was handed";
    // A file inside the package and the package itself are handed over together. Both lead to one
    // package, so there is one window and one recent entry.
    app->openURLs({demo + "/recording.mov", demo});
    EXPECT_TRUE(app->isOpeningProjectWindow(demo));
    ASSERT_TRUE(processEventsUntil([&] { return !app->isOpeningProjectWindow(demo); }));
    EXPECT_EQ(recent, std::vector<QString>{demo}) << "noted once read";
    EXPECT_TRUE(MenuBarState::shared().pendingProjectURLs().empty());
    EXPECT_EQ(recordingWindowOpens, 0);
    EXPECT_FALSE(missingProjectAlert());
    delete app->projectWindow(demo);
}

// What a launch names that is no project opens no window and is not noted: the alert says why,
// over the recording window, which comes up when nothing else shows. Only a movie is told how it
// becomes a project, and only a package opened here before is told it went away.
TEST_F(KelvarAppTest, WhatIsNoProjectOrNoLocalFileIsToldWithWhy) {
    const QString demo = shellTestReadablePackage("Demo");
    ASSERT_FALSE(demo.isEmpty()) << "ffmpeg made no movie";
    const QString folder = shellTestFolder("handed-kinds");
    ASSERT_TRUE(QDir().mkpath(folder + "/Plain"));
    // The file holds plain text under a movie's name, so the hint about movies cannot depend on
    // the content being playable.
    QFile movie(folder + "/Export.mov");
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.write("not much of a movie");
    movie.close();
    // This package counts as opened before but is never created. The Gone rows name paths that are
    // equally absent but unknown, and only this one may be told that it went away.
    knownPackages = {folder + "/Was.vexelo"};
    const QString notAProject = "It is not a Vexelo project";
    const QString movieHint = "A movie becomes one with File > New Project from Video.";
    const QString notLocal = "Vexelo opens only local files";
    const QString wentAway = "Nothing is there any more";
    const QString couldNot = "Could not open project at '";
    const QString nothing = "Project package does not exist at '";
    struct Row {
        QString argument;
        // What the alert names, and how; empty: no alert, the package opens.
        QString named;
        QString line;
        // What its reason says (empty: nothing), and must not.
        QString why;
        QString notSaid;
    };
    // Each row pairs the reason that must be given with one that must not. Export.mov exists, so
    // it could not be opened and gets the movie hint; Gone.mov does not exist, so the alert says
    // only that, with no reason. The second row gives the same movie as a file URI and expects the
    // plain path in the text, while URIs of other hosts or schemes are named as they came.
    const Row rows[] = {
        {folder + "/Export.mov", folder + "/Export.mov", couldNot, movieHint, wentAway},
        {"file://" + folder + "/Export.mov", folder + "/Export.mov", couldNot, movieHint, wentAway},
        {folder + "/Plain", folder + "/Plain", couldNot, notAProject, movieHint},
        {folder + "/Gone.mov", folder + "/Gone.mov", nothing, {}, wentAway},
        {folder + "/Gone.vexelo", folder + "/Gone.vexelo", nothing, {}, wentAway},
        {folder + "/Was.vexelo", folder + "/Was.vexelo", nothing, wentAway, notAProject},
        {"sftp://host.example/home/u/Demo.vexelo", "sftp://host.example/home/u/Demo.vexelo",
         couldNot, notLocal, wentAway},
        {"file://host.example/home/u/Demo.vexelo", "file://host.example/home/u/Demo.vexelo",
         couldNot, notLocal, wentAway},
        {"Relative.vexelo", "Relative.vexelo", couldNot, notLocal, wentAway},
        {demo + "/recording.mov", {}, {}, {}, {}},
    };
    for (const Row& row : rows) {
        app->openURLs({row.argument});
        QMessageBox* alert = missingProjectAlert();
        // The count stays at 1 over all rows: the first brings up the recording window, and the
        // later ones find it already showing.
        EXPECT_EQ(recordingWindowOpens, 1)
            << "opened once, for the first: " << row.argument.toStdString();
        if (row.named.isEmpty()) {
            EXPECT_FALSE(alert) << row.argument.toStdString();
            // The last row's package opens normally, and its window is deleted so that it does not
            // stay among the top-level widgets.
            ASSERT_TRUE(processEventsUntil([&] { return !app->isOpeningProjectWindow(demo); }));
            delete app->projectWindow(demo);
            continue;
        }
        ASSERT_TRUE(alert) << row.argument.toStdString();
        EXPECT_EQ(alert->text(), row.line + row.named + "'.");
        if (row.why.isEmpty())
            EXPECT_TRUE(alert->informativeText().isEmpty())
                << alert->informativeText().toStdString();
        // With an empty reason this holds for any text, since every string contains the empty one.
        // The branch above covers those rows by requiring that nothing is said.
        EXPECT_TRUE(alert->informativeText().contains(row.why))
            << alert->informativeText().toStdString();
        EXPECT_FALSE(alert->informativeText().contains(row.notSaid))
            << alert->informativeText().toStdString();
        // The text contains a path from outside, and plain text keeps any markup in a file name
        // from being interpreted.
        EXPECT_EQ(alert->textFormat(), Qt::PlainText);
        EXPECT_FALSE(alert->isModal());
        // Deleted within the loop, so that the next row finds its own alert and not this one.
        delete alert;
    }
    EXPECT_EQ(recent, std::vector<QString>{demo}) << "only the package was noted";
    EXPECT_EQ(projectWindowsNamed("Export"), 0);
    EXPECT_EQ(projectWindowsNamed("Plain"), 0);

    // Several at once: each named, each reason said once.
    app->openURLs({folder + "/Export.mov", "sftp://h/A.vexelo", folder + "/Plain"});
    QMessageBox* alert = missingProjectAlert();
    ASSERT_TRUE(alert);
    // Three arguments give three lines, but the movie and the plain folder share the reason that
    // they are no project, which is therefore stated once.
    EXPECT_EQ(alert->text().count("Could not open project at"), 3);
    EXPECT_EQ(alert->informativeText().count(notAProject), 1);
    EXPECT_EQ(alert->informativeText().count(movieHint), 1);
    EXPECT_EQ(alert->informativeText().count(notLocal), 1);
    delete alert;
    QDir(folder).removeRecursively();
}

// A cold launch with an exported movie (the desktop entry hands it over) shows the recording
// window and says why the movie did not open.
TEST_F(KelvarAppTest, ALaunchWithAMovieShowsTheRecordingWindowAndSaysWhy) {
    const QString folder = shellTestFolder("launch-movie");
    QFile movie(folder + "/Export.mov");
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.write("not much of a movie");
    movie.close();
    // Passes the movie to start instead of openURLs, so the whole launch is tested: the recording
    // window must open once, not once for the launch and again for the alert.
    app->start({folder + "/Export.mov"});
    EXPECT_EQ(recordingWindowOpens, 1);
    QMessageBox* alert = missingProjectAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "Could not open project at '" + folder + "/Export.mov'.");
    EXPECT_TRUE(alert->informativeText().startsWith("It is not a Vexelo project"));
    delete alert;
    QDir(folder).removeRecursively();
}

// A handed package that is not there (an old entry of the desktop's recent files) opens no
// window and is not noted: an alert names it over the recording window. One that is there but
// cannot be read opens its window with the reason, and is not noted either.
TEST_F(KelvarAppTest, AHandedPackageThatIsNotThereOpensNoWindowAndIsNotNoted) {
    const QString folder = shellTestFolder("handed-missing");
    const QString gone = folder + "/Gone.vexelo";
    const QString empty = folder + "/Empty.vexelo";
    // An existing folder with nothing in it passes the check that the package is there and then
    // fails to be read. That separates the two cases: the missing one gets an alert, this one a
    // window with the reason.
    ASSERT_TRUE(QDir().mkpath(empty));
    app->openURLs({gone});
    EXPECT_FALSE(app->isOpeningProjectWindow(gone));
    EXPECT_EQ(app->projectWindow(gone), nullptr);
    EXPECT_EQ(projectWindowsNamed("Gone"), 0);
    EXPECT_EQ(recordingWindowOpens, 1) << "the launch shows Vexelo all the same";
    QMessageBox* alert = missingProjectAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "Project package does not exist at '" + gone + "'.");
    EXPECT_FALSE(alert->isModal());
    delete alert;

    app->openURLs({empty});
    ASSERT_TRUE(processEventsUntil([&] { return !app->isOpeningProjectWindow(empty); }));
    EditorWindowView* window = app->projectWindow(empty);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return window->errorAlert() != nullptr; }));
    EXPECT_TRUE(window->errorAlert()->text().startsWith("Failed to open project: "));
    EXPECT_TRUE(recent.empty()) << "a package that failed to open was noted";
    EXPECT_FALSE(missingProjectAlert());
    delete window;
    QDir(folder).removeRecursively();
}

// A launch with a package maps its project window alone; the recording window, which used to
// lie behind it, comes up once the last project window closes, even with nothing else to show
// Vexelo (no quit then).
TEST_F(KelvarAppTest, ALaunchWithAPackageOpensItsWindowAloneAndTheRecordingWindowAfterIt) {
    const QString demo = shellTestReadablePackage("Demo");
    ASSERT_FALSE(demo.isEmpty()) << "ffmpeg made no movie";
    // With no notification area, closing the last window would normally quit. That makes this the
    // strict case: the recording window has to come up instead.
    trayAvailable = false;
    int quits = 0;
    QObject::connect(app.get(), &KelvarApp::quitRequested, [&quits] { ++quits; });
    app->start({demo});
    EXPECT_TRUE(app->isOpeningProjectWindow(demo));
    ASSERT_TRUE(processEventsUntil([&] { return !app->isOpeningProjectWindow(demo); }));
    const QPointer<EditorWindowView> window = app->projectWindow(demo);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // At this point the recording window must not have been opened at all, not even behind the
    // project window.
    EXPECT_EQ(recordingWindowOpens, 0);
    EXPECT_EQ(recent, std::vector<QString>{demo});
    window->close();
    // The event loop has to run after the close before the recording window comes up, so the test
    // waits for it and only then checks that no quit was asked for.
    EXPECT_TRUE(processEventsUntil([&] { return recordingWindowOpens == 1; }));
    EXPECT_EQ(quits, 0);
    // Closing may already have deleted the window. The guarded pointer is then null and the delete
    // does nothing.
    delete window.data();
}

TEST_F(KelvarAppTest, TheUITestFixtureOpensOncePerRecordingWindow) {
    KelvarLaunchEnvironment::setCurrent(
        {{"Vexelo", "-uiTesting"}, {{"VEXEL_UI_TEST_PROJECT_PATH", "/tmp/Fixture.vexelo"}}});
    // Two calls in a row meet the fixture first unopened and then being read. The second must not
    // start another open.
    app->openRecordingWindow();
    app->openRecordingWindow();
    ASSERT_TRUE(
        processEventsUntil([&] { return !app->isOpeningProjectWindow("/tmp/Fixture.vexelo"); }));
    EditorWindowView* fixture = app->projectWindow("/tmp/Fixture.vexelo");
    ASSERT_NE(fixture, nullptr);
    // The fixture window is removed so that the next call could open it again if it only checked
    // for an existing window. It must remember that this recording window has already had its
    // turn.
    delete fixture;
    app->openRecordingWindow();
    EXPECT_EQ(app->projectWindow("/tmp/Fixture.vexelo"), nullptr) << "once per recording window";

    // The test host's keys alone open nothing.
    delete recordingWindow;
    // The recording window was deleted just before, so a new one is made and the once-only rule no
    // longer stands in the way. The test host key marks a test launch, but only the argument opens
    // the fixture, so nothing may appear.
    KelvarLaunchEnvironment::setCurrent(
        {{"Vexelo"},
         {{"XCTestBundlePath", ""}, {"VEXEL_UI_TEST_PROJECT_PATH", "/tmp/Fixture.vexelo"}}});
    app->openRecordingWindow();
    EXPECT_EQ(app->projectWindow("/tmp/Fixture.vexelo"), nullptr);
}

// Without a notification area nothing shows Vexelo once its windows are closed: closing the
// last one quits, and only then.
TEST_F(KelvarAppTest, WithoutANotificationAreaClosingTheLastWindowQuits) {
    int quits = 0;
    QObject::connect(app.get(), &KelvarApp::quitRequested, [&quits] { ++quits; });
    // Several passes, so that events which themselves post further events are dealt with as well.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    // A recording window closed while it records only hides; with nothing else to show it
    // again it goes to the taskbar, and the recording goes on.
    trayAvailable = false;
    // The recording flag is set before the close, because it decides whether the window is kept
    // for the recording or counts as closed.
    MenuBarState::shared().setIsRecording(true);
    app->openRecordingWindow();
    recordingWindow->close();
    settle();
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(recordingWindow->isMinimized());
    MenuBarState::shared().setIsRecording(false);
    recordingWindow->showNormal();

    // The same closes run with and without a tray. Only the last close without a tray may quit;
    // the counter is set to 0 for each run so that the two do not mix.
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "with a notification area" : "without one");
        trayAvailable = tray;
        quits = 0;
        app->openRecordingWindow();
        QPointer<QWidget> shortcuts = app->openKeyboardShortcutsWindow();
        // The recording window is closed while the shortcuts window is still open, so this close
        // is not the last and must not quit in either run.
        recordingWindow->close();
        settle();
        EXPECT_EQ(quits, 0) << "another window is still shown";
        shortcuts->close();
        settle();
        EXPECT_EQ(quits, tray ? 0 : 1);
        delete shortcuts.data();
    }
}

TEST_F(KelvarAppTest, EveryWindowCarriesTheMainMenuWithItsKeys) {
    app->openRecordingWindow();
    QMenuBar* bar = recordingWindow->menuBar();
    std::vector<QString> titles;
    for (QAction* action : bar->actions()) titles.push_back(action->text());
    EXPECT_EQ(titles, (std::vector<QString>{"Vexelo", "File", "Help", "Appearance", "Agent API"}));
    auto* help = bar->findChild<QMenu*>("Help");
    ASSERT_NE(help, nullptr);
    // Qt takes a single ampersand in a menu title as the mark of a shortcut letter, so a visible
    // one is written twice.
    EXPECT_EQ(help->actions()[0]->text(), QStringLiteral("Setup && Permissions…"));
    EXPECT_EQ(help->actions()[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Slash));
    auto* vexelo = bar->findChild<QMenu*>("Vexelo");
    EXPECT_FALSE(vexelo->actions()[1]->isEnabled()) << "no update feed configured";
    // Appearance marks the current theme, and the mark follows the theme, however chosen.
    auto* appearance = bar->findChild<QMenu*>("Appearance");
    ASSERT_NE(appearance, nullptr);
    // Returns the titles of all checked entries, not just the first, so that two marks at once
    // would fail the comparison. It also checks that every entry can carry a mark.
    const auto checkedThemes = [appearance] {
        QStringList checked;
        for (QAction* action : appearance->actions()) {
            EXPECT_TRUE(action->isCheckable()) << action->text().toStdString();
            if (action->isChecked()) checked << action->text();
        }
        return checked;
    };
    EXPECT_EQ(checkedThemes(), QStringList{kelvarThemeTitle(KelvarThemeID::graphiteLime)});
    // Sets the theme in the store and not through the menu, which shows that the mark follows the
    // store.
    themeStore.setSelectedThemeID(KelvarThemeID::roseTerminal);
    EXPECT_EQ(checkedThemes(), QStringList{kelvarThemeTitle(KelvarThemeID::roseTerminal)});
    // Choosing the shortcut reference opens its window, once.
    help->actions()[1]->trigger();
    // Triggered a second time while the window is open; the existing window must be used again.
    help->actions()[1]->trigger();
    int shortcutWindows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<TimelineKeyboardShortcutsWindow*>(top) && top->isVisible())
            ++shortcutWindows;
    EXPECT_EQ(shortcutWindows, 1);
    // Deleting a window deletes its menus, which are top-level widgets too.
    std::vector<QPointer<QWidget>> windows;
    // The windows are collected before any is deleted, because each deletion also removes menus
    // from the list of top-level widgets. Guarded pointers turn null if one window's deletion
    // takes another along.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<TimelineKeyboardShortcutsWindow*>(top)) windows.emplace_back(top);
    for (const QPointer<QWidget>& window : windows) delete window.data();
}

TEST_F(KelvarAppTest, TheStatusMenuFollowsTheRecordingState) {
    app->start();
    // The icon waits for the first window's paint: it may wait on the session bus.
    EXPECT_EQ(app->statusItem(), nullptr);
    EXPECT_TRUE(processEventsUntil([&] { return app->statusItem() != nullptr; }));
    EXPECT_TRUE(recordingWindow->isVisible());
    QMenu* menu = app->statusMenu();
    // Gives an empty result when no item has the title. That equals neither true nor false, so a
    // missing or renamed item fails the check in both directions.
    auto enabledOf = [&](const QString& title) {
        for (QAction* action : menu->actions())
            if (action->text() == title) return std::optional<bool>(action->isEnabled());
        return std::optional<bool>();
    };
    MenuBarState& state = MenuBarState::shared();
    state.setCanStartRecording(true);
    EXPECT_EQ(enabledOf("Start Recording"), true);
    EXPECT_EQ(enabledOf("Stop Recording"), false);
    EXPECT_FALSE(app->statusImage().image.isNull());
    EXPECT_TRUE(app->statusImage().isTemplate);
    // No events are processed between the state changes and the checks, so the menu and the icon
    // have to follow each change at once.
    state.setCanStartRecording(false);
    state.setIsRecording(true);
    EXPECT_EQ(enabledOf("Start Recording"), false);
    EXPECT_EQ(enabledOf("Pause Recording"), true);
    EXPECT_FALSE(app->statusImage().isTemplate) << "recording shows the coloured icon";
    state.setIsPaused(true);
    EXPECT_EQ(enabledOf("Resume Recording"), true);
    // A paused recording shows the icon at full strength, the resting value of the pulse, instead
    // of wherever the swing had stopped.
    EXPECT_EQ(app->pulse().opacity(), 1.0);
    state.setIsPaused(false);
    state.setIsRecording(false);
    EXPECT_TRUE(app->statusImage().isTemplate);
    EXPECT_FALSE(app->pulse().isTimerRunning());
}

TEST(TimelineKeyboardShortcutsView, RowsDividersAndTheKeyColumn) {
    ensureShellTestApplication();
    TimelineKeyboardShortcutsView view;
    const auto g = view.geometry(560);
    ASSERT_EQ(g.sections.size(), 4u);
    EXPECT_FALSE(g.sections[0].rows[0].hasDivider);
    std::vector<bool> tools;
    for (const auto& row : g.sections[1].rows) tools.push_back(row.hasDivider);
    // A divider follows each row but the last, so five rows give four true values and one false.
    EXPECT_EQ(tools, (std::vector<bool>{true, true, true, true, false}));
    // The action column starts after the 150-point key column, wherever the keys end.
    for (const auto& section : g.sections)
        for (const auto& row : section.rows) {
            // The key column starts at 24 plus 14, or 38, and is 150 wide, so it ends at 188.
            // Another 14 of space puts the action text at 202.
            EXPECT_DOUBLE_EQ(row.action.left(), 24 + 14 + 150 + 14);
            // The last key cap must end by 188, or the keys would run into the gap before the
            // action text.
            EXPECT_LE(row.keyCaps.back().right(), 24 + 14 + 150);
            EXPECT_DOUBLE_EQ(row.keyCaps.front().height(), 24);
        }
    // Narrower than 520 lays out as 520; wrapping a long action only makes its row taller.
    EXPECT_EQ(view.geometry(300).height, view.geometry(520).height);
    // More width can only remove line breaks, so the narrow layout is at least as tall. The two
    // are equal if no action wraps at 520.
    EXPECT_GE(view.heightForWidth(520), view.heightForWidth(900));
}

TEST(TimelineKeyboardShortcutsView, TheWindowStopsAtItsMinimumAndScrolls) {
    ensureShellTestApplication();
    TimelineKeyboardShortcutsWindow window;
    EXPECT_EQ(window.windowTitle(), "Timeline Keyboard Shortcuts");
    EXPECT_EQ(window.size(), QSize(560, 640));
    EXPECT_EQ(window.minimumSize(), QSize(520, 560));
    window.show();
    window.resize(520, 560);
    // The view is given its size when the resize is processed, so events run before its height is
    // measured.
    QApplication::processEvents();
    EXPECT_GT(window.view()->height(), 560) << "the content is taller and scrolls";
}

}  // namespace vexelo::kelvar_app_tests
