/*
 * Drives KelvarApp::quit() with edited editor stores and replaced services, and checks what gets
 * saved, what is asked and when quitRequested is emitted. The app is handed no store: the tests
 * put theirs into the shared VexelProjectWindowRegistry, and the quit is expected to save them
 * from there. A save is recognised by the store's last saved revision catching up with its
 * project's revision. The later tests add a take that is still being finished, which delays the
 * save and the signal until its callback runs or a limit passes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QObject>
#include <QTest>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../ShellTestApplication.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/App/Shell/State/AppUpdater.h"
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/Views/KelvarApp.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo::kelvar_quit_tests {

class KelvarQuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureShellTestApplication();
        folder = shellTestFolder("quit");
        // Only this package gets a folder. Missing.vexelo is never created, which is what makes
        // its save fail.
        QDir().mkpath(folder + "/Saved.vexelo");
        KelvarBundleInfo::setLookup([](const QString&) { return QVariant(); });
        updater = std::make_unique<AppUpdater>();
    }
    void TearDown() override {
        // The registry is shared by the whole process, so an entry left here would count as an
        // open editor in the next test's quit. Both ids are removed, whichever the test used.
        VexelProjectWindowRegistry::shared().unregister("window:saved");
        VexelProjectWindowRegistry::shared().unregister("window:missing");
        KelvarBundleInfo::setLookup({});
        QDir(folder).removeRecursively();
    }

    // The registry receives a raw pointer while the caller owns the store, so the result must be
    // kept alive for as long as a quit may save it. Changing the playhead through setProject
    // leaves the store with a revision that is not saved yet.
    std::unique_ptr<TimelineEditorStore> openEditor(const QString& package, const char* id) {
        TimelineProject project;
        project.packageURL = package.toStdString();
        auto store = std::make_unique<TimelineEditorStore>(project);
        TimelineProject changed = store->project();
        changed.playhead = 3;
        store->setProject(changed);
        VexelProjectWindowRegistry::shared().registerWindow(id, store.get(), &window, "Project");
        return store;
    }

    // Quits with `answer` to the question; returns (asked, quit).
    std::pair<int, bool> quitAnswering(bool answer) {
        int asked = 0;
        KelvarApp::Services services;
        services.confirmQuitWithUnsavedEditors = [&](const QString& failures) {
            ++asked;
            lastFailures = failures;
            return answer;
        };
        KelvarApp app(std::move(services), *updater, themeStore);
        bool quit = false;
        QObject::connect(&app, &KelvarApp::quitRequested, [&] { quit = true; });
        // EXPECT_EQ takes its arguments by reference and compares them after both are evaluated,
        // so `quit` is read once app.quit() has returned and the signal, if any, has set it.
        EXPECT_EQ(app.quit(), quit);
        return {asked, quit};
    }

    QString folder;
    // Text of the latest question; it keeps its old value when a quit asks nothing.
    QString lastFailures;
    QObject window;
    KelvarThemeStore themeStore{false, KelvarThemeID::graphiteLime};
    std::unique_ptr<AppUpdater> updater;
};

TEST_F(KelvarQuitTest, QuittingSavesEveryOpenEditorFirst) {
    auto store = openEditor(folder + "/Saved.vexelo", "window:saved");
    // The answer would refuse the quit if it were asked for, so (0, true) shows that the question
    // was skipped.
    EXPECT_EQ(quitAnswering(false), std::make_pair(0, true)) << "nothing failed: nothing to ask";
    EXPECT_TRUE(QFile::exists(folder + "/Saved.vexelo/timeline.session.json"));
    EXPECT_EQ(store->lastSavedRevision(), store->project().revision);
}

TEST_F(KelvarQuitTest, AFailedSaveAsksAndCancellingKeepsVexeloRunning) {
    auto saved = openEditor(folder + "/Saved.vexelo", "window:saved");
    auto missing = openEditor(folder + "/Missing.vexelo", "window:missing");
    EXPECT_EQ(quitAnswering(false), std::make_pair(1, false));
    // "Project" is the title openEditor registers, so the failure text names the window.
    EXPECT_TRUE(lastFailures.startsWith("Project: ")) << lastFailures.toStdString();
    EXPECT_NE(missing->lastSavedRevision(), missing->project().revision);
    EXPECT_EQ(saved->lastSavedRevision(), saved->project().revision);
    // The package is still missing, so this second quit fails to save again, asks once more and
    // goes through on the answer. The count is 1, not 2, because each call builds a new app and
    // counter.
    EXPECT_EQ(quitAnswering(true), std::make_pair(1, true));
}

// A take still being finished holds the quit, and the editors' save, until it has ended; a
// second quit meanwhile neither starts another wait nor cuts this one short.
TEST_F(KelvarQuitTest, AQuitWaitsForTheTakeToFinishBeforeSavingAndQuitting) {
    auto store = openEditor(folder + "/Saved.vexelo", "window:saved");
    int asked = 0;
    std::function<void()> finished;
    KelvarApp::Services services;
    services.finishRecording = [&](std::function<void()> done) {
        ++asked;
        finished = std::move(done);
        // True announces that `done` will follow later; the test keeps it and decides when the
        // take ends.
        return true;
    };
    KelvarApp app(std::move(services), *updater, themeStore);
    bool quit = false;
    QObject::connect(&app, &KelvarApp::quitRequested, [&] { quit = true; });
    // True here means the quit was accepted, not that it has happened: quitRequested comes later.
    EXPECT_TRUE(app.quit());
    EXPECT_TRUE(app.quit());
    QTest::qWait(50);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(quit);
    EXPECT_NE(store->lastSavedRevision(), store->project().revision) << "saved before the take";
    ASSERT_TRUE(finished);
    finished();
    // No event loop turn lies between the callback and these checks, so the save and the signal
    // must both happen inside finished().
    EXPECT_TRUE(quit);
    EXPECT_EQ(store->lastSavedRevision(), store->project().revision);
}

// A take whose stop never ends keeps Vexelo only as long as the limit; nothing to finish, no wait.
TEST_F(KelvarQuitTest, ATakeThatNeverFinishesHoldsTheQuitOnlyUntilTheLimit) {
    for (const bool takeRuns : {true, false}) {
        SCOPED_TRACE(takeRuns ? "a take that never ends" : "no take");
        KelvarApp::Services services;
        // The callback is dropped, so with a running take nothing but the limit can end the wait.
        // Without a take the quit completes before quit() returns.
        services.finishRecording = [takeRuns](std::function<void()>) { return takeRuns; };
        services.recordingFinishLimit = std::chrono::milliseconds(100);
        KelvarApp app(std::move(services), *updater, themeStore);
        bool quit = false;
        QObject::connect(&app, &KelvarApp::quitRequested, [&] { quit = true; });
        EXPECT_TRUE(app.quit());
        EXPECT_EQ(quit, !takeRuns);
        EXPECT_TRUE(QTest::qWaitFor([&] { return quit; }, 5000));
    }
}

// The limit's line says what the quit leaves unfinished: the take's stop, or only a finished
// movie's index.
TEST_F(KelvarQuitTest, AQuitPastTheLimitLogsWhatItLeavesUnfinished) {
    struct Row {
        bool stopping;
        const char* said;
        const char* notSaid;
    };
    const Row rows[] = {
        {true, "the session file only what the start wrote", "being given its index"},
        {false, "a finished movie was still being given its index", "what the start wrote"},
    };
    std::vector<std::string> logged;
    Logger::setSink([&logged](LogLevel, std::string_view, std::string_view message) {
        logged.emplace_back(message);
    });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.said);
        logged.clear();
        KelvarApp::Services services;
        services.finishRecording = [](std::function<void()>) { return true; };
        services.isStoppingRecording = [&row] { return row.stopping; };
        services.recordingFinishLimit = std::chrono::milliseconds(100);
        KelvarApp app(std::move(services), *updater, themeStore);
        bool quit = false;
        QObject::connect(&app, &KelvarApp::quitRequested, [&] { quit = true; });
        EXPECT_TRUE(app.quit());
        EXPECT_TRUE(QTest::qWaitFor([&] { return quit; }, 5000));
        std::string line;
        // The last matching message wins. If none was logged, `line` stays empty and the check for
        // `said` fails, which the check for `notSaid` alone would not notice.
        for (const std::string& message : logged)
            if (message.find("Vexelo quits though") != std::string::npos) line = message;
        EXPECT_NE(line.find(row.said), std::string::npos) << line;
        EXPECT_EQ(line.find(row.notSaid), std::string::npos) << line;
    }
    // The sink refers to the local `logged`, so it has to be removed before the test returns.
    Logger::setSink({});
}

}  // namespace vexelo::kelvar_quit_tests
