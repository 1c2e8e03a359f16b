#pragma once

// The agents' window commands as the recording window runs them: on a worker thread, so that
// their waits never hold the main thread, against the window's source list and capture engine
// (reached on the main thread, through the window's object) and the window helper. The answer
// goes back to the request on the main thread.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "Vexelo/App/WindowStaging/AgentWindowCommands.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"

namespace vexelo {

class CaptureEngine;
class CaptureSourceProvider;
class WindowResizeHelperClient;

inline constexpr const char* activatedWindowNotCapturableMessage =
    "The activated window is no longer available for capture.";

class RecordingWindowStagingSystem final : public WindowStagingSystem {
public:
    struct Services {
        // Main-thread object whose life bounds the engine and the list; work for them is
        // posted to it, and fails once it is gone.
        QObject* context = nullptr;
        CaptureEngine* engine = nullptr;
        std::weak_ptr<CaptureSourceProvider> provider;
        // Blocks; called on the worker.
        std::function<std::optional<CaptureContentFilter>(CaptureSourceType)> contentFilter;
        // None: the application's.
        const WindowResizeHelperClient* helper = nullptr;
        // Empty: $DISPLAY.
        std::string displayName;
    };

    explicit RecordingWindowStagingSystem(Services services);

    std::vector<CaptureSourceItem> refreshWindows() override;
    std::vector<CaptureSourceItem> minimizedWindows() override;
    std::vector<StagingScreen> screens() override;
    void revealWindow(const CaptureSourceItem& window) override;
    WindowResizeOutcome resizeWindow(const CaptureSourceItem& window,
                                     WindowResizePreset preset) override;
    WindowResizeOutcome moveWindow(const CaptureSourceItem& window,
                                   const CaptureSourceRect& frame) override;
    std::vector<std::uint32_t> stackingOrder() override;
    void raiseWindow(std::uint32_t window) override;
    RecordingState recordingState() override;
    std::optional<CaptureSourceItem> capturedWindow() override;
    void retargetCapture(const CaptureSourceItem& window) override;
    void recordWindowTake(const std::string& key, const std::string& label) override;
    std::chrono::steady_clock::time_point now() override;
    void sleep(std::chrono::milliseconds duration) override;

private:
    Services m_services;
    QPointer<QObject> m_context;
};

// The displays of an X session with the part of each that panels leave free; primary first.
std::vector<StagingScreen> x11StagingScreens(const std::string& displayName);

// Runs `command` on a worker thread and answers `request` with its result or its error on the
// main thread.
template <class Request, class Command>
void answerOnWorker(std::shared_ptr<WindowStagingSystem> system, std::shared_ptr<Request> request,
                    Command command) {
    std::thread([system = std::move(system), request = std::move(request),
                 command = std::move(command)]() mutable {
        std::function<void()> answer;
        try {
            answer = [request, result = command(*system, request->payload)]() mutable {
                request->resolve(std::move(result));
            };
        } catch (...) {
            answer = [request, error = std::current_exception()] { request->reject(error); };
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(answer),
                                  Qt::QueuedConnection);
    }).detach();
}

// Runs a blocking window-helper call on a worker thread; `done` gets its value or its error on
// the context's thread, and not at all once the context is gone.
template <class T>
void callWindowHelper(QObject* context, std::function<T()> call,
                      std::function<void(std::optional<T>, std::exception_ptr)> done) {
    QPointer<QObject> target(context);
    std::thread([target, call = std::move(call), done = std::move(done)]() mutable {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value = call();
        } catch (...) {
            error = std::current_exception();
        }
        // The context is looked at on the main thread only, where it may be deleted.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, done = std::move(done), value = std::move(value), error]() mutable {
                if (target) done(std::move(value), error);
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace vexelo
