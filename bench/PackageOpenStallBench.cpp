// The main thread's longest stall while a package of 2,000,000 pointer samples (nine hours of
// telemetry) opens and is saved: for an agent (the session manager's open and save, as
// vexelo_open_project and vexelo_save_project run them) and in its editor window (as the
// application opens a package: the read, the window, the preview's first painted frame, the
// timeline's lanes painted, then an agent's save of the window's project). A timer due every
// 5 ms on the main thread notes the longest time between two of its turns, from the call until a
// second after the last step: the wait a bridge ping would see at worst. Each event handled at
// the top of the main thread's loop is timed too, so the longest stall is named by what ran in
// it. Prints per road and round the steps' times, the longest stall with the step it fell in and
// the longest event, then the best and the worst of the rounds.
//
//     PackageOpenStallBench [rounds]   (default 2; the package is made once in a scratch folder)

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../tests/Support/LongRecordingPackage.h"
#include "Vexelo/Agent/Bridge/VexelAgentMethods.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/App/Shell/State/AppUpdater.h"
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/Views/KelvarApp.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

using namespace vexelo;
using Clock = std::chrono::steady_clock;

namespace {

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Times each event handled at the top of the main thread's loop (the events it sends on are
// inside it), keeping the longest with what received it; and notes when a widget inside the
// timeline painted.
class TracingApplication : public QApplication {
public:
    using QApplication::QApplication;

    struct Longest {
        double seconds = 0;
        Clock::time_point end;
        std::string what;
    };
    Longest longest;
    std::optional<Clock::time_point> lanesPainted;
    bool watchingLanes = false;

    void reset() {
        longest = {};
        lanesPainted.reset();
        watchingLanes = false;
    }

    bool notify(QObject* receiver, QEvent* event) override {
        if (watchingLanes && !lanesPainted && event->type() == QEvent::Paint &&
            receiver->isWidgetType() && insideTimeline(static_cast<QWidget*>(receiver))) {
            const bool handled = timed(receiver, event);
            lanesPainted = Clock::now();
            return handled;
        }
        return timed(receiver, event);
    }

private:
    int m_depth = 0;

    static std::string typeName(QEvent::Type type) {
        switch (type) {
            case QEvent::MetaCall:
                return "a queued call";
            case QEvent::Timer:
                return "a timer";
            case QEvent::Paint:
                return "a paint";
            case QEvent::UpdateRequest:
                return "an update request";
            case QEvent::LayoutRequest:
                return "a layout request";
            case QEvent::SockAct:
                return "a socket notice";
            default:
                return "event " + std::to_string(int(type));
        }
    }

    static bool insideTimeline(const QWidget* widget) {
        for (; widget; widget = widget->parentWidget())
            if (qobject_cast<const TimelineCanvasView*>(widget)) return true;
        return false;
    }

    bool timed(QObject* receiver, QEvent* event) {
        if (m_depth > 0) return QApplication::notify(receiver, event);
        const Clock::time_point start = Clock::now();
        // The receiver may be gone once its event was handled: named before.
        const QEvent::Type type = event->type();
        const char* className = receiver->metaObject()->className();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const Clock::time_point end = Clock::now();
        if (const double seconds = secondsBetween(start, end); seconds > longest.seconds)
            longest = {seconds, end, std::string(typeName(type)) + " to " + className};
        return handled;
    }
};

TracingApplication& tracing() {
    return *static_cast<TracingApplication*>(QCoreApplication::instance());
}

// The longest time between two turns of the main thread's event loop while it runs.
class StallWatch {
public:
    StallWatch() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            if (const double gap = secondsBetween(m_last, now); gap > m_longest) {
                m_longest = gap;
                m_longestEnd = now;
            }
            m_last = now;
        });
        m_timer.start(5);
    }
    double longest() const { return m_longest; }
    Clock::time_point longestEnd() const { return m_longestEnd; }

private:
    QTimer m_timer;
    Clock::time_point m_last = Clock::now();
    Clock::time_point m_longestEnd = m_last;
    double m_longest = 0;
};

// Runs the event loop until `done` holds (or five minutes pass); false when it never did.
bool runUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 300'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

void runFor(int milliseconds) {
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// The steps of one open, in the order they came, each at its time since the call.
struct Measured {
    std::vector<std::pair<const char*, double>> steps;
    double stall = 0;
    // When the stall began, and the last step before it.
    std::string stallAfter;
    double stallAt = 0;
    TracingApplication::Longest longestEvent;
    double longestEventAt = 0;
    bool failed = false;

    void finish(Clock::time_point start, const StallWatch& watch) {
        stall = watch.longest();
        stallAt = secondsBetween(start, watch.longestEnd()) - stall;
        stallAfter = "the call";
        for (const auto& [name, at] : steps)
            if (at <= stallAt) stallAfter = name;
        longestEvent = tracing().longest;
        longestEventAt = secondsBetween(start, longestEvent.end);
    }
    double step(const char* name) const {
        for (const auto& [step, at] : steps)
            if (std::string_view(step) == name) return at;
        return -1;
    }
    void print(int round) const {
        std::printf("  round %d:", round + 1);
        for (const auto& [name, at] : steps) std::printf(" %s %.2f s,", name, at);
        std::printf(
            " longest stall %.3f s from %.2f s (after %s); longest event %.3f s from %.2f s: "
            "%s%s\n",
            stall, stallAt, stallAfter.c_str(), longestEvent.seconds,
            longestEventAt - longestEvent.seconds, longestEvent.what.c_str(),
            failed ? " (A STEP FAILED)" : "");
        std::fflush(stdout);
    }
};

// An agent's bridge services over `windows`.
struct AgentServices {
    explicit AgentServices(VexelProjectWindowRegistry& windows) : menuBar(bus) {
        VexelAgentSessionManager::Environment environment;
        environment.windows = &windows;
        environment.menuBar = &menuBar;
        environment.temporaryFolder = [this] { return temporary.path(); };
        sessions = std::make_unique<VexelAgentSessionManager>(std::move(environment));
        services.sessions = sessions.get();
        services.windows = &windows;
        services.menuBar = &menuBar;
    }

    // Calls `method` with the package as its `key` and runs the loop until it is answered;
    // false when it failed.
    bool call(const char* method, const char* key, const std::filesystem::path& package) {
        std::optional<bool> answered;
        // From the event loop, as the bridge hands a request over.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                dispatchAgentMethod(
                    services, method,
                    VexelJSONValue::object({{key, VexelJSONValue::string(package.string())}}),
                    [&](VexelAgentDispatchOutcome outcome) {
                        if (outcome.error)
                            std::fprintf(stderr, "%s failed: %s\n", method,
                                         agentErrorMessage(outcome.error).c_str());
                        answered = !outcome.error;
                    });
            },
            Qt::QueuedConnection);
        runUntil([&] { return answered.has_value(); });
        return answered.value_or(false);
    }

    VexelRequestBus bus;
    MenuBarState menuBar;
    testmedia::TemporaryFolder temporary;
    std::unique_ptr<VexelAgentSessionManager> sessions;
    VexelAgentMethodServices services;
};

