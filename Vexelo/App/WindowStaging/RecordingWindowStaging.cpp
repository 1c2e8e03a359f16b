/*
 * Carries each window command call to the place that can serve it and blocks the calling worker
 * until the answer is there. Calls on the source list and the capture engine pass through
 * onMainThread, which posts the work, waits on a future and turns a vanished context into an
 * error. Calls on the window helper and the X server run directly on the calling thread. The
 * engine pointer and the weak provider are copied on the worker but used only in the posted work,
 * once the context is known to be alive.
 */
#include "Vexelo/App/WindowStaging/RecordingWindowStaging.h"

#include <atomic>
#include <future>

#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "Vexelo/Capture/Sources/WindowResizeHelperClient.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11Screens.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/WindowHelper/X11/X11WindowHelperSystem.h"

namespace vexelo {

namespace {

// Longer than any command's own deadline: a main thread that does not answer by then is stuck
// or gone.
constexpr auto mainThreadLimit = std::chrono::seconds(40);

// One text for three outcomes the caller cannot tell apart: the wait ran out, the context was
// gone, or the source list was gone.
constexpr const char* windowClosedMessage =
    "The recording window closed before the window command finished.";

// Runs `work` on the context's thread and waits for the value it hands to its callback. A
// context that is gone, or work that drops its callback, fails the wait.
template <class T>
T onMainThread(const QPointer<QObject>& context, std::function<void(std::function<void(T)>)> work) {
    // The posted closure and the callbacks made from it must be the only owners of the promise. A
    // copy kept in this function would stop it from breaking when the work is dropped, and the
    // worker would then sit out the full limit. Calling this on the main thread would also wait in
    // vain, since the queued work could not start.
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> future = promise->get_future();
    // The context is looked at on the main thread only, where it may be deleted; work for a
    // window that is gone is dropped, which breaks the promise.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [context, promise = std::move(promise), work = std::move(work)]() mutable {
            if (!context) return;
            // A promise may be settled once; a second set_value would throw. The exchange lets the
            // first answer win, so a callback that fires twice, or work that throws after it has
            // answered, changes nothing. It is atomic because the callback may come from another
            // thread.
            auto settled = std::make_shared<std::atomic_bool>(false);
            auto done = [promise, settled](T value) {
                if (!settled->exchange(true)) promise->set_value(std::move(value));
            };
            try {
                work(done);
            } catch (...) {
                if (!settled->exchange(true)) promise->set_exception(std::current_exception());
            }
        },
        Qt::QueuedConnection);
    // The limit holds for one call, not for a whole command. Running out of time does not withdraw
    // the posted work, which may still run later, so it has to own what it captures and not refer
    // to the caller's stack.
    if (future.wait_for(mainThreadLimit) != std::future_status::ready)
        throw VexelAgentError::invalidRequest(windowClosedMessage);
    // A broken promise arrives here as a future_error. Whatever the work itself threw was stored
    // in the promise and leaves get() unchanged.
    try {
        return future.get();
    } catch (const std::future_error&) {
        throw VexelAgentError::invalidRequest(windowClosedMessage);
    }
}

const WindowResizeHelperClient& helperOf(const RecordingWindowStagingSystem::Services& services) {
    return services.helper ? *services.helper : WindowResizeHelperClient::shared();
}

}  // namespace

// m_context reads m_services, not the moved-from parameter, and so depends on m_services being
// declared first in the class.
RecordingWindowStagingSystem::RecordingWindowStagingSystem(Services services)
    : m_services(std::move(services)), m_context(m_services.context) {}

std::vector<CaptureSourceItem> RecordingWindowStagingSystem::refreshWindows() {
    // The worker holds only a weak reference and the lock is taken in the posted work, so the
    // worker never keeps the list alive.
    std::weak_ptr<CaptureSourceProvider> weak = m_services.provider;
    return onMainThread<std::vector<CaptureSourceItem>>(
        m_context, [weak](std::function<void(std::vector<CaptureSourceItem>)> done) {
            auto provider = weak.lock();
            if (!provider) throw VexelAgentError::invalidRequest(windowClosedMessage);
            // The answer comes when the refresh calls back, possibly after this work has returned.
            // If the list is gone by then, done is not called, and the wait fails once the last
            // copy of it is released.
            provider->refresh(false, [weak, done] {
                if (auto strong = weak.lock()) done(strong->windows());
            });
        });
}

std::vector<CaptureSourceItem> RecordingWindowStagingSystem::minimizedWindows() {
    std::weak_ptr<CaptureSourceProvider> weak = m_services.provider;
    return onMainThread<std::vector<CaptureSourceItem>>(
        m_context, [weak](std::function<void(std::vector<CaptureSourceItem>)> done) {
            auto provider = weak.lock();
            if (!provider) throw VexelAgentError::invalidRequest(windowClosedMessage);
            done(provider->minimizedWindows());
        });
}

