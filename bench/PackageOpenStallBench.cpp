// The main thread's longest stall while a package of 2,000,000 pointer samples (nine hours of
// telemetry) opens: for an agent (the session manager's open, as vexelo_open_project runs it)
// and in its editor window (as the application opens a package). A timer due every 5 ms on the
// main thread notes the longest time between two of its turns, from the call until a second after
// the open was answered or the window shown: the wait a bridge ping would see at worst. Prints
// per road the open's time and the longest stall, the best and the worst of the rounds.
//
//     PackageOpenStallBench [rounds]   (default 2; the package is made once in a scratch folder)

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "../tests/Support/LongRecordingPackage.h"
#include "Vexelo/Agent/Bridge/VexelAgentMethods.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/App/Shell/State/AppUpdater.h"
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/Views/KelvarApp.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

using namespace vexelo;
using Clock = std::chrono::steady_clock;

namespace {

// The longest time between two turns of the main thread's event loop while it runs.
class StallWatch {
public:
    StallWatch() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            m_longest = std::max(m_longest, std::chrono::duration<double>(now - m_last).count());
            m_last = now;
        });
        m_timer.start(5);
    }
    double longest() const { return m_longest; }

private:
    QTimer m_timer;
    Clock::time_point m_last = Clock::now();
    double m_longest = 0;
};

// Runs the event loop until `done` holds (or five minutes pass), then a second more.
void runUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 300'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

struct Measured {
    double open = 0;
    double stall = 0;
};

Measured agentOpen(const std::filesystem::path& package) {
    VexelRequestBus bus;
    MenuBarState menuBar{bus};
    VexelProjectWindowRegistry windows;
    testmedia::TemporaryFolder temporary;
    VexelAgentSessionManager::Environment environment;
    environment.windows = &windows;
    environment.menuBar = &menuBar;
    environment.temporaryFolder = [&] { return temporary.path(); };
    VexelAgentSessionManager sessions(std::move(environment));
    VexelAgentMethodServices services;
    services.sessions = &sessions;
    services.windows = &windows;
    services.menuBar = &menuBar;

    StallWatch watch;
    const Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> answered;
    dispatchAgentMethod(
        services, "vexelo_open_project",
        VexelJSONValue::object({{"path", VexelJSONValue::string(package.string())}}),
        [&](VexelAgentDispatchOutcome outcome) {
            if (outcome.error) std::fprintf(stderr, "the open failed\n");
            answered = Clock::now();
        });
    runUntil([&] { return answered.has_value(); });
    return {std::chrono::duration<double>(answered.value_or(Clock::now()) - start).count(),
            watch.longest()};
}

Measured windowOpen(const std::filesystem::path& package) {
    AppUpdater updater;
    KelvarThemeStore themeStore{false, KelvarThemeID::graphiteLime};
    KelvarApp app(KelvarApp::Services{}, updater, themeStore);
    const QString path = QString::fromStdString(package.string());
    StallWatch watch;
    const Clock::time_point start = Clock::now();
    app.openProjectWindow(path);
    std::optional<Clock::time_point> shown;
    runUntil([&] {
        if (!shown && !app.isOpeningProjectWindow(path)) shown = Clock::now();
        return shown.has_value();
    });
    delete app.projectWindow(path);
    return {std::chrono::duration<double>(shown.value_or(Clock::now()) - start).count(),
            watch.longest()};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    setApplicationResourcesDirectory(VEXELO_BENCH_RESOURCES);
    int qtArgc = 1;
    char name[] = "PackageOpenStallBench";
    char* qtArgv[] = {name, nullptr};
    QApplication application(qtArgc, qtArgv);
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
        {"agent open", agentOpen}, {"window open", windowOpen}};
    for (const auto& [road, measure] : roads) {
        Measured best{1e9, 1e9};
        double worstStall = 0;
        for (int round = 0; round < rounds; ++round) {
            const Measured m = measure(package);
            best.open = std::min(best.open, m.open);
            best.stall = std::min(best.stall, m.stall);
            worstStall = std::max(worstStall, m.stall);
        }
        std::printf("%s: open %.2f s, longest stall %.3f s (worst round %.3f s)\n", road, best.open,
                    best.stall, worstStall);
        std::fflush(stdout);
    }
    KelvarBundleInfo::setLookup({});
    return 0;
}
