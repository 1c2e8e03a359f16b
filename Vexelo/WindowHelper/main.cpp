// VexelWindowHelper: sizes, moves and raises other applications' windows for Vexelo, which
// starts it when it first needs it and reaches it over a local socket named after the service.
//
//   VexelWindowHelper [--service <name or path>]
//
// It ends on SIGTERM, SIGINT or SIGHUP, or after a minute with no connection open.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <clocale>
#include <cstdio>
#include <string>

#include "Vexelo/WindowHelper/Listener/WindowHelperListener.h"
#include "Vexelo/WindowHelper/Service/WindowResizeXPCService.h"
#include "Vexelo/WindowHelper/X11/X11WindowHelperSystem.h"

namespace {

int signalPipe[2] = {-1, -1};

void forwardSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    // Titles are compared by the user's character rules.
    std::setlocale(LC_ALL, "");
    QCoreApplication application(argc, argv);

    vexelo::WindowHelperListener::Options options;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--service" && i + 1 < arguments.size()) {
            options.serviceName = arguments[++i].toStdString();
        } else {
            std::fprintf(stderr, "usage: VexelWindowHelper [--service <name or path>]\n");
            return 2;
        }
    }

    vexelo::WindowResizeXPCService service([] { return vexelo::X11WindowHelperSystem::open(); });
    vexelo::WindowHelperListener listener(service, options);
    std::string error;
    switch (listener.listen(&error)) {
        case vexelo::WindowHelperListener::ListenResult::listening:
            break;
        case vexelo::WindowHelperListener::ListenResult::alreadyServed:
            // Another helper answers under this name; the application reaches that one.
            return 0;
        case vexelo::WindowHelperListener::ListenResult::failed:
            vexelo::WindowResizeXPCService::logger().error("Cannot listen as {}: {}",
                                                           options.serviceName, error);
            return 1;
    }
    listener.setIdleHandler([] { QCoreApplication::quit(); });

    // Signals end the event loop, so the listener removes its socket file on the way out.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    QSocketNotifier signalled(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalled, &QSocketNotifier::activated, &application,
                     [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &action, nullptr);

    return application.exec();
}
