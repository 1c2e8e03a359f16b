// VexelMCP: the MCP server a coding agent starts as a child process. Standard input carries the
// client's messages, standard output only the answers; logs go to standard error.

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"
#include "Vexelo/VexelMCP/Browser/BrowserAutomationRuntime.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"
#include "Vexelo/VexelMCP/Tools/EditPlanSchema.h"

namespace {

std::atomic<vexelo::VexelMCPServer*> runningServer{nullptr};

sigset_t terminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

// The termination signals end the process with status 0, even in the middle of a request; they
// are taken by one thread of their own, blocked everywhere else.
void watchTerminationSignals() {
    sigset_t signals = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int received = 0;
        while (sigwait(&signals, &received) != 0) {
        }
        // The private browser and its profile go with us.
        if (vexelo::VexelMCPServer* server = runningServer.load()) server->shutdownBrowser();
        std::_Exit(0);
    }).detach();
}

}  // namespace

int main() {
    // A client that closes our output must not kill us mid-write; the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    watchTerminationSignals();

    vexelo::VexelMCPServer::Options options;
    options.home = vexelo::VexelAgentEndpoint::userHomeDirectory().value_or("/");
    options.editPlanContract = vexelo::installedEditPlanContractPath();
    options.resources = vexelo::BrowserAutomationRuntimeResolver::installedResourcesDirectory();
    vexelo::VexelMCPServer server(STDIN_FILENO, STDOUT_FILENO, std::move(options));
    runningServer = &server;
    server.runLoop();
    server.shutdownBrowser();
    // A post-recording job still running is abandoned: the application marks a stale job failed.
    std::fflush(nullptr);
    std::_Exit(0);
}