std::vector<StagingScreen> x11StagingScreens(const std::string& displayName) {
    std::vector<StagingScreen> screens;
    const auto system = X11WindowHelperSystem::open(displayName);
    const auto x = X11Connection::open(displayName);
    if (!system || !x) return screens;
    // Monitors are used only for their numbers and are paired with the frames by index. With three
    // frames and two monitors, the third screen is still returned but keeps its default number;
    // without a monitor list all of them do.
    const auto monitors = x11Monitors(*x);
    const auto frames = system->screens();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const WindowResizeScreenFrame& f = frames[i];
        StagingScreen screen;
        screen.frame = {f.frame.x, f.frame.y, f.frame.width, f.frame.height};
        screen.visibleFrame = {f.visibleFrame.x, f.visibleFrame.y, f.visibleFrame.width,
                               f.visibleFrame.height};
        // Both lists are RandR's monitors in the same order.
        if (monitors && i < monitors->size()) screen.number = (*monitors)[i].number;
        screens.push_back(screen);
    }
    return screens;
}

std::vector<StagingScreen> RecordingWindowStagingSystem::screens() {
    return x11StagingScreens(m_services.displayName);
}

void RecordingWindowStagingSystem::revealWindow(const CaptureSourceItem& window) {
    helperOf(m_services).revealWindow(window);
}

WindowResizeOutcome RecordingWindowStagingSystem::resizeWindow(const CaptureSourceItem& window,
                                                               WindowResizePreset preset) {
    return helperOf(m_services).resizeWindow(window, preset);
}

WindowResizeOutcome RecordingWindowStagingSystem::moveWindow(const CaptureSourceItem& window,
                                                             const CaptureSourceRect& frame) {
    // The helper takes frames in the program's own convention; no conversion on the way.
    const WindowResizeRect target{frame.x, frame.y, frame.width, frame.height};
    // requestFor takes a preset along with the frame; the size wanted here is the one in target.
    return helperOf(m_services)
        .resizeWindow(
            WindowResizeHelperClient::requestFor(window, WindowResizePreset::hd720p, target));
}

std::vector<std::uint32_t> RecordingWindowStagingSystem::stackingOrder() {
    const auto system = X11WindowHelperSystem::open(m_services.displayName);
    return system->stackingOrder();
}

void RecordingWindowStagingSystem::raiseWindow(std::uint32_t window) {
    const auto system = X11WindowHelperSystem::open(m_services.displayName);
    system->raise(window);
}

WindowStagingSystem::RecordingState RecordingWindowStagingSystem::recordingState() {
    CaptureEngine* engine = m_services.engine;
    // Both flags are read in one turn of the main thread, so they belong to the same moment.
    return onMainThread<RecordingState>(m_context, [engine](auto done) {
        done({engine->isRecording(), engine->isPaused()});
    });
}

std::optional<CaptureSourceItem> RecordingWindowStagingSystem::capturedWindow() {
    CaptureEngine* engine = m_services.engine;
    std::weak_ptr<CaptureSourceProvider> weak = m_services.provider;
    return onMainThread<std::optional<CaptureSourceItem>>(m_context, [engine, weak](auto done) {
        const auto type = engine->activeCaptureSourceType();
        if (!type || !type->isWindow()) return done(std::nullopt);
        // The list's own entry is preferred because it is complete. A captured window the list
        // does not hold is still reported, but with only its id and title set.
        if (auto provider = weak.lock())
            if (auto listed = provider->sourceItem(*type)) return done(listed);
        CaptureSourceItem item;
        item.id = *type;
        item.title = engine->activeCaptureSourceTitle().value_or("");
        done(item);
    });
}

void RecordingWindowStagingSystem::retargetCapture(const CaptureSourceItem& window) {
    std::optional<CaptureContentFilter> filter;
    // Runs before the main thread is involved, because the filter lookup blocks. A missing lookup
    // function and a lookup that finds nothing end in the same error, with the recording
    // untouched.
    if (m_services.contentFilter) filter = m_services.contentFilter(window.id);
    if (!filter) throw VexelAgentError::invalidRequest(activatedWindowNotCapturableMessage);
    CaptureEngine* engine = m_services.engine;
    // The engine reports through a callback that may run after the posted work has returned,
    // outside the reach of onMainThread's catch. The failure therefore travels as the value, null
    // for success, and is thrown again on the worker.
    const std::exception_ptr error =
        onMainThread<std::exception_ptr>(m_context, [engine, window, filter = *filter](auto done) {
            engine->updateCapturedWindow(window, filter,
                                         [done](std::exception_ptr failure) { done(failure); });
        });
    if (error) std::rethrow_exception(error);
}

void RecordingWindowStagingSystem::recordWindowTake(const std::string& key,
                                                    const std::string& label) {
    CaptureEngine* engine = m_services.engine;
    // onMainThread needs a value to hand back and cannot be used with void, so a null exception
    // pointer stands for success.
    const std::exception_ptr error =
        onMainThread<std::exception_ptr>(m_context, [engine, key, label](auto done) {
            try {
                engine->recordWindowTake(key, label);
                done(nullptr);
            } catch (...) {
                done(std::current_exception());
            }
        });
    if (error) std::rethrow_exception(error);
}

// The steady clock does not jump when the system time is set, so deadlines reckoned from it hold.
std::chrono::steady_clock::time_point RecordingWindowStagingSystem::now() {
    return std::chrono::steady_clock::now();
}

void RecordingWindowStagingSystem::sleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace vexelo