Measured agentOpen(const std::filesystem::path& package) {
    VexelProjectWindowRegistry windows;
    AgentServices agent(windows);
    tracing().reset();
    StallWatch watch;
    Measured measured;
    const Clock::time_point start = Clock::now();
    const auto mark = [&](const char* name) {
        measured.steps.emplace_back(name, secondsBetween(start, Clock::now()));
    };
    measured.failed = !agent.call("vexelo_open_project", "path", package);
    mark("opened");
    measured.failed |= !agent.call("vexelo_save_project", "target", package);
    mark("saved");
    runFor(1000);
    measured.finish(start, watch);
    return measured;
}

Measured windowOpen(const std::filesystem::path& package) {
    AppUpdater updater;
    KelvarThemeStore themeStore{false, KelvarThemeID::graphiteLime};
    KelvarApp app(KelvarApp::Services{}, updater, themeStore);
    AgentServices agent(VexelProjectWindowRegistry::shared());
    const QString path = QString::fromStdString(package.string());
    tracing().reset();
    StallWatch watch;
    Measured measured;
    const Clock::time_point start = Clock::now();
    const auto mark = [&](const char* name) {
        measured.steps.emplace_back(name, secondsBetween(start, Clock::now()));
    };
    app.openProjectWindow(path);
    tracing().watchingLanes = true;
    bool read = false, framed = false, laned = false;
    measured.failed = !runUntil([&] {
        if (!read && !app.isOpeningProjectWindow(path)) {
            read = true;
            mark("read");
        }
        EditorWindowView* window = read ? app.projectWindow(path) : nullptr;
        if (!window || !window->controller().hasProject()) return false;
        if (!framed)
            if (auto* preview = window->findChild<PreviewCanvasView*>();
                preview && !preview->picture().isNull()) {
                framed = true;
                mark("first frame");
            }
        if (!laned && tracing().lanesPainted) {
            laned = true;
            measured.steps.emplace_back("lanes painted",
                                        secondsBetween(start, *tracing().lanesPainted));
        }
        return framed && laned;
    });
    std::sort(measured.steps.begin(), measured.steps.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    if (!measured.failed) {
        measured.failed = !agent.call("vexelo_save_project", "target", package);
        mark("saved");
    }
    runFor(1000);
    measured.finish(start, watch);
    if (EditorWindowView* window = app.projectWindow(path)) {
        window->controller().discardAndCloseProject();
        delete window;
    }
    return measured;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    setApplicationResourcesDirectory(VEXELO_BENCH_RESOURCES);
    int qtArgc = 1;
    char name[] = "PackageOpenStallBench";
    char* qtArgv[] = {name, nullptr};
    TracingApplication application(qtArgc, qtArgv);
    KelvarBundleInfo::setLookup([](const QString&) { return QVariant(); });

    std::printf("making a package of %d pointer samples ...\n",
                testmedia::longRecordingPointerSamples);
    std::fflush(stdout);
    const std::filesystem::path& package = testmedia::longRecordingPackage();
    if (package.empty()) {
        std::fprintf(stderr, "ffmpeg made no movie\n");
        return 1;
    }
    const std::pair<const char*, Measured (*)(const std::filesystem::path&)> roads[] = {
        {"agent open and save", agentOpen},
        {"window open to its first frame, then save", windowOpen}};
    bool failed = false;
    for (const auto& [road, measure] : roads) {
        std::printf("%s:\n", road);
        double bestStall = 1e9, worstStall = 0, bestFirstFrame = 1e9;
        for (int round = 0; round < rounds; ++round) {
            const Measured m = measure(package);
            m.print(round);
            failed |= m.failed;
            bestStall = std::min(bestStall, m.stall);
            worstStall = std::max(worstStall, m.stall);
            if (const double frame = m.step("first frame"); frame >= 0)
                bestFirstFrame = std::min(bestFirstFrame, frame);
        }
        std::printf("  longest stall %.3f s (worst round %.3f s)", bestStall, worstStall);
        if (bestFirstFrame < 1e9) std::printf(", first frame %.2f s", bestFirstFrame);
        std::printf("\n");
        std::fflush(stdout);
    }
    KelvarBundleInfo::setLookup({});
    return failed ? 1 : 0;
}
