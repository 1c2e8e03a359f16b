// The application as far as the agent's calls on a package go, for the agent's own client: the
// real agent bridge and method table over a package whose window reads it on a worker, held
// until the test lets it go.
//
//   HeldReadBridgeHost <home> <folder> <wait ms>
//
// It makes <folder>/Held.vexelo (a one-second movie and its sidecar), publishes the bridge's
// endpoint under <home> and writes one JSON line on standard output for each of:
//   {"ready":true,"package":...,"window":"window:held","port":n}   the bridge listens
//   {"dispatched":method,"held":n}   a call came in; n calls are held now
//   {"gone":method}                  the client of a call closed its connection
//   {"released":true}                the window has its store
//   {"busy":true}                    the main thread is busy until the line "free"
// A line "release" on standard input lets the read go, a line "busy" holds the main thread (the
// bridge's own thread goes on reading and closing connections) until a line "free" comes; the
// end of input ends the program.

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../../Support/ReadablePackage.h"
#include "Vexelo/Agent/Bridge/VexelAgentBridge.h"
#include "Vexelo/Agent/Bridge/VexelAgentHeldCalls.h"
#include "Vexelo/Agent/Bridge/VexelAgentMethods.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace {

using namespace vexelo;

void say(const JSON& line) {
    std::fputs((line.dump() + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::filesystem::path makePackage(const std::filesystem::path& folder) {
    const std::filesystem::path package = folder / "Held.vexelo";
    if (!test::makeReadablePackage(package)) throw std::runtime_error("ffmpeg made no movie");
    return package;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: HeldReadBridgeHost <home> <folder> <wait ms>\n", stderr);
        return 2;
    }
    QCoreApplication application(argc, argv);
    const std::filesystem::path package = makePackage(argv[2]);

    VexelRequestBus bus;
    MenuBarState menuBar(bus);
    VexelProjectWindowRegistry windows;
    VexelAgentSessionManager::Environment environment;
    environment.windows = &windows;
    environment.menuBar = &menuBar;
    environment.openingWindowWait = std::chrono::milliseconds(std::stoll(argv[3]));
    const std::filesystem::path temporary = std::filesystem::path(argv[2]) / "staged";
    std::filesystem::create_directories(temporary);
    environment.temporaryFolder = [temporary] { return temporary; };
    VexelAgentSessionManager sessions(std::move(environment));
    VexelAgentMethodServices services;
    services.sessions = &sessions;
    services.windows = &windows;
    services.menuBar = &menuBar;

    // The window, reading its package on a worker until the test lets it go.
    QObject window;
    const std::string target = "window:held";
    windows.noteOpeningWindow(target, package, "Held", &window);
    std::promise<void> release;
    std::unique_ptr<TimelineEditorStore> store;
    std::thread reader([&, held = release.get_future()]() mutable {
        held.wait();
        TimelineProject project = SidecarResolver::resolve(package, nullptr);
        QMetaObject::invokeMethod(
            &window,
            [&, project = std::move(project)] {
                store = std::make_unique<TimelineEditorStore>(project);
                windows.registerWindow(target, store.get(), &window, "Held");
                windows.endOpeningWindow(target);
                say({{"released", true}});
            },
            Qt::QueuedConnection);
    });

    // Which callers have gone, as the bridge marks them; looked at a few times a second.
    struct Watched {
        std::string method;
        std::shared_ptr<const VexelAgentCaller> caller;
    };
    std::vector<Watched> watched;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watched] {
        std::erase_if(watched, [](const Watched& call) {
            if (!call.caller->hasGone()) return false;
            say({{"gone", call.method}});
            return true;
        });
    });
    watch.start(20);

    VexelAgentBridge::Options options;
    options.home = argv[1];
    options.dispatch = [&](const std::string& method, const std::optional<VexelJSONValue>& params,
                           VexelAgentDispatchCompletion completion) {
        if (completion.caller()) watched.push_back({method, completion.caller()});
        dispatchAgentMethod(services, method, params, std::move(completion));
        say({{"dispatched", method}, {"held", sessions.heldCalls().count()}});
    };
    VexelAgentBridge bridge(std::move(options));
    bridge.start();
    if (!bridge.listenerReady()) return 1;
    say({{"ready", true},
         {"package", package.string()},
         {"window", target},
         {"port", bridge.port()}});

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    bool released = false;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return QCoreApplication::quit();
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "release" && !std::exchange(released, true)) release.set_value();
            if (line != "busy") continue;
            // Busy: nothing the bridge queued for the main thread runs until "free".
            say({{"busy", true}});
            for (;;) {
                const std::size_t feed = pending.find('\n');
                if (feed != std::string::npos) {
                    const bool free = pending.substr(0, feed) == "free";
                    pending.erase(0, feed + 1);
                    if (free) break;
                    continue;
                }
                const ssize_t more = ::read(STDIN_FILENO, buffer, sizeof buffer);
                if (more <= 0) break;
                pending.append(buffer, static_cast<std::size_t>(more));
            }
        }
    });
    const int status = QCoreApplication::exec();
    if (!released) release.set_value();
    reader.join();
    return status;
}
