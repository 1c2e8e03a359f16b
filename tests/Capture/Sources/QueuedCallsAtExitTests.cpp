/*
 * Ends a QCoreApplication while answers from workers are still queued for the main thread, one
 * kind of work at a time, and expects exit code 0. A case starts its work on an AtExit and
 * returns, so its own handles are gone by then. endApplicationWithQueuedAnswers next waits for the
 * global thread pool, destroys the application and leaves the process. This runs in a death-test
 * child, since it would otherwise take the test runner down with it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cstdlib>
#include <functional>

#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "Vexelo/Capture/Sources/PermissionsCoordinator.h"
#include "Vexelo/Capture/Sources/WindowResizeHelperClient.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"

namespace vexelo {
namespace {

// Everything granted, asked of nothing outside the process.
class GrantingPlatform final : public PermissionPlatform {
public:
    bool preflightScreenCaptureAccess() override { return true; }
    bool requestScreenCaptureAccess() override { return true; }
    int captureAuthorizationStatus(CaptureMediaType) override { return captureStatusAuthorized; }
    bool requestCaptureAccess(CaptureMediaType) override { return true; }
    int checkListenEventAccess() override { return listenAccessGranted; }
    bool requestListenEventAccess() override { return true; }
    bool isProcessTrusted() override { return true; }
};

struct AtExit {
    QTemporaryDir dir;
    // Its initialiser reads dir, so dir must stay declared before it. Nothing creates the
    // no-helper path in that fresh folder.
    WindowResizeHelperClient helper{WindowResizeHelperClient::Options{
        (dir.path() + "/no-helper").toStdString(), std::chrono::seconds(2),
        [] { return std::optional<double>(800); }, std::string()}};

    // The environment carries the address of this object's helper, so the AtExit has to stay alive
    // for as long as the coordinator may use it.
    std::shared_ptr<PermissionsCoordinator> permissions(bool checksOnWorker) {
        PermissionsCoordinator::Environment environment{
            std::make_shared<GrantingPlatform>(), dir.path() + "/defaults.ini",
            (dir.path() + "/usage-events.jsonl").toStdString(), QStringList{"vexelo"}, &helper};
        environment.checksOnWorker = checksOnWorker;
        return PermissionsCoordinator::create(std::move(environment));
    }
};

// Starts the work, drops every hold the test has, lets the workers post their answers to the
// main thread and ends the application with those answers still queued: they hold the last
// references. The process ends only if the application's end gets through them.
[[noreturn]] void endApplicationWithQueuedAnswers(const std::function<void(AtExit&)>& start) {
    // QCoreApplication keeps references to argc and argv, so both live outside the block that owns
    // the application.
    int argc = 1;
    char name[] = "QueuedCallsAtExit";
    char* argv[] = {name, nullptr};
    {
        auto application = std::make_unique<QCoreApplication>(argc, argv);
        AtExit atExit;
        start(atExit);
        // Blocks without running the event loop, so what the workers posted to this thread stays
        // queued.
        QThreadPool::globalInstance()->waitForDone();
        // Reset by hand because leaving the block would destroy atExit first, as it is declared
        // later.
        application.reset();
    }
    // Skips static destructors and exit handlers, so the code 0 speaks for the block above alone.
    std::_Exit(0);
}

// A hang fails this by the test's own time limit.
TEST(QueuedCallsAtExit, TheApplicationEndsWhileQueuedAnswersHoldTheLastReferences) {
    // Runs the child by starting the test binary anew instead of continuing from a bare fork, so
    // it inherits no half-copied threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<std::pair<const char*, std::function<void(AtExit&)>>> cases = {
        {"a source listing whose callback holds the permissions",
         [](AtExit& atExit) {
             auto provider = CaptureSourceProvider::create(
                 std::make_shared<X11CaptureSourcePlatform>(":997", "vexelo"));
             // The closure owns the coordinator, and the provider is a local that goes when this
             // lambda returns.
             provider->refresh(true, [permissions = atExit.permissions(false)] {
                 permissions->noteScreenRecordingGranted();
             });
         }},
        {"a permission check on a worker",
         [](AtExit& atExit) { atExit.permissions(true)->refreshAsync(); }},
        {"a thumbnail being taken",
         [](AtExit&) {
             auto provider = CaptureSourceProvider::create(
                 std::make_shared<X11CaptureSourcePlatform>(":997", "vexelo"));
             CaptureSourceItem item;
             item.id = CaptureSourceType::window(5);
             provider->requestThumbnail(item);
         }},
    };
    for (const auto& [what, start] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EXIT(endApplicationWithQueuedAnswers(start), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace vexelo
